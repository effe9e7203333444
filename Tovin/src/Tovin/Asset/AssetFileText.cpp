/*
 * Confines the path, writes the text and reports either kind of failure in one log line.
 */
#include "Tovin/Asset/AssetFileText.h"

#include "Tovin/Core/Log.h"

namespace Tovin {

void WriteAssetFileText(const AssetMetadata& metadata, const std::string& text, const char* typeName)
{
    const auto path = ConfineAssetPath(Project::GetAssetDirectory(), metadata);
    std::string error;
    // The short circuit keeps an empty path from being dereferenced; error is still blank then, so
    // the message supplies its own reason.
    if (!path || !WriteFileReplacing(*path, text, error))
        TV_CORE_ERROR("Failed to write {} '{}': {}", typeName, metadata.FilePath.string(),
                      path ? error : std::string("the path leaves the asset directory"));
}

} // namespace Tovin
