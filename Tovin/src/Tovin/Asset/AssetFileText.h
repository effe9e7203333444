#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Project/Project.h"

namespace Tovin {

// Writes a text asset's file below the active project's asset directory; a failure is logged with the
// type's name.
void WriteAssetFileText(const AssetMetadata& metadata, const std::string& text, const char* typeName);

// Reads a text asset's file into the asset loaded under the handle (so every holder sees the new values),
// or into a new one from `create` when none is loaded. False when the file cannot be read or is empty,
// when the loaded asset has another type, or when `read` fails.
template <typename T, typename Create, typename Read>
bool LoadAssetFileText(const AssetMetadata& metadata, Ref<Asset>& asset, Create create, Read read)
{
    const auto path = ConfineAssetPath(Project::GetAssetDirectory(), metadata);
    const std::optional<std::string> text = path ? ReadNonEmptyFile(*path) : std::nullopt;
    if (!text)
        return false;
    Ref<T> target;
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    if (manager && manager->IsAssetLoaded(metadata.Handle)) {
        Ref<Asset> loaded = manager->GetAsset(metadata.Handle);
        if (!loaded || loaded->GetAssetType() != T::GetStaticType())
            return false;
        target = loaded.template As<T>();
    } else {
        target = create();
    }
    if (!read(*text, *target, path->string()))
        return false;
    target->Handle = metadata.Handle;
    asset = target;
    return true;
}

} // namespace Tovin
