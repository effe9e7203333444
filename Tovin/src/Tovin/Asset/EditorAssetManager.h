#pragma once

#include <filesystem>
#include <optional>

#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/AssetMetadata.h"

namespace Tovin {

// Registry-based manager of projects opened for editing. The importer finds it by a checked downcast of the
// active manager; only the metadata lookup it needs is declared so far.
class EditorAssetManager : public AssetManagerBase {
public:
    // A copy of NullAssetMetadata for an unregistered handle.
    virtual AssetMetadata GetMetadata(AssetHandle handle) const = 0;

    // The asset's file under the active project's asset directory; nothing, after a warning, for a path that
    // leaves it (ConfineAssetPath).
    std::optional<std::filesystem::path> GetFileSystemPath(const AssetMetadata& metadata) const;
};

} // namespace Tovin
