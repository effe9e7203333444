#pragma once

#include "Tovin/Asset/Asset.h"

namespace Tovin {

// Prefab asset shell until prefab assets exist; the prefab manager cannot instantiate it yet.
class Prefab : public Asset {
public:
    static AssetType GetStaticType() { return AssetType::Prefab; }
    AssetType GetAssetType() const override { return GetStaticType(); }
};

} // namespace Tovin
