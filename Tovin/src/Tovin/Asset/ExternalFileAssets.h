#pragma once

#include "Tovin/Asset/Asset.h"

namespace Tovin {

// Files the subsystems that use them open by path: the asset gives the file a handle and carries nothing.
class OnnxModelAsset : public Asset {
public:
    static AssetType GetStaticType() { return AssetType::OnnxModel; }
    AssetType GetAssetType() const override { return GetStaticType(); }
};

class ParquetFileAsset : public Asset {
public:
    static AssetType GetStaticType() { return AssetType::ParquetFile; }
    AssetType GetAssetType() const override { return GetStaticType(); }
};

} // namespace Tovin
