// The stream reader's records (raw values, strings and byte blocks with their u64 lengths, seeks), in an
// order the input chooses: each step's operation is the next byte of the file itself.
#include "Support/FuzzTarget.h"
#include "Support/ByteBuilder.h"
#include "Tovin/Serialization/FileStream.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    std::filesystem::path path = WriteScratchFile("records.bin", input);
    FileStreamReader stream(path);
    for (int step = 0; step < 64 && stream.IsStreamGood(); ++step) {
        uint8_t operation = 0;
        stream.ReadRaw(operation);
        switch (operation % 6) {
        case 0: {
            std::string text;
            stream.ReadString(text);
            break;
        }
        case 1: {
            Buffer buffer;
            stream.ReadBuffer(buffer);
            buffer.Release();
            break;
        }
        case 2: {
            uint8_t size = 0;
            stream.ReadRaw(size);
            Buffer buffer;
            stream.ReadBuffer(buffer, size);
            buffer.Release();
            break;
        }
        case 3: {
            uint64_t value = 0;
            stream.ReadRaw(value);
            break;
        }
        case 4: {
            uint16_t position = 0;
            stream.ReadRaw(position);
            stream.SetStreamPosition(position);
            break;
        }
        default: {
            std::string rest;
            try {
                stream.ReadToString(rest);
            } catch (const std::runtime_error&) {
            }
            return;
        }
        }
    }
}

void WriteSeeds(SeedWriter& seeds)
{
    Testing::ByteBuilder records;
    records.U8(0).Str("Scene: A").U8(1).Str("abc").U8(2).U8(4).Raw("tex!").U8(3).U64(7).U8(4).U16(0).U8(5);
    seeds.Add("records.bin", records.Bytes());
}

} // namespace Tovin::Fuzzing
