/*
 * Checks how an audio asset is loaded from a project file and how it passes through an asset pack.
 * The fixture writes an Ogg Vorbis tone, a WAV tone and a text file into a test project, registers
 * the two tones and makes the project active. Load then sends metadata through AssetImporter, and
 * the first test compares the resulting properties with the tone that was written. The pack test
 * skips Load and hands AssetImporter its own memory streams.
 */
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "Support/AssetFixtures.h"
#include "Support/SoundFixtures.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Audio/Assets/AudioFileSourceSerializer.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class AudioFileSourceSerializerTest : public ::testing::Test {
protected:
    bool WriteProject()
    {
        m_Project.Write("Sounds/Notes.txt", "not a sound");
        m_OggBytes = WriteTone(m_Project.AssetDirectory() / "Sounds/Chime.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 2, 11025);
        WriteTone(m_Project.AssetDirectory() / "Sounds/Loud.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 800);
        m_Project.WriteRegistry({ { 30, "Sounds/Chime.ogg", "Audio" }, { 32, "Sounds/Loud.WAV", "Audio" } });
        return true;
    }

    Ref<AudioFile> Load(const AssetMetadata& metadata)
    {
        Ref<Asset> asset;
        EXPECT_TRUE(AssetImporter::TryLoadData(metadata, asset));
        EXPECT_TRUE(asset && asset->GetAssetType() == AssetType::Audio);
        return asset ? asset.As<AudioFile>() : nullptr;
    }

    // Declaration order matters here: WriteProject fills m_OggBytes and writes into m_Project, so
    // both must be constructed before m_Written runs it, and the registry has to be on disk before
    // m_Active is built from the project.
    TestProject m_Project;
    std::vector<uint8_t> m_OggBytes;
    bool m_Written = WriteProject();
    ActiveEditorProject m_Active { m_Project };
};

TEST_F(AudioFileSourceSerializerTest, AnAudioFileCarriesWhatTheAudioSystemReadsOfIt)
{
    Ref<AudioFile> chime = Load(m_Active->GetMetadata(30));
    ASSERT_TRUE(chime);
    EXPECT_EQ(chime->Handle, AssetHandle(30));
    // 11025 frames at 22050 Hz last 0.5 seconds, which a double holds exactly, so no tolerance is
    // needed.
    EXPECT_EQ(chime->Duration, 0.5);
    EXPECT_EQ(chime->SamplingRate, 22050u);
    EXPECT_EQ(chime->BitDepth, 0u);
    EXPECT_EQ(chime->NumChannels, 2u);
    EXPECT_EQ(chime->FileSize, m_OggBytes.size());

    // The kinds are told by their exact extension; the registry itself never gives a ".txt" the type Audio.
    AssetMetadata notes;
    notes.Handle = 31;
    notes.Type = AssetType::Audio;
    notes.FilePath = "Sounds/Notes.txt";
    // Both loads succeed and keep their handle, but every property stays zero. Loud.WAV holds a
    // real tone; its upper-case extension alone keeps it from being read.
    for (const AssetMetadata& metadata : { notes, m_Active->GetMetadata(32) }) {
        SCOPED_TRACE(metadata.FilePath.string());
        Ref<AudioFile> file = Load(metadata);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Handle, metadata.Handle);
        EXPECT_EQ(file->Duration, 0.0);
        EXPECT_EQ(file->SamplingRate, 0u);
        EXPECT_EQ(file->BitDepth, 0u);
        EXPECT_EQ(file->NumChannels, 0u);
        EXPECT_EQ(file->FileSize, 0u);
    }
}

TEST_F(AudioFileSourceSerializerTest, ThePackHoldsNothingOfAnAudioFile)
{
    Buffer buffer;
    MemoryStreamWriter writer(buffer, 64);
    writer.WriteRaw<uint32_t>(5);
    // The non-zero start values show that info is left as it was, and the stream staying at 4,
    // just after the uint32_t, shows that no byte is added.
    AssetSerializationInfo info { 3, 4 };
    EXPECT_TRUE(AssetImporter::SerializeToAssetPack(30, AssetType::Audio, writer, info));
    EXPECT_EQ(writer.GetStreamPosition(), 4u);
    EXPECT_EQ(info.Offset, 3u);
    EXPECT_EQ(info.Size, 4u);
    buffer.Release();

    // Any value read from these 0xAB bytes would be non-zero, and position 6 differs from
    // PackedOffset 0, so either a read or a seek would show in the checks below.
    const std::vector<uint8_t> bytes(16, 0xAB);
    MemoryStreamReader reader(bytes);
    reader.SetStreamPosition(6);
    AssetPackAssetInfo packed;
    packed.Type = AssetType::Audio;
    packed.PackedOffset = 0;
    Ref<Asset> asset = AssetImporter::DeserializeFromAssetPack(reader, packed);
    ASSERT_TRUE(asset && asset->GetAssetType() == AssetType::Audio);
    const Ref<AudioFile> file = asset.As<AudioFile>();
    EXPECT_EQ(file->Duration, 0.0);
    EXPECT_EQ(file->SamplingRate, 0u);
    EXPECT_EQ(file->FileSize, 0u);
    EXPECT_EQ(reader.GetStreamPosition(), 6u);
}

} // namespace
