/*
 * Strips one trailing newline from a message of the model library and picks the core log level
 * from how the text begins; a null message becomes an empty error.
 */
#include "Tovin/Renderer/Assets/AssimpLogStream.h"

#include <string>

#include "Tovin/Core/Log.h"

namespace Tovin {

void AssimpLogStream::write(const char* message)
{
    std::string text = message ? message : "";
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (text.starts_with("Debug"))
        TV_CORE_TRACE_TAG("Assimp", "{}", text);
    else if (text.starts_with("Info"))
        TV_CORE_INFO_TAG("Assimp", "{}", text);
    else if (text.starts_with("Warn"))
        TV_CORE_WARN_TAG("Assimp", "{}", text);
    else
        TV_CORE_ERROR_TAG("Assimp", "{}", text);
}

} // namespace Tovin
