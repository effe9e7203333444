/*
 * Copies a prefab entity's components by walking one compile-time type list, in which a type's
 * position is both its place in the copy order and its bit in a TypeSet. SourceTypesOf builds such
 * a mask from a scene's pools, and the mask then limits which types are probed per entity and
 * which pools are reserved. CopyAll and CopyBodies run the same walk over two adjoining ranges of
 * the list, so the caller can finish the target's transform between them.
 */
#include "Tovin/Scene/PrefabComponentCopy.h"

#include <utility>

#include "Tovin/Scene/Prefab.h"
#include "Tovin/Scene/PrefabManager.h"

namespace Tovin {

namespace {

// The copied types in copy order: CopyAll takes all but the last five, CopyBodies those five.
template <typename... Ts>
struct TypeList {
    static constexpr size_t Count = sizeof...(Ts);
};

using CopiedTypes =
    TypeList<TagComponent, DomainComponent, TransformComponent, MetadataComponent, MeshComponent, MeshTagComponent,
             SubmeshComponent, StaticMeshComponent, AnimationComponent, RobotControllerComponent, ScriptComponent,
             CameraComponent, SpriteRendererComponent, TileRendererComponent, TextComponent,
             CompoundColliderComponent, BoxColliderComponent, SphereColliderComponent, CapsuleColliderComponent,
             MeshColliderComponent, DirectionalLightComponent, PointLightComponent, SpotLightComponent,
             SkyLightComponent, MujocoSceneComponent, MujocoGeomComponent, MujocoBodyComponent,
             MujocoBoxColliderComponent, MujocoSphereColliderComponent, MujocoCapsuleColliderComponent,
             MujocoCylinderColliderComponent, MujocoMeshColliderComponent, PhysicsDecompositionComponent,
             MujocoJointComponent, AudioComponent, AudioListenerComponent, PrefabComponent,
             // the bodies
             RigidBodyComponent, CharacterControllerComponent, RigidBody2DComponent, BoxCollider2DComponent,
             CircleCollider2DComponent>;
// The 5 must equal the number of types after the bodies marker. With 42 types listed, CopyAll
// covers positions 0 to 36 and CopyBodies 37 to 41; a sixth body type without a change here would
// push RigidBodyComponent into CopyAll, ahead of the final transform.
constexpr size_t BodiesFirst = CopiedTypes::Count - 5;
static_assert(CopiedTypes::Count <= 64, "one bit per copied type");

template <size_t I, typename T>
void CopyIfListed(const PrefabComponentCopy& copy, Registry& target)
{
    // A clear bit saves the pool lookup. A set bit only says that some entity of the source scene
    // has the type, so the copy still checks this entity. The 1 is widened to TypeSet because
    // positions above 31 do not fit an int shift.
    if (copy.SourceTypes & (PrefabComponentCopy::TypeSet(1) << I))
        CopyComponentIfExists<T>(*copy.Source.GetScene(), copy.Target.GetHandle(), target, copy.Source.GetHandle());
}

// Copies the types at positions [First, Last) of the list, in order.
template <size_t First, size_t Last, typename... Ts, size_t... Is>
void CopyRange(const PrefabComponentCopy& copy, TypeList<Ts...>, std::index_sequence<Is...>)
{
    Registry& target = copy.Manager->GetScene()->GetRegistry();
    (
        [&] {
            // The comma fold evaluates left to right, which is what makes list order the copy
            // order. Positions outside the range generate no copy code.
            if constexpr (Is >= First && Is < Last)
                CopyIfListed<Is, Ts>(copy, target);
        }(),
        ...);
}

template <size_t... Is, typename... Ts>
PrefabComponentCopy::TypeSet HeldTypes(const Registry& registry, TypeList<Ts...>, std::index_sequence<Is...>)
{
    PrefabComponentCopy::TypeSet held = 0;
    (
        [&] {
            // A pool may be absent or left empty; both leave the bit clear.
            if (const Pool<Ts>* pool = registry.FindStorage<Ts>(); pool && !pool->Empty())
                held |= PrefabComponentCopy::TypeSet(1) << Is;
        }(),
        ...);
    return held;
}

template <size_t... Is, typename... Ts>
void ReserveListed(Registry& registry, PrefabComponentCopy::TypeSet types, size_t count, TypeList<Ts...>,
                   std::index_sequence<Is...>)
{
    (
        [&] {
            // The count is applied to each marked type in full, an upper bound, since not every
            // entity of the tree need hold the type.
            if (types & (PrefabComponentCopy::TypeSet(1) << Is))
                registry.ReserveMore<Ts>(count);
        }(),
        ...);
}

using CopiedIndices = std::make_index_sequence<CopiedTypes::Count>;

} // namespace

Prefab::Prefab() : Scene(Ref<Tovin::Scene>::Create("Empty", false, false)) {}

void PrefabComponentCopy::CopyAll() const { CopyRange<0, BodiesFirst>(*this, CopiedTypes{}, CopiedIndices{}); }

void PrefabComponentCopy::CopyBodies() const
{
    CopyRange<BodiesFirst, CopiedTypes::Count>(*this, CopiedTypes{}, CopiedIndices{});
}

PrefabComponentCopy::TypeSet PrefabComponentCopy::SourceTypesOf(Scene& scene)
{
    return HeldTypes(scene.GetRegistry(), CopiedTypes{}, CopiedIndices{});
}

void PrefabComponentCopy::ReserveMore(Registry& target, TypeSet types, size_t count)
{
    ReserveListed(target, types, count, CopiedTypes{}, CopiedIndices{});
}

} // namespace Tovin
