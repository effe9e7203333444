#pragma once

#include "Tovin/Asset/Asset.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

// A prefab asset: a small scene of its own whose entity tree is copied into other scenes.
class Prefab : public Asset {
public:
    // An empty scene named "Empty", without the editor flag and without component listeners.
    Prefab();

    static AssetType GetStaticType() { return AssetType::Prefab; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    Ref<Tovin::Scene> Scene;
    Entity RootEntity;
    UUID RootEntityID; // the root of the prefab scene's tree; a fresh UUID until the serializer sets it
};

} // namespace Tovin
