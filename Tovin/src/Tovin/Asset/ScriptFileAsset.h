#pragma once

#include <string>

#include "Tovin/Asset/Asset.h"

namespace Tovin {

// A C# source of the project. Sources are compiled into the project's script assembly, which the asset pack
// carries as a block of its own; the asset only gives the file a handle, and a new one the namespace and
// class its file is written with.
class ScriptFileAsset : public Asset {
public:
    static AssetType GetStaticType() { return AssetType::ScriptFile; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    std::string ClassNamespace;
    std::string ClassName;
};

} // namespace Tovin
