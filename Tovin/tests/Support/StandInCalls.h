#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "Support/StandInRecorder.h"

namespace Tovin::Testing {

// The arguments of every recorded stand-in call named call ("<call>" or "<call> <arguments>"), in order;
// "" for a call without arguments.
inline std::vector<std::string> StandInArguments(const std::string& call)
{
    std::vector<std::string> arguments;
    for (const std::string& recorded : StandIns::StandInRecorder::GetCalls()) {
        if (recorded == call)
            arguments.emplace_back();
        else if (recorded.size() > call.size() && recorded.compare(0, call.size(), call) == 0 && recorded[call.size()] == ' ')
            arguments.push_back(recorded.substr(call.size() + 1));
    }
    return arguments;
}

// The space-separated words of a recorded call's arguments.
inline std::vector<std::string> SplitArguments(const std::string& arguments)
{
    std::vector<std::string> words;
    std::istringstream stream(arguments);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

} // namespace Tovin::Testing
