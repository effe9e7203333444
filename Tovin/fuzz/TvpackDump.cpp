// "tvpack dump <file>" on an asset pack, a project file or a sound bank.
#include <sstream>

#include "PackTools/PackDump.h"
#include "Support/FuzzTarget.h"
#include "Support/FileFixtures.h"
#include "Support/SoundFixtures.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    // Every input goes to the same file name, so the folder does not grow with the run. The string
    // needs a name of its own because argv points into it during the call.
    std::string path = WriteScratchFile("dump.bin", input).string();
    const char* argv[] = { "tvpack", "dump", path.c_str() };
    // Both streams are local and dropped after the call, so a file that tvpack refuses is an
    // ordinary outcome here.
    std::ostringstream out;
    std::ostringstream err;
    RunTvpack(3, argv, out, err);
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.Add("golden.tap", Testing::GoldenPack().Bytes());
    seeds.Add("golden.tdat", Testing::GoldenProject().Bytes());
    seeds.Add("network.tdat", Testing::GoldenProject().Str("127.0.0.2").Bytes());
    seeds.Add("bank.tsb", Testing::PackedBank({ { { 1900, 0, 0, 2.0, 48000, 16, 1, 5 }, { 'R', 'I', 'F', 'F', 0 } } }).Bytes());
}

} // namespace Tovin::Fuzzing
