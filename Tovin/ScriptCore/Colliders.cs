namespace Tovin
{
    // The colliders' surface material: read from the component; a change goes to the live shapes of the
    // entity's body and to the component, and needs the scene playing (else it is refused and nothing
    // changes). Mesh shapes keep the material they were cooked with.
    public partial class BoxColliderComponent
    {
        public unsafe ColliderMaterial Material
        {
            get { ColliderMaterial value = default; InternalCalls.BoxColliderComponent_GetMaterial(Entity.ID, &value); return value; }
            set => InternalCalls.BoxColliderComponent_SetMaterial(Entity.ID, &value);
        }
    }

    public partial class SphereColliderComponent
    {
        public unsafe ColliderMaterial Material
        {
            get { ColliderMaterial value = default; InternalCalls.SphereColliderComponent_GetMaterial(Entity.ID, &value); return value; }
            set => InternalCalls.SphereColliderComponent_SetMaterial(Entity.ID, &value);
        }
    }

    public partial class CapsuleColliderComponent
    {
        public unsafe ColliderMaterial Material
        {
            get { ColliderMaterial value = default; InternalCalls.CapsuleColliderComponent_GetMaterial(Entity.ID, &value); return value; }
            set => InternalCalls.CapsuleColliderComponent_SetMaterial(Entity.ID, &value);
        }
    }

    public partial class MeshColliderComponent
    {
        public unsafe ColliderMaterial Material
        {
            get { ColliderMaterial value = default; InternalCalls.MeshColliderComponent_GetMaterial(Entity.ID, &value); return value; }
            set => InternalCalls.MeshColliderComponent_SetMaterial(Entity.ID, &value);
        }

        // The handle of the mesh or static mesh the collider was cooked from; 0 when it is not a valid asset.
        public unsafe ulong ColliderMesh
        {
            get { ulong mesh = 0; InternalCalls.MeshColliderComponent_GetColliderMesh(Entity.ID, &mesh); return mesh; }
        }

        public unsafe bool IsColliderMeshValid(ulong mesh) =>
            InternalCalls.MeshColliderComponent_IsColliderMeshValid(Entity.ID, mesh) != 0;

        public unsafe bool IsMeshStatic => InternalCalls.MeshColliderComponent_IsMeshStatic(Entity.ID) != 0;
    }

    public static class MeshCollider
    {
        // Whether the handle names a static mesh (false for a mesh and for anything else).
        public static unsafe bool IsStaticMesh(ulong mesh) => InternalCalls.MeshCollider_IsStaticMesh(mesh) != 0;
    }
}
