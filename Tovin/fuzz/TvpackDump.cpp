// "tvpack dump <file>" on an asset pack or a project file.
#include <sstream>

#include "PackTools/PackDump.h"
#include "Support/FuzzTarget.h"
#include "Support/FileFixtures.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    std::string path = WriteScratchFile("dump.bin", input).string();
    const char* argv[] = { "tvpack", "dump", path.c_str() };
    std::ostringstream out;
    std::ostringstream err;
    RunTvpack(3, argv, out, err);
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.Add("golden.tap", Testing::GoldenPack().Bytes());
    seeds.Add("golden.tdat", Testing::GoldenProject().Bytes());
}

} // namespace Tovin::Fuzzing
