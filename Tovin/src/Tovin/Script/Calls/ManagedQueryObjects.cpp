#include "Tovin/Script/Calls/ManagedQueryObjects.h"

#include <fmt/format.h>

#include "Brenn/ManagedObject.h"
#include "Brenn/Type.h"
#include "Brenn/TypeCode.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/MeshColliderAsset.h"
#include "Tovin/Physics/PhysicsShapes.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Script/ComponentTypeName.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin::InternalCalls {

namespace {

using Brenn::TypeCode;

// A handle the call only reads through: the record's owner keeps it.
class BorrowedObject {
public:
    explicit BorrowedObject(const ObjectRecord& record) : m_Object(record.Handle, record.ObjectType) {}
    ~BorrowedObject() { std::destroy_at(&m_Object); }
    BorrowedObject(const BorrowedObject&) = delete;
    BorrowedObject& operator=(const BorrowedObject&) = delete;

    Brenn::ManagedObject& Get() { return m_Object; }

private:
    union {
        Brenn::ManagedObject m_Object;
    };
};

// The object handed to the caller without the release its destructor would make here.
ObjectRecord HandOver(Brenn::ManagedObject&& object)
{
    union Holder {
        Holder() {}
        ~Holder() {}
        Brenn::ManagedObject Kept;
    } holder;
    new (&holder.Kept) Brenn::ManagedObject(std::move(object));
    void* handle = holder.Kept.GetHandle();
    return {handle, handle ? &holder.Kept.GetType() : nullptr};
}

Brenn::ManagedObject Make(const char* typeName, std::initializer_list<const void*> arguments,
                          std::initializer_list<TypeCode> codes)
{
    Brenn::Type* type = ScriptEngine::GetInstance().GetTypeByName(typeName);
    if (!type)
        return {};
    return type->CreateInstanceRaw(arguments.begin(), reinterpret_cast<const int32_t*>(codes.begin()),
                                   int32_t(arguments.size()));
}

// The collider component of the hit entity the shape implies, reported when missing.
template <typename T>
const T* ColliderOf(ScriptCall& call, Entity entity)
{
    const T* collider = entity.TryGetComponent<T>();
    if (!collider)
        call.ReportWarning(fmt::format("hit entity {} has no {}; HitCollider is null", uint64_t(entity.GetUUID()),
                                       ComponentTypeName<T>()));
    return collider;
}

// Tovin.StaticMesh or Tovin.Mesh over the mesh the entity's collider asset was cooked from.
Brenn::ManagedObject MakeColliderMesh(const MeshColliderComponent& collider)
{
    if (!AssetManager::IsAssetHandleValid(collider.ColliderHandle))
        return {};
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(collider.ColliderHandle);
    if (!asset || asset->GetAssetType() != AssetType::MeshCollider)
        return {};
    const uint64_t mesh = asset.As<MeshColliderAsset>()->ColliderMesh;
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    if (mesh == 0 || !manager || !AssetManager::IsAssetHandleValid(mesh))
        return {};
    switch (manager->GetAssetType(mesh)) {
    case AssetType::StaticMesh: return Make("Tovin.StaticMesh", {&mesh}, {TypeCode::UInt64});
    case AssetType::Mesh: return Make("Tovin.Mesh", {&mesh}, {TypeCode::UInt64});
    default: return {};
    }
}

} // namespace

ObjectRecord MakeHitCollider(ScriptCall& call, Scene& scene, const SceneQueryHit& hit)
{
    if (!hit.HitCollider)
        return {};
    Entity entity = scene.TryGetEntityWithUUID(hit.HitEntity);
    if (!entity.IsValid())
        return {};
    PhysicsShape& shape = *hit.HitCollider;
    glm::vec3 offset(0.0f);
    Brenn::ManagedObject shapeObject;
    switch (shape.GetType()) {
    case ShapeType::Box: {
        const auto* collider = ColliderOf<BoxColliderComponent>(call, entity);
        if (!collider)
            return {};
        offset = collider->Offset;
        const glm::vec3 halfSize = static_cast<BoxShape&>(shape).GetHalfSize();
        shapeObject = Make("Tovin.BoxShape", {&halfSize}, {TypeCode::Auto});
        break;
    }
    case ShapeType::Sphere: {
        const auto* collider = ColliderOf<SphereColliderComponent>(call, entity);
        if (!collider)
            return {};
        offset = collider->Offset;
        const float radius = static_cast<SphereShape&>(shape).GetRadius();
        shapeObject = Make("Tovin.SphereShape", {&radius}, {TypeCode::Single});
        break;
    }
    case ShapeType::Capsule: {
        const auto* collider = ColliderOf<CapsuleColliderComponent>(call, entity);
        if (!collider)
            return {};
        offset = collider->Offset;
        const auto& capsule = static_cast<CapsuleShape&>(shape);
        const float height = capsule.GetHeight();
        const float radius = capsule.GetRadius();
        shapeObject = Make("Tovin.CapsuleShape", {&height, &radius}, {TypeCode::Single, TypeCode::Single});
        break;
    }
    case ShapeType::ConvexMesh:
    case ShapeType::TriangleMesh: {
        const auto* collider = ColliderOf<MeshColliderComponent>(call, entity);
        if (!collider)
            return {};
        Brenn::ManagedObject mesh = MakeColliderMesh(*collider);
        if (!mesh.IsValid())
            return {};
        void* meshHandle = mesh.GetHandle();
        shapeObject = Make(shape.GetType() == ShapeType::ConvexMesh ? "Tovin.ConvexMeshShape" : "Tovin.TriangleMeshShape",
                           {&meshHandle}, {TypeCode::GCHandle});
        break;
    }
    default: return {};
    }
    if (!shapeObject.IsValid())
        return {};
    const uint64_t id = hit.HitEntity;
    void* shapeHandle = shapeObject.GetHandle();
    return HandOver(Make("Tovin.Collider", {&id, &shapeHandle, &offset},
                         {TypeCode::UInt64, TypeCode::GCHandle, TypeCode::Auto}));
}

void ReleaseObject(ObjectRecord& object)
{
    if (object.Handle)
        Brenn::ManagedObject(object.Handle, object.ObjectType).Destroy();
    object = {};
}

bool ReadQueryShape(ScriptCall& call, const ObjectRecord& shape, ShapeOverlapInfo& info)
{
    Brenn::Type* base = ScriptEngine::GetInstance().GetTypeByName("Tovin.Shape");
    BorrowedObject object(shape);
    Brenn::Type& type = object.Get().GetType();
    if (!shape.Handle || !base || type.GetId() == -1 || !(type == *base || type.IsSubclassOf(*base))) {
        call.ReportWarning("argument 'Shape' is not a Tovin.Shape");
        return false;
    }
    int32_t shapeType = -1;
    object.Get().GetPropertyValueRaw("ShapeType", &shapeType);
    switch (shapeType) {
    case int32_t(ShapeType::Box): object.Get().GetPropertyValueRaw("HalfExtent", &info.HalfExtent); break;
    case int32_t(ShapeType::Sphere): object.Get().GetPropertyValueRaw("Radius", &info.Radius); break;
    case int32_t(ShapeType::Capsule):
        object.Get().GetPropertyValueRaw("HalfHeight", &info.HalfHeight);
        object.Get().GetPropertyValueRaw("Radius", &info.Radius);
        break;
    default: return false;
    }
    info.Type = ShapeType(shapeType);
    return true;
}

} // namespace Tovin::InternalCalls
