#pragma once

#include <string>

namespace Kav::MCP {

// The merged file of a fast-apply reply body: choice 0's message content, taken only when that choice
// finished with "stop" (a reply cut at its token limit would truncate the file). "" with `error` set otherwise.
std::string ReadFastApplyReply(const std::string& body, std::string& error);

} // namespace Kav::MCP
