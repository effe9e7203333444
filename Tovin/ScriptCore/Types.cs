using System;
using System.Runtime.InteropServices;

namespace Tovin
{
    // Marks the types whose objects the editor assigns by an entity ID or an asset handle.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class EditorAssignableAttribute : Attribute { }

    // Shows a non-public field of a script in the editor and stores it with the scene.
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class ShowInEditorAttribute : Attribute { }

    [StructLayout(LayoutKind.Sequential)]
    public struct Vector2
    {
        public float X, Y;
        public Vector2(float x, float y) { X = x; Y = y; }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Vector3
    {
        public float X, Y, Z;
        public Vector3(float x, float y, float z) { X = x; Y = y; Z = z; }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Vector4
    {
        public float X, Y, Z, W;
        public Vector4(float x, float y, float z, float w) { X = x; Y = y; Z = z; W = w; }
    }

    // An asset that a script field names by its handle.
    public abstract class AssetReference
    {
        public ulong Handle;
        protected AssetReference(ulong handle) { Handle = handle; }
    }

    [EditorAssignable]
    public partial class Prefab : AssetReference
    {
        public Prefab(ulong handle) : base(handle) { }
    }

    [EditorAssignable]
    public partial class Mesh : AssetReference
    {
        public Mesh(ulong handle) : base(handle) { }
    }

    [EditorAssignable]
    public partial class StaticMesh : AssetReference
    {
        public StaticMesh(ulong handle) : base(handle) { }
    }

    [EditorAssignable]
    public partial class Material : AssetReference
    {
        public Material(ulong handle) : base(handle) { }
    }

    [EditorAssignable]
    public partial class Texture2D : AssetReference
    {
        public Texture2D(ulong handle) : base(handle) { }
    }

    [EditorAssignable]
    public partial class Scene : AssetReference
    {
        public Scene(ulong handle) : base(handle) { }
    }

    // The scene's clock; the engine ticks it once per frame before the scripts' updates.
    public static class Timer
    {
        public static float DeltaTime { get; private set; }
        public static float Elapsed { get; private set; }

        internal static void Internal_Tick(float ts)
        {
            DeltaTime = ts;
            Elapsed += ts;
        }
    }
}
