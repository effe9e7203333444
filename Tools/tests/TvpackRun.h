/*
 * Calls RunTvpack in the test's own process and returns its exit code with the text written to
 * each stream.
 */
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "PackTools/PackDump.h"

namespace Tovin::Testing {

struct TvpackResult {
    int Code;
    std::string Out;
    std::string Err;
};

// Runs the tool in-process with the arguments after "tvpack".
inline TvpackResult Tvpack(std::vector<std::string> args)
{
    args.insert(args.begin(), "tvpack");
    // These pointers refer into args, so args must not change until RunTvpack returns.
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    std::ostringstream out, err;
    int code = RunTvpack(int(argv.size()), argv.data(), out, err);
    return { code, out.str(), err.str() };
}

} // namespace Tovin::Testing
