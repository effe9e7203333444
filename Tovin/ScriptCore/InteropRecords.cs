using System;
using System.Runtime.InteropServices;

namespace Tovin
{
    // The records the internal calls exchange with the engine, in the engine's layouts.

    // x, y, z, w; the identity is (0, 0, 0, 1).
    [StructLayout(LayoutKind.Sequential)]
    public struct Quaternion
    {
        public float X, Y, Z, W;
        public Quaternion(float x, float y, float z, float w) { X = x; Y = y; Z = z; W = w; }
        public static Quaternion Identity => new Quaternion(0, 0, 0, 1);
    }

    // Sixteen floats, column after column.
    [StructLayout(LayoutKind.Sequential)]
    public unsafe partial struct Matrix4
    {
        public fixed float Elements[16];
    }

    // Translation, rotation as Euler angles in radians, scale (36 bytes).
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Transform
    {
        public Vector3 Translation;
        public Vector3 Rotation;
        public Vector3 Scale;
    }

    // Elements in native memory and their count (32 bytes); a result's elements are the script's to free.
    [StructLayout(LayoutKind.Sequential, Size = 32)]
    public struct NativeArray
    {
        public IntPtr Elements;
        public long Reserved;
        public int Length;
        private int m_Padding;
        public int Reserved2;

        // A result's elements, which the script owns: copied out, then freed.
        public unsafe T[] Take<T>() where T : unmanaged
        {
            var elements = new T[Length > 0 ? Length : 0];
            if (Elements != IntPtr.Zero)
            {
                new ReadOnlySpan<T>((void*)Elements, elements.Length).CopyTo(elements);
                Marshal.FreeHGlobal(Elements);
            }
            Elements = IntPtr.Zero;
            Length = 0;
            return elements;
        }

        public byte[] TakeBytes() => Take<byte>();
    }

    // A managed object's GC handle and its type, as the engine hands it over; the null object is all zero.
    [StructLayout(LayoutKind.Sequential, Size = 16)]
    public struct NativeObject
    {
        public IntPtr Handle;
        public IntPtr Type;
    }

    // A collider's surface (8 bytes).
    [StructLayout(LayoutKind.Sequential)]
    public struct ColliderMaterial
    {
        public float Friction;
        public float Restitution;
        public ColliderMaterial(float friction, float restitution) { Friction = friction; Restitution = restitution; }
    }

    // The query records as the engine reads and writes them; Physics fills them from its own types.
    [StructLayout(LayoutKind.Explicit, Size = 96)]
    internal struct ScriptRayQuery
    {
        [FieldOffset(0)] public Vector3 Origin;
        [FieldOffset(12)] public Vector3 Direction;
        [FieldOffset(24)] public float MaxDistance;
        [FieldOffset(32)] public NativeArray RequiredComponents;
        [FieldOffset(64)] public NativeArray ExcludedEntities;
    }

    [StructLayout(LayoutKind.Explicit, Size = 112)]
    internal struct ScriptShapeQuery
    {
        [FieldOffset(0)] public Vector3 Origin;
        [FieldOffset(12)] public Vector3 Direction;
        [FieldOffset(24)] public float MaxDistance;
        [FieldOffset(32)] public NativeObject Shape;
        [FieldOffset(48)] public NativeArray RequiredComponents;
        [FieldOffset(80)] public NativeArray ExcludedEntities;
    }

    [StructLayout(LayoutKind.Explicit, Size = 56)]
    internal struct ScriptQueryHit
    {
        [FieldOffset(0)] public ulong HitEntity;
        [FieldOffset(8)] public Vector3 Position;
        [FieldOffset(20)] public Vector3 Normal;
        [FieldOffset(32)] public float Distance;
        [FieldOffset(40)] public NativeObject HitCollider;
    }

    [StructLayout(LayoutKind.Explicit, Size = 20)]
    internal struct ScriptRaycast2DQuery
    {
        [FieldOffset(0)] public Vector2 Origin;
        [FieldOffset(8)] public Vector2 Direction;
        [FieldOffset(16)] public float MaxDistance;
    }

    // One fixture a 2D ray cast crossed (32 bytes, as the engine writes it).
    [StructLayout(LayoutKind.Explicit, Size = 32)]
    public struct RaycastHit2D
    {
        [FieldOffset(0)] public ulong EntityID;
        [FieldOffset(8)] public Vector2 Point;
        [FieldOffset(16)] public Vector2 Normal;
        [FieldOffset(24)] public float Distance;
    }
}
