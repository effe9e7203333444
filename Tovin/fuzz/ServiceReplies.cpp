// The replies of the agent's outside services as their readers see them: the fast-apply model's reply body,
// whose merged file is taken only when the reply says it finished.
#include <cstdlib>

#include "Agent/Tools/FastApplyReply.h"
#include "Support/FuzzTarget.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    const std::string body(AsText(input));
    std::string error;
    const std::string merged = Kav::MCP::ReadFastApplyReply(body, error);
    if (merged.empty() == error.empty())
        std::abort(); // exactly one of the merged file and the error
}

} // namespace Tovin::Fuzzing
