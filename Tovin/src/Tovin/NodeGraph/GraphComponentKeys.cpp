/*
 * Resolves a handle to a graph asset of one kind that can be instantiated; both public lookups
 * share one template, and a non-null result has a non-null Prototype.
 */
#include "Tovin/NodeGraph/GraphComponentKeys.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/NodeGraph/AnimationGraphAsset.h"
#include "Tovin/NodeGraph/MotionGraphAsset.h"

namespace Tovin::ComponentKeys {

namespace {

template <typename T>
Ref<T> GetPrototypeAsset(AssetHandle handle)
{
    if (handle == 0)
        return nullptr;
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    // Compared before the cast, so a handle to the other graph kind gives null.
    if (!asset || asset->GetAssetType() != T::GetStaticType())
        return nullptr;
    Ref<T> graph = asset.As<T>();
    return graph->Prototype ? graph : nullptr;
}

} // namespace

Ref<AnimationGraphAsset> GetAnimationGraphPrototype(AssetHandle handle)
{
    return GetPrototypeAsset<AnimationGraphAsset>(handle);
}

Ref<MotionGraphAsset> GetMotionGraphPrototype(AssetHandle handle) { return GetPrototypeAsset<MotionGraphAsset>(handle); }

} // namespace Tovin::ComponentKeys
