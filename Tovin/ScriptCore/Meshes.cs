namespace Tovin
{
    // The mesh components' mesh and material slots. A slot's material comes from the component's own table,
    // else from the mesh asset's; Visible and the mesh setter are generated field properties.
    public partial class MeshComponent
    {
        // False, with 0, when the entity has no mesh component or its mesh is no mesh asset.
        public unsafe bool TryGetMesh(out ulong mesh)
        {
            ulong handle = 0;
            bool found = InternalCalls.MeshComponent_GetMesh(Entity.ID, &handle) != 0;
            mesh = handle;
            return found;
        }

        public unsafe bool IsRigged => InternalCalls.MeshComponent_GetIsRigged(Entity.ID) != 0;

        public unsafe bool HasMaterial(uint slot) => InternalCalls.MeshComponent_HasMaterial(Entity.ID, slot) != 0;

        // The slot's material, or null.
        public unsafe Material GetMaterial(uint slot)
        {
            ulong material = 0;
            if (InternalCalls.MeshComponent_GetMaterial(Entity.ID, slot, &material) == 0)
                return null;
            TryGetMesh(out ulong mesh);
            return new Material(Entity.ID, mesh, material);
        }
    }

    public partial class StaticMeshComponent
    {
        public unsafe bool TryGetMesh(out ulong mesh)
        {
            ulong handle = 0;
            bool found = InternalCalls.StaticMeshComponent_GetMesh(Entity.ID, &handle) != 0;
            mesh = handle;
            return found;
        }

        public unsafe bool HasMaterial(uint slot) => InternalCalls.StaticMeshComponent_HasMaterial(Entity.ID, slot) != 0;

        public unsafe Material GetMaterial(uint slot)
        {
            ulong material = 0;
            if (InternalCalls.StaticMeshComponent_GetMaterial(Entity.ID, slot, &material) == 0)
                return null;
            TryGetMesh(out ulong mesh);
            return new Material(Entity.ID, mesh, material);
        }

        // Only a slot below the table's material count; any other does nothing.
        public unsafe void SetMaterial(uint slot, ulong material) =>
            InternalCalls.StaticMeshComponent_SetMaterial(Entity.ID, slot, material);
    }

    // The materials a mesh asset was imported with.
    public partial class Mesh
    {
        public unsafe uint MaterialCount => InternalCalls.Mesh_GetMaterialCount(Handle);

        // The material of a slot, or null (a negative slot, one past the count, or one without an entry).
        public unsafe Material GetMaterial(int slot)
        {
            ulong material = 0;
            return InternalCalls.Mesh_GetMaterialByIndex(Handle, slot, &material) != 0 ? new Material(0, Handle, material) : null;
        }
    }

    public partial class StaticMesh
    {
        public unsafe uint MaterialCount => InternalCalls.StaticMesh_GetMaterialCount(Handle);

        public unsafe Material GetMaterial(int slot)
        {
            ulong material = 0;
            return InternalCalls.StaticMesh_GetMaterialByIndex(Handle, slot, &material) != 0 ? new Material(0, Handle, material) : null;
        }
    }

    // A material as a script names it: the entity whose table holds it (0 for a mesh asset's), the mesh,
    // and the material asset. A material that is not in that table reads as defaults and ignores writes;
    // with no valid mesh the material asset itself is read and written.
    public partial class Material
    {
        public ulong EntityID;
        public ulong MeshHandle;

        public Material(ulong entityID, ulong meshHandle, ulong handle) : base(handle)
        {
            EntityID = entityID;
            MeshHandle = meshHandle;
        }

        public unsafe Vector3 AlbedoColor
        {
            get { Vector3 color = default; InternalCalls.Material_GetAlbedoColor(EntityID, MeshHandle, Handle, &color); return color; }
            set => InternalCalls.Material_SetAlbedoColor(EntityID, MeshHandle, Handle, &value);
        }

        public unsafe float Metalness
        {
            get => InternalCalls.Material_GetMetalness(EntityID, MeshHandle, Handle);
            set => InternalCalls.Material_SetMetalness(EntityID, MeshHandle, Handle, value);
        }

        public unsafe float Roughness
        {
            get => InternalCalls.Material_GetRoughness(EntityID, MeshHandle, Handle);
            set => InternalCalls.Material_SetRoughness(EntityID, MeshHandle, Handle, value);
        }

        public unsafe float Emission
        {
            get => InternalCalls.Material_GetEmission(EntityID, MeshHandle, Handle);
            set => InternalCalls.Material_SetEmission(EntityID, MeshHandle, Handle, value);
        }

        // A uniform by its full name ("u_MaterialUniforms.Roughness"); an unknown name is ignored, and a
        // uniform larger than the value keeps its other bytes.
        public unsafe void Set(string uniform, float value)
        {
            NativeString name = NativeString.From(uniform);
            try { InternalCalls.Material_SetFloat(EntityID, MeshHandle, Handle, name, value); }
            finally { name.Free(); }
        }

        public unsafe void Set(string uniform, Vector3 value)
        {
            NativeString name = NativeString.From(uniform);
            try { InternalCalls.Material_SetVector3(EntityID, MeshHandle, Handle, name, &value); }
            finally { name.Free(); }
        }

        public unsafe void Set(string uniform, Vector4 value)
        {
            NativeString name = NativeString.From(uniform);
            try { InternalCalls.Material_SetVector4(EntityID, MeshHandle, Handle, name, &value); }
            finally { name.Free(); }
        }

        public unsafe void Set(string input, Texture2D texture)
        {
            NativeString name = NativeString.From(input);
            try { InternalCalls.Material_SetTexture(EntityID, MeshHandle, Handle, name, texture?.Handle ?? 0); }
            finally { name.Free(); }
        }
    }
}
