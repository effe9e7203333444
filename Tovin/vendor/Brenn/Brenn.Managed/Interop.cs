using System;
using System.Runtime.InteropServices;

namespace Brenn.Managed;

// UTF-16 text in task memory; the same 16 bytes as the native Brenn::String.
[StructLayout(LayoutKind.Sequential)]
public struct NativeString
{
    public IntPtr Text;
    public int Reserved;

    public override string ToString() => Text == IntPtr.Zero ? null : Marshal.PtrToStringUni(Text);

    public static NativeString FromString(string text) =>
        new NativeString { Text = text == null ? IntPtr.Zero : Marshal.StringToCoTaskMemUni(text) };

    public void Free()
    {
        if (Text != IntPtr.Zero)
            Marshal.FreeCoTaskMem(Text);
        Text = IntPtr.Zero;
    }
}

// A block of elements; the same 32 bytes as the native Brenn::InteropArray.
[StructLayout(LayoutKind.Explicit, Size = 32)]
public struct NativeArray
{
    [FieldOffset(0)] public IntPtr Elements;
    [FieldOffset(8)] public long Reserved;
    [FieldOffset(16)] public int Length;
    [FieldOffset(24)] public int Reserved2;
}

// One native function for a script-facing function-pointer field; the same 16 bytes as Brenn::InternalCall.
[StructLayout(LayoutKind.Sequential)]
public struct InternalCall
{
    public IntPtr Name;
    public IntPtr NativeFunctionPtr;
}

// Argument type codes of the invoke and create entry points; mirrors Brenn/TypeCode.h.
public enum TypeCode
{
    Auto = 0,
    SByte = 1,
    Byte = 2,
    Int16 = 3,
    UInt16 = 4,
    Int32 = 5,
    UInt32 = 6,
    Int64 = 7,
    UInt64 = 8,
    Single = 9,
    Double = 10,
    Bool = 11,
    String = 12,
    IntPtr = 13,
    GCHandle = 14,
}

[Flags]
public enum MessageLevel
{
    Trace = 1,
    Info = 2,
    Warn = 4,
    Error = 8,
}
