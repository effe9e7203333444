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
}
