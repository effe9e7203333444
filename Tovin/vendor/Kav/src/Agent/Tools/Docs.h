#pragma once

#include <string>

namespace Kav::MCP {

// The built-in scripting guidance for the model: the text of a topic, or the topics index for any other name.
std::string getDocumentation(const std::string& topic);

} // namespace Kav::MCP
