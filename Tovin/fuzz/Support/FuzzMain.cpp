#include <cstdlib>

#include "Support/FuzzTarget.h"
#include "Support/StandInRecorder.h"

// With TV_FUZZ_WRITE_SEEDS set to a folder, the target writes its seed corpus there and exits.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* directory = std::getenv("TV_FUZZ_WRITE_SEEDS")) {
        Tovin::Fuzzing::SeedWriter seeds(directory);
        Tovin::Fuzzing::WriteSeeds(seeds);
        std::exit(0);
    }
    Tovin::Fuzzing::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tovin::Fuzzing::Run({ data, size });
    // The tests' fakes record every call; kept, the records would grow with every input (and the leak check
    // would then run after every one).
    Tovin::StandIns::StandInRecorder::Reset();
    return 0;
}
