// The player's sound bank: header and index, then a few ranged readers over the packed files.
#include <sndfile.h>

#include <vector>

#include "Support/FuzzTarget.h"
#include "Support/SoundFixtures.h"
#include "Tovin/Audio/SoundBank.h"

namespace Tovin::Fuzzing {

// Run puts the input in a scratch file, opens that as a bank and walks its index, seeking and
// reading through a reader for each entry that yields one. No result is compared. WriteSeeds
// supplies one bank with real tone data and several small ones with unusual indexes.
void Setup() {}

void Run(std::span<const uint8_t> input)
{
    Ref<SoundBank> bank = Ref<SoundBank>::Create(WriteScratchFile("SoundBank.tsb", input));
    constexpr int ReadersPerInput = 8;
    int readers = 0;
    std::vector<char> bytes(512);
    for (const auto& [handle, entry] : bank->GetIndex()) {
        // Entries are counted before their reader is made, so a null reader still uses a turn; the
        // ninth entry ends the loop.
        if (readers++ == ReadersPerInput)
            break;
        std::unique_ptr<RangedFileReader> reader = bank->CreateReader(handle);
        if (!reader)
            continue;
        reader->ReadData(bytes.data(), bytes.size());
        reader->SetStreamPosition(entry.Size / 2);
        // The cap is the whole stream size, not what remains: a 64-byte stream at position 32 is
        // asked for 64 bytes, 32 past its end.
        reader->ReadData(bytes.data(), reader->GetStreamSize() < bytes.size() ? reader->GetStreamSize() : bytes.size());
        reader->SetStreamPosition(UINT64_MAX);
        reader->ReadData(bytes.data(), bytes.size());
    }
}

void WriteSeeds(SeedWriter& seeds)
{
    const std::vector<uint8_t> tone =
        Testing::WriteTone(ScratchDirectory() / "seed.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 400);
    seeds.Add("two-sounds.tsb", Testing::PackedBank({ { { 1900, 0, 0, 0.05, 8000, 16, 1, tone.size() }, tone },
                                                      { { 1901, 0, 0, 1.0, 44100, 0, 2, 64 }, std::vector<uint8_t>(64, 'O') } })
                                    .Bytes());
    seeds.Add("empty.tsb", Testing::BankHeader(0).Bytes());
    seeds.Add("duplicate.tsb", Testing::BankIndex({ { 7, 0, 4 }, { 7, 8, 2 } }).Zero(16).Bytes());
    seeds.Add("past-the-end.tsb", Testing::BankIndex({ { 4, 64, 9 } }).Zero(8).Bytes());
}

} // namespace Tovin::Fuzzing
