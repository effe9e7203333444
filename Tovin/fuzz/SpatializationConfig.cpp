// A spatialization config as both of its forms: the ".tspatconfig" text and the 54-byte pack record (the
// whole input as one record whose indexed size is the input's).
#include "Support/FuzzTarget.h"
#include "Tovin/Asset/SerializationUtils.h"
#include "Tovin/Audio/Assets/SpatializationConfigSerializer.h"
#include "Tovin/Core/Buffer.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

namespace Tovin::Fuzzing {

// Run tries the same bytes first as text and then as a record, and writes back whatever either
// reader accepts. The attempts are independent, so input refused as text still reaches the record
// reader. The written forms are not compared with the input. WriteSeeds makes its record seed with
// the same StreamMembers call that Run uses for writing.
void Setup() {}

void Run(std::span<const uint8_t> input)
{
    SpatializationConfig config;
    if (SpatializationConfigSerializer::DeserializeFromYAML(std::string(AsText(input)), config, "fuzz.tspatconfig"))
        SpatializationConfigSerializer::SerializeToYAML(config);

    MemoryStreamReader reader(input);
    const AssetPackAssetInfo info { 0, input.size(), AssetType::SpatializationConfig };
    if (Ref<Asset> record = SpatializationConfigSerializer().DeserializeFromAssetPack(reader, info)) {
        SpatializationConfigSerializer::SerializeToYAML(*record.As<SpatializationConfig>());
        Buffer buffer;
        {
            // The inner block ends the writer's life before the buffer it was built over is
            // released.
            MemoryStreamWriter writer(buffer, SerializationUtils::SpatializationRecordSize);
            SerializationUtils::StreamMembers(writer, *record.As<SpatializationConfig>());
        }
        buffer.Release();
    }
}

void WriteSeeds(SeedWriter& seeds)
{
    SpatializationConfig config;
    seeds.Add("default.tspatconfig", SpatializationConfigSerializer::SerializeToYAML(config));
    // Well-formed YAML in which MinGain holds a word where MaxGain holds a number.
    seeds.Add("names.tspatconfig", "SpatializationConfig: {AttenuationMod: linear, MinGain: x, MaxGain: 0.5}\n");
    Buffer buffer;
    std::vector<uint8_t> record;
    {
        MemoryStreamWriter writer(buffer, SerializationUtils::SpatializationRecordSize);
        SerializationUtils::StreamMembers(writer, config);
        // The bytes are copied into the vector here because the buffer's memory is released before
        // the seed is added.
        record.assign(buffer.Data, buffer.Data + SerializationUtils::SpatializationRecordSize);
    }
    buffer.Release();
    seeds.Add("default.record", record);
}

} // namespace Tovin::Fuzzing
