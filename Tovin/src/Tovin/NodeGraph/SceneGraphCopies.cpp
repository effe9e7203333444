/*
 * Gives one entity's animation graph the input values of another. The destination first gets a
 * fresh instance built from its graph asset, then CopyInputs carries over the source's values by
 * input ID. Nothing is copied when either side has no instance.
 */
#include "Tovin/Scene/Scene.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/NodeGraph/AnimationGraphAsset.h"

namespace Tovin {

namespace {

// Bool, the integers, the floats and three-float vectors are copied by kind; other kinds keep the
// destination's value.
void CopyInputs(const GraphInputTable& from, GraphInputTable& to)
{
    for (const auto& [id, source] : from.GetEntries()) {
        GraphValue::Value* target = to.Find(id);
        if (!target)
            continue;
        const GraphValue::ValueView value = source.GetView();
        GraphValue::ValueView destination = target->GetView();
        // Kinds must match exactly: an Int32 source leaves a Float32 input of the same ID
        // untouched rather than being converted.
        if (value.GetKind() != destination.GetKind())
            continue;
        if (value.IsBool() || value.IsInt32() || value.IsInt64() || value.IsFloat32() || value.IsFloat64()) {
            *target = GraphValue::Value(value);
        } else if (destination.IsObjectWithClassName("vec<3,float,0>") && value.Size() >= 3 &&
                   destination.Size() >= 3) {
            // Writes the three floats through the destination's view, keeping the existing vector
            // object.
            for (uint32_t i = 0; i < 3; i++)
                destination[i].Set(value[i].GetFloat32());
        }
    }
}

template <typename T>
Ref<T> LoadGraphAsset(AssetHandle handle)
{
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    return asset && asset->GetAssetType() == T::GetStaticType() ? asset.As<T>() : nullptr;
}

} // namespace

void Scene::CopyAnimationGraphInputs(Entity destination, Entity source)
{
    AnimationComponent& animation = destination.GetComponent<AnimationComponent>();
    if (!animation.Instance)
        return;
    // The mesh handle is read from the old instance before the assignment replaces it. If the
    // asset does not load as an animation graph, the old instance stays.
    if (Ref<AnimationGraphAsset> graph = LoadGraphAsset<AnimationGraphAsset>(animation.AnimationGraph))
        animation.Instance = CreateAnimationGraphInstance(*graph, animation.Instance->GetMeshHandle());
    const AnimationComponent* from = source.TryGetComponent<AnimationComponent>();
    // Two entities may still share one instance here, and then there is nothing to copy.
    if (from && from->Instance && from->Instance != animation.Instance)
        CopyInputs(from->Instance->Inputs, animation.Instance->Inputs);
}

} // namespace Tovin
