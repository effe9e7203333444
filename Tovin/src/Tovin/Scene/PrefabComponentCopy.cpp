#include "Tovin/Scene/PrefabComponentCopy.h"

#include "Tovin/Scene/Prefab.h"
#include "Tovin/Scene/PrefabManager.h"

namespace Tovin {

namespace {

template <typename... Ts>
void CopyEach(const PrefabComponentCopy& copy)
{
    Registry& target = copy.Manager->GetScene()->GetRegistry();
    (CopyComponentIfExists<Ts>(*copy.Source.GetScene(), copy.Target.GetHandle(), target, copy.Source.GetHandle()), ...);
}

} // namespace

Prefab::Prefab() : Scene(Ref<Tovin::Scene>::Create("Empty", false, false)) {}

void PrefabComponentCopy::CopyAll() const
{
    CopyEach<TagComponent, DomainComponent, TransformComponent, MetadataComponent, MeshComponent, MeshTagComponent,
             SubmeshComponent, StaticMeshComponent, AnimationComponent, RobotControllerComponent, ScriptComponent,
             CameraComponent, SpriteRendererComponent, TileRendererComponent, TextComponent,
             CompoundColliderComponent, BoxColliderComponent, SphereColliderComponent, CapsuleColliderComponent,
             MeshColliderComponent, DirectionalLightComponent, PointLightComponent, SpotLightComponent,
             SkyLightComponent, MujocoSceneComponent, MujocoGeomComponent, MujocoBodyComponent,
             MujocoBoxColliderComponent, MujocoSphereColliderComponent, MujocoCapsuleColliderComponent,
             MujocoCylinderColliderComponent, MujocoMeshColliderComponent, PhysicsDecompositionComponent,
             MujocoJointComponent, AudioComponent, AudioListenerComponent, PrefabComponent>(*this);
}

void PrefabComponentCopy::CopyBodies() const
{
    CopyEach<RigidBodyComponent, CharacterControllerComponent, RigidBody2DComponent, BoxCollider2DComponent,
             CircleCollider2DComponent>(*this);
}

} // namespace Tovin
