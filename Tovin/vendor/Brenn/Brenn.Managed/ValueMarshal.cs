using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace Brenn.Managed;

// How values cross as fields, properties and results. Get writes / Set reads:
//   scalars and other plain structs: their native bytes, both ways;
//   bool: 1 byte / an int32;
//   string: a new NativeString that native code frees / a NativeString freed here;
//   one-dimensional arrays: a NativeArray in global memory that native code frees / a copy of one;
//     bool elements travel as 4-byte 0/1, strings as NativeStrings, classes as their ids (Get) / as GC
//     handles, zero for null (Set);
//   other classes: the base-most public UInt64 instance field (an entity's ID), 0 for null / a pointer to a GC handle.
internal static unsafe class ValueMarshal
{
    public static void Write(IntPtr destination, Type type, object value)
    {
        if (type == typeof(bool)) { *(byte*)destination = (byte)((bool)value ? 1 : 0); return; }
        if (type == typeof(string)) { *(NativeString*)destination = NativeString.FromString((string)value); return; }
        if (type.IsSZArray) { *(NativeArray*)destination = ToNativeArray(type.GetElementType(), (Array)value); return; }
        if (type.IsValueType) { WriteStruct(destination, type, value); return; }
        *(ulong*)destination = ReadId(value);
    }

    public static object Read(IntPtr source, Type type)
    {
        if (type == typeof(bool)) return *(int*)source != 0;
        if (type == typeof(string))
        {
            var text = *(NativeString*)source;
            string result = text.ToString();
            text.Free();
            ((NativeString*)source)->Text = IntPtr.Zero;
            return result;
        }
        if (type.IsSZArray) return FromNativeArray(type.GetElementType(), *(NativeArray*)source);
        if (type.IsValueType) return Marshal.PtrToStructure(source, type);
        return ObjectHandles.Target(*(IntPtr*)source);
    }

    // Bytes of one array element on the native side.
    private static int ElementSize(Type element)
    {
        if (element == typeof(bool)) return 4;
        if (element == typeof(string)) return sizeof(NativeString);
        if (element.IsValueType) return Marshal.SizeOf(element);
        return sizeof(ulong);
    }

    private static NativeArray ToNativeArray(Type element, Array array)
    {
        var result = new NativeArray();
        if (array == null || array.Length == 0)
            return result;
        int size = ElementSize(element);
        result.Elements = Marshal.AllocHGlobal(size * array.Length);
        new Span<byte>((void*)result.Elements, size * array.Length).Clear();
        result.Length = array.Length;
        for (int i = 0; i < array.Length; i++)
        {
            IntPtr slot = result.Elements + i * size;
            if (element == typeof(bool)) *(int*)slot = (bool)array.GetValue(i) ? 1 : 0;
            else Write(slot, element, array.GetValue(i));
        }
        return result;
    }

    private static Array FromNativeArray(Type element, NativeArray native)
    {
        int length = native.Elements == IntPtr.Zero ? 0 : Math.Max(native.Length, 0);
        var array = Array.CreateInstance(element, length);
        int size = ElementSize(element);
        for (int i = 0; i < length; i++)
        {
            IntPtr slot = native.Elements + i * size;
            if (element == typeof(string)) array.SetValue(((NativeString*)slot)->ToString(), i);
            else if (element.IsValueType || element == typeof(bool)) array.SetValue(Read(slot, element), i);
            else array.SetValue(ObjectHandles.Target(*(IntPtr*)slot), i); // a handle, or null
        }
        return array;
    }

    private static void WriteStruct(IntPtr destination, Type type, object value)
    {
        if (type.IsEnum)
            type = Enum.GetUnderlyingType(type);
        switch (System.Type.GetTypeCode(type))
        {
            case System.TypeCode.SByte: *(sbyte*)destination = Convert.ToSByte(value); return;
            case System.TypeCode.Byte: *(byte*)destination = Convert.ToByte(value); return;
            case System.TypeCode.Int16: *(short*)destination = Convert.ToInt16(value); return;
            case System.TypeCode.UInt16: *(ushort*)destination = Convert.ToUInt16(value); return;
            case System.TypeCode.Int32: *(int*)destination = Convert.ToInt32(value); return;
            case System.TypeCode.UInt32: *(uint*)destination = Convert.ToUInt32(value); return;
            case System.TypeCode.Int64: *(long*)destination = Convert.ToInt64(value); return;
            case System.TypeCode.UInt64: *(ulong*)destination = Convert.ToUInt64(value); return;
            case System.TypeCode.Single: *(float*)destination = Convert.ToSingle(value); return;
            case System.TypeCode.Double: *(double*)destination = Convert.ToDouble(value); return;
        }
        if (type == typeof(IntPtr)) { *(IntPtr*)destination = (IntPtr)value; return; }
        Marshal.StructureToPtr(value, destination, false);
    }

    // The base-most public UInt64 instance field: Entity.ID, an asset's Handle.
    private static ulong ReadId(object value)
    {
        if (value == null)
            return 0;
        FieldInfo idField = null;
        for (var type = value.GetType(); type != null; type = type.BaseType)
            foreach (var field in type.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.DeclaredOnly))
                if (field.FieldType == typeof(ulong))
                {
                    idField = field;
                    break;
                }
        return idField == null ? 0 : (ulong)idField.GetValue(value);
    }

    // One argument of an invoke or create, by its type code (0: by the declared type).
    public static object ReadArgument(IntPtr argument, TypeCode code, Type declared)
    {
        switch (code)
        {
            case TypeCode.SByte: return *(sbyte*)argument;
            case TypeCode.Byte: return *(byte*)argument;
            case TypeCode.Int16: return *(short*)argument;
            case TypeCode.UInt16: return *(ushort*)argument;
            case TypeCode.Int32: return *(int*)argument;
            case TypeCode.UInt32: return *(uint*)argument;
            case TypeCode.Int64: return *(long*)argument;
            case TypeCode.UInt64: return *(ulong*)argument;
            case TypeCode.Single: return *(float*)argument;
            case TypeCode.Double: return *(double*)argument;
            case TypeCode.Bool: return *(int*)argument != 0;
            case TypeCode.String: return ((NativeString*)argument)->ToString();
            case TypeCode.IntPtr: return *(IntPtr*)argument;
            case TypeCode.GCHandle: return ObjectHandles.Target(*(IntPtr*)argument);
        }
        if (declared.IsPointer || declared == typeof(IntPtr))
            return declared.IsPointer ? Pointer.Box((void*)argument, declared) : argument;
        if (declared.IsValueType)
            return Marshal.PtrToStructure(argument, declared);
        return ObjectHandles.Target(*(IntPtr*)argument);
    }

    // The parameter type a non-zero code stands for (null: any).
    public static bool Fits(TypeCode code, Type parameter)
    {
        return code switch
        {
            TypeCode.Auto => true,
            TypeCode.SByte => parameter == typeof(sbyte),
            TypeCode.Byte => parameter == typeof(byte),
            TypeCode.Int16 => parameter == typeof(short),
            TypeCode.UInt16 => parameter == typeof(ushort),
            TypeCode.Int32 => parameter == typeof(int),
            TypeCode.UInt32 => parameter == typeof(uint),
            TypeCode.Int64 => parameter == typeof(long),
            TypeCode.UInt64 => parameter == typeof(ulong),
            TypeCode.Single => parameter == typeof(float),
            TypeCode.Double => parameter == typeof(double),
            TypeCode.Bool => parameter == typeof(bool),
            TypeCode.String => parameter == typeof(string),
            TypeCode.IntPtr => parameter == typeof(IntPtr) || parameter.IsPointer,
            TypeCode.GCHandle => !parameter.IsValueType,
            _ => false,
        };
    }

    public static bool Fits(ParameterInfo[] parameters, int* codes, int count)
    {
        if (parameters.Length != count)
            return false;
        for (int i = 0; i < count; i++)
            if (!Fits((TypeCode)codes[i], parameters[i].ParameterType))
                return false;
        return true;
    }

    public static object[] ReadArguments(ParameterInfo[] parameters, IntPtr* arguments, int* codes, int count)
    {
        var values = new object[count];
        for (int i = 0; i < count; i++)
            values[i] = ReadArgument(arguments[i], (TypeCode)codes[i], parameters[i].ParameterType);
        return values;
    }
}
