/*
 * Tests how SoundConfig and SpatializationConfig are read from and written to YAML text, asset
 * files and pack records. The fixture keeps an editor project active, so files can be loaded by
 * metadata and memory-only assets can be packed by handle. The tests separate three outcomes for
 * the reader: a missing key takes a default, some bad values are logged and passed over, and
 * others fail the read. The two formats differ here: a failed SoundConfig read leaves the object
 * untouched, while a failed SpatializationConfig read may have filled part of it.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/AssetFixtures.h"
#include "Support/LogCapture.h"
#include "Tovin/Core/RuntimeMode.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/SerializationUtils.h"
#include "Tovin/Audio/Assets/SoundConfigSerializer.h"
#include "Tovin/Audio/Assets/SpatializationConfigSerializer.h"
#include "Tovin/Core/Buffer.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class SoundConfigSerializerTest : public ::testing::Test {
protected:
    SoundConfigSerializerTest() : m_Active(m_Project) {}
    // Runtime mode is global, and a failed ASSERT leaves a test early. Resetting it here keeps the
    // player setting from leaking into later tests.
    ~SoundConfigSerializerTest() override { RuntimeMode::SetIsRuntime(false); }

    // Writes the file and describes it by hand, without adding a registry entry. TryLoadData can
    // then be called directly with a handle and path of the test's choosing.
    AssetMetadata Metadata(AssetHandle handle, AssetType type, const std::string& file, const std::string& text)
    {
        m_Project.Write(file, text);
        AssetMetadata metadata;
        metadata.Handle = handle;
        metadata.Type = type;
        metadata.FilePath = file;
        return metadata;
    }

    // The pack record the serializer writes for the asset, or nothing when it refuses.
    template <typename Serializer>
    std::vector<uint8_t> PackRecord(AssetHandle handle, bool& written)
    {
        // The bytes are copied out before Release, and the writer's scope ends before it too, so
        // nothing refers to the buffer once it is freed.
        Buffer buffer;
        std::vector<uint8_t> bytes;
        {
            MemoryStreamWriter writer(buffer, 4096);
            AssetSerializationInfo info;
            written = Serializer().SerializeToAssetPack(handle, writer, info);
            if (written) {
                EXPECT_EQ(info.Offset, 0u);
                bytes.assign(buffer.Data, buffer.Data + info.Size);
            } else {
                // A serializer that refuses must not have written anything, or a pack would hold
                // stray bytes that belong to no record.
                EXPECT_EQ(writer.GetStreamPosition(), 0u);
            }
        }
        buffer.Release();
        return bytes;
    }

    // Declared before m_Active, which is constructed from it; members are built in this order and
    // destroyed in reverse.
    TestProject m_Project;
    ActiveEditorProject m_Active;
};

TEST_F(SoundConfigSerializerTest, MissingKeysTakeTheReadersDefaults)
{
    Ref<SoundConfig> config = SoundConfig::Create();
    ASSERT_TRUE(SoundConfigSerializer::DeserializeFromYAML("{}", *config, "a.tsoundc"));
    // The reader's default is not the value of a new object: Create gives LPFilterValue 1, and the
    // missing key turns it into 20000.
    EXPECT_EQ(config->LPFilterValue, 20000.0f);
    EXPECT_EQ(config->VolumeMultiplier, 1.0f);
    EXPECT_EQ(config->DataSourceAsset, AssetHandle(0));
    EXPECT_EQ(config->Spatialization->Rolloff, 0.6f); // no "Spatialization": the block keeps its values

    ASSERT_TRUE(SoundConfigSerializer::DeserializeFromYAML("Spatialization: {}", *config, "a.tsoundc"));
    // An empty block is not the same as no block. Once "Spatialization" is present, its missing
    // keys take defaults, so Rolloff goes from 0.6 to 1.
    EXPECT_EQ(config->Spatialization->Rolloff, 1.0f);
    EXPECT_EQ(config->Spatialization->AttenuationMod, AttenuationModelType::Inverse);
    EXPECT_FALSE(config->SpatializationEnabled);

    ASSERT_TRUE(SoundConfigSerializer::DeserializeFromYAML("Spatialization: {Enabled: true, AttenuationModel: 7}",
                                                           *config, "a.tsoundc"));
    EXPECT_TRUE(config->SpatializationEnabled);
    // This format stores the model as a number, and 7 is kept and written back as it stands. The
    // SpatializationConfig file uses names instead.
    EXPECT_EQ(int32_t(config->Spatialization->AttenuationMod), 7);
    EXPECT_NE(SoundConfigSerializer::SerializeToYAML(*config).find("AttenuationModel: 7"), std::string::npos);
}

TEST_F(SoundConfigSerializerTest, AFailedReadLeavesTheConfigAsItWas)
{
    // Each pair is a text and a part of the message it must log. The cases cover values of the
    // wrong kind, YAML that breaks off in the middle, and numbers that parse but are not finite,
    // including one inside the nested block.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "{AssetID: [1]}", "\"AssetID\" is not a number" },
        { "{Spatialization: {Enabled: maybe}}", "\"Enabled\" is not a boolean" },
        { "{Spatialization: {AttenuationModel: far}}", "\"AttenuationModel\" is not a number" },
        { "{IsLooping: true, VolumeMultiplier: [", "Failed to read SoundConfig 'a.tsoundc': " },
        { "{VolumeMultiplier: .nan}", "Failed to read SoundConfig 'a.tsoundc': \"VolumeMultiplier\" is nan, not a finite number" },
        { "{PitchMultiplier: .inf}", "\"PitchMultiplier\" is inf, not a finite number" },
        { "{LPFilterValue: -.inf}", "\"LPFilterValue\" is -inf, not a finite number" },
        { "{Spatialization: {MaxDistance: .nan}}", "\"MaxDistance\" is nan, not a finite number" },
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        LogCapture log;
        Ref<SoundConfig> config = SoundConfig::Create();
        config->VolumeMultiplier = 0.5f;
        EXPECT_FALSE(SoundConfigSerializer::DeserializeFromYAML(text, *config,
                                                                "a.tsoundc"));
        EXPECT_TRUE(log.Contains(message));
        EXPECT_EQ(config->VolumeMultiplier, 0.5f);
        // 1 is the value Create gave, while a read would have set the missing key to 20000.
        // Together with the 0.5 above it shows that the failed read changed neither a value the
        // test had set nor one it had not.
        EXPECT_EQ(config->LPFilterValue, 1.0f);
    }
    // A property that does not convert is logged and takes its default.
    LogCapture log;
    Ref<SoundConfig> config = SoundConfig::Create();
    // Unlike .nan, which fails the whole read, text that is no number at all costs only this one
    // property.
    EXPECT_TRUE(SoundConfigSerializer::DeserializeFromYAML("{VolumeMultiplier: loud}", *config, "a.tsoundc"));
    EXPECT_EQ(config->VolumeMultiplier, 1.0f);
    EXPECT_TRUE(log.Contains("bad conversion"));
}

TEST_F(SoundConfigSerializerTest, TheSourceIsChecked)
{
    Ref<TestAsset> audio = Ref<TestAsset>::Create(AssetType::Audio);
    // Makes the asset known to the manager, so that the reader can look up the handle in the text
    // and see that it is Audio.
    AssetManager::AddMemoryOnlyAsset(audio);
    const std::string text = "AssetID: " + std::to_string(uint64_t(audio->Handle));
    {
        LogCapture log;
        Ref<SoundConfig> config = SoundConfig::Create();
        ASSERT_TRUE(SoundConfigSerializer::DeserializeFromYAML(text, *config, "a.tsoundc"));
        EXPECT_EQ(config->DataSourceAsset, audio->Handle);
        ASSERT_TRUE(SoundConfigSerializer::DeserializeFromYAML("{}", *config, "a.tsoundc"));
        EXPECT_TRUE(log.Contains("Tried to load invalid audio source asset (UUID 0) in SoundConfig"));
        // The missing AssetID reads as 0, which is refused with a log line. The read still
        // succeeds and the source from the earlier read stays, so an empty document does not clear
        // it.
        EXPECT_EQ(config->DataSourceAsset, audio->Handle);
    }
    // In the player without a sound bank an Audio source cannot be checked and is refused.
    RuntimeMode::SetIsRuntime(true);
    LogCapture log;
    Ref<SoundConfig> config = SoundConfig::Create();
    // The message ends with the config's own handle, so it is set to a known number for the check
    // below.
    config->Handle = 77;
    ASSERT_TRUE(SoundConfigSerializer::DeserializeFromYAML(text, *config, "a.tsoundc"));
    // The same text was accepted above in editor mode. Here the new config keeps 0, and the read
    // reports success all the same.
    EXPECT_EQ(config->DataSourceAsset, AssetHandle(0));
    EXPECT_TRUE(log.Contains("Tried to load invalid audio source asset (UUID " + std::to_string(uint64_t(audio->Handle)) +
                             ") in SoundConfig: 77"));
}

TEST_F(SoundConfigSerializerTest, FileAndPackKeepEveryField)
{
    Ref<SoundConfig> config = SoundConfig::Create();
    config->IsLooping = true;
    config->VolumeMultiplier = 0.75f;
    config->LPFilterValue = 0.5f;
    config->SpatializationEnabled = true;
    config->Spatialization->Rolloff = 0.25f;
    config->Spatialization->AttenuationMod = AttenuationModelType::Exponential;
    config->Spatialization->SpreadFromSourceSize = false;
    // The pack serializer is given only a handle, so the config must be findable through the
    // manager before PackRecord is called.
    AssetManager::AddMemoryOnlyAsset(config);

    auto expectSame = [&](const SoundConfig& read) {
        EXPECT_TRUE(read.IsLooping);
        EXPECT_EQ(read.VolumeMultiplier, 0.75f);
        EXPECT_EQ(read.LPFilterValue, 0.5f);
        EXPECT_TRUE(read.SpatializationEnabled);
        EXPECT_EQ(read.Spatialization->Rolloff, 0.25f);
        EXPECT_EQ(read.Spatialization->AttenuationMod, AttenuationModelType::Exponential);
        EXPECT_FALSE(read.Spatialization->SpreadFromSourceSize);
        // The one value checked here that the test did not set: about two pi, a full circle in
        // radians. It shows that untouched fields survive the trip as well.
        EXPECT_EQ(read.Spatialization->ConeInnerAngleInRadians, 6.283185f);
    };

    const AssetMetadata metadata =
        Metadata(901, AssetType::SoundConfig, "Hum.tsoundc", SoundConfigSerializer::SerializeToYAML(*config));
    Ref<Asset> loaded;
    ASSERT_TRUE(SoundConfigSerializer().TryLoadData(metadata, loaded));
    // The handle comes from the metadata, not from the config that was written out.
    EXPECT_EQ(loaded->Handle, AssetHandle(901));
    expectSame(*loaded.As<SoundConfig>());

    bool written = false;
    const std::vector<uint8_t> record = PackRecord<SoundConfigSerializer>(config->Handle, written);
    ASSERT_TRUE(written);
    MemoryStreamReader reader(record);
    // The record starts at offset 0 and fills the whole reader, matching what PackRecord copied
    // out.
    AssetPackAssetInfo info { 0, record.size(), AssetType::SoundConfig };
    Ref<Asset> unpacked = SoundConfigSerializer().DeserializeFromAssetPack(reader, info);
    ASSERT_TRUE(unpacked);
    expectSame(*unpacked.As<SoundConfig>());

    // No asset has this handle, so the serializer refuses, and PackRecord also checks that the
    // stream stayed at 0.
    PackRecord<SoundConfigSerializer>(12345, written);
    EXPECT_FALSE(written);
    // An empty file is a failure, although the document "{}" is accepted and gives defaults.
    EXPECT_FALSE(SoundConfigSerializer().TryLoadData(Metadata(902, AssetType::SoundConfig, "Empty.tsoundc", ""), loaded));
}

TEST_F(SoundConfigSerializerTest, SpatializationPackRecordIsFiftyFourBytes)
{
    Ref<SpatializationConfig> config = Ref<SpatializationConfig>::Create();
    AssetManager::AddMemoryOnlyAsset(config);
    bool written = false;
    std::vector<uint8_t> record = PackRecord<SpatializationConfigSerializer>(config->Handle, written);
    ASSERT_TRUE(written);
    // The layout is fixed, so a field added to or removed from the record changes this size and
    // the offsets used below.
    ASSERT_EQ(record.size(), 54u);
    const std::vector<uint8_t> start = { 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F };
    EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.begin() + 12), start);
    EXPECT_EQ(record[40], 1);
    EXPECT_EQ(record[41], 1);

    // A changed Rolloff (offset 36) and a cleared flag come back.
    const float rolloff = 0.25f;
    // Rolloff takes bytes 36 to 39, which puts the first flag at 40 and SpreadFromSourceSize at
    // 41. Clearing byte 41 must leave AirAbsorptionEnabled true.
    std::memcpy(record.data() + 36, &rolloff, 4);
    record[41] = 0;
    MemoryStreamReader reader(record);
    Ref<Asset> read = SpatializationConfigSerializer().DeserializeFromAssetPack(reader, { 0, 54, AssetType::SpatializationConfig });
    ASSERT_TRUE(read);
    EXPECT_EQ(read.As<SpatializationConfig>()->Rolloff, 0.25f);
    EXPECT_FALSE(read.As<SpatializationConfig>()->SpreadFromSourceSize);
    EXPECT_TRUE(read.As<SpatializationConfig>()->AirAbsorptionEnabled);

    LogCapture log;
    MemoryStreamReader shortReader(record);
    // The reader holds all 54 bytes, but the record claims 40. The stated size alone is enough to
    // refuse it.
    EXPECT_FALSE(SpatializationConfigSerializer().DeserializeFromAssetPack(shortReader, { 0, 40, AssetType::SpatializationConfig }));
    EXPECT_TRUE(log.Contains("[AssetPack] Damaged SpatializationConfig pack record at offset 0: 40 bytes, 54 expected"));
    // The opposite case: the stated size is right, but the data ends after 50 bytes, so the read
    // itself runs out.
    MemoryStreamReader truncated(std::span<const uint8_t>(record.data(), 50));
    EXPECT_FALSE(SpatializationConfigSerializer().DeserializeFromAssetPack(truncated, { 0, 54, AssetType::SpatializationConfig }));

    PackRecord<SpatializationConfigSerializer>(12345, written);
    EXPECT_FALSE(written);
}

TEST_F(SoundConfigSerializerTest, SpatializationFileNamesTheModel)
{
    struct Case {
        std::string Model;
        AttenuationModelType Expected;
        bool Logged;
    };
    // Names are matched with their case, so "linear" is as unknown as an empty name. Both are
    // logged, yet the read succeeds and the model stays at Inverse, the value of a new config.
    for (const Case& c : { Case { "Linear", AttenuationModelType::Linear, false },
                           Case { "linear", AttenuationModelType::Inverse, true },
                           Case { "''", AttenuationModelType::Inverse, true } }) {
        SCOPED_TRACE(c.Model);
        LogCapture log;
        SpatializationConfig config;
        EXPECT_TRUE(SpatializationConfigSerializer::DeserializeFromYAML(
            "SpatializationConfig: {AttenuationMod: " + c.Model + "}", config, "a.tspatconfig"));
        EXPECT_EQ(config.AttenuationMod, c.Expected);
        EXPECT_EQ(log.Contains("[Serialization] Failed to deserialize enum value for property 'AttenuationMod'."), c.Logged);
    }

    // Out of range is written as an empty name; everything else round-trips.
    SpatializationConfig config;
    config.AttenuationMod = AttenuationModelType(9);
    config.Focus = 0.5f;
    const std::string text = SpatializationConfigSerializer::SerializeToYAML(config);
    EXPECT_NE(text.find("AttenuationMod: \"\""), std::string::npos);
    SpatializationConfig read;
    // Linear differs from the Inverse of a new config, so finding it afterwards shows that an
    // empty name leaves the old model in place and does not reset it.
    read.AttenuationMod = AttenuationModelType::Linear;
    EXPECT_TRUE(SpatializationConfigSerializer::DeserializeFromYAML(text, read, "a.tspatconfig"));
    EXPECT_EQ(read.AttenuationMod, AttenuationModelType::Linear);
    EXPECT_EQ(read.Focus, 0.5f);
}

TEST_F(SoundConfigSerializerTest, ASpatializationValueThatDoesNotConvertFailsTheRead)
{
    LogCapture log;
    SpatializationConfig config;
    EXPECT_FALSE(SpatializationConfigSerializer::DeserializeFromYAML(
        "SpatializationConfig: {MinGain: x, MaxGain: 0.5}", config, "a.tspatconfig"));
    EXPECT_EQ(config.MinGain, 0.0f);
    // Reading goes on past the bad MinGain, so MaxGain is taken although the result is false. A
    // caller must check the result and not use such a half-filled config.
    EXPECT_EQ(config.MaxGain, 0.5f);
    EXPECT_TRUE(log.Contains("bad conversion"));

    Ref<Asset> loaded;
    EXPECT_FALSE(SpatializationConfigSerializer().TryLoadData(
        Metadata(903, AssetType::SpatializationConfig, "Bad.tspatconfig", "SpatializationConfig: {MinGain: x}"), loaded));
    // These lack a usable root block: another key, a null value, broken YAML and a plain scalar.
    for (const char* text : { "Other: {}", "SpatializationConfig: ~", "[1, 2", "plain" })
        EXPECT_FALSE(SpatializationConfigSerializer::DeserializeFromYAML(text, config, "a.tspatconfig")) << text;
    // Reuses the Ref from the failed load, and shows that a whole number in the file is accepted
    // for a float field.
    ASSERT_TRUE(SpatializationConfigSerializer().TryLoadData(
        Metadata(904, AssetType::SpatializationConfig, "Good.tspatconfig", "SpatializationConfig: {Spread: 2}"), loaded));
    EXPECT_EQ(loaded.As<SpatializationConfig>()->Spread, 2.0f);
}

} // namespace
