using System;
using System.Collections.Concurrent;
using System.Collections.Generic;
using System.Reflection;
using System.Reflection.Emit;
using System.Runtime.InteropServices;

namespace Brenn.Managed;

// One instance field as native code reads and writes it by name. A field of a plain value type (a number,
// bool, an enum of a number, a struct of numbers) is read by a small method made for it, straight into
// the destination; any other goes through reflection and ValueMarshal.
internal sealed unsafe class CachedField
{
    public readonly FieldInfo Info;
    private readonly Action<object, IntPtr> m_Read;

    public CachedField(FieldInfo info)
    {
        Info = info;
        m_Read = MakeReader(info);
    }

    public void Read(object target, IntPtr destination)
    {
        if (m_Read != null)
            m_Read(target, destination);
        else
            ValueMarshal.Write(destination, Info.FieldType, Info.GetValue(target));
    }

    public void Write(object target, IntPtr value) => Info.SetValue(target, ValueMarshal.Read(value, Info.FieldType));

    // The bytes are those ValueMarshal.Write gives: a number's own, a bool's 0/1 byte, an enum's underlying
    // number, a struct of numbers its fields' in order.
    private static Action<object, IntPtr> MakeReader(FieldInfo field)
    {
        Type owner = field.DeclaringType;
        Type type = field.FieldType;
        if (owner == null || owner.IsValueType || !IsPlain(type))
            return null;
        try
        {
            var method = new DynamicMethod("Read" + field.Name, null, new[] { typeof(object), typeof(IntPtr) },
                                           restrictedSkipVisibility: true);
            ILGenerator il = method.GetILGenerator();
            il.Emit(OpCodes.Ldarg_1);
            il.Emit(OpCodes.Ldarg_0);
            il.Emit(OpCodes.Castclass, owner);
            il.Emit(OpCodes.Ldfld, field);
            if (type == typeof(bool))
            {
                il.Emit(OpCodes.Ldc_I4_0);
                il.Emit(OpCodes.Cgt_Un);
                il.Emit(OpCodes.Stind_I1);
            }
            else
            {
                il.Emit(OpCodes.Stobj, type);
            }
            il.Emit(OpCodes.Ret);
            return method.CreateDelegate<Action<object, IntPtr>>();
        }
        catch (Exception)
        {
            return null; // read through reflection instead
        }
    }

    private static bool IsNumber(Type type) =>
        type == typeof(sbyte) || type == typeof(byte) || type == typeof(short) || type == typeof(ushort) ||
        type == typeof(int) || type == typeof(uint) || type == typeof(long) || type == typeof(ulong) ||
        type == typeof(float) || type == typeof(double) || type == typeof(IntPtr);

    private static bool IsPlain(Type type)
    {
        if (type == typeof(bool) || IsNumber(type))
            return true;
        if (type.IsEnum)
            return IsNumber(Enum.GetUnderlyingType(type));
        if (!type.IsValueType || type.IsPrimitive || type.IsGenericType || type.IsAutoLayout)
            return false;
        // Blittable: marshalled as the same bytes it holds.
        var fields = type.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic);
        if (fields.Length == 0)
            return false;
        foreach (var member in fields)
            if (!IsNumber(member.FieldType))
                return false;
        return true;
    }
}

// Instance fields by name up the class chain (the most derived declaration of a name wins), per type until
// its context unloads. Lookups take the native name as it is, without making a string of it, and need no lock.
internal static unsafe class FieldCache
{
    private const BindingFlags Declared = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic |
                                          BindingFlags.DeclaredOnly;

    private sealed class Table
    {
        public readonly Type Type;
        private readonly Dictionary<string, CachedField> m_Fields = new(StringComparer.Ordinal);
        private readonly Dictionary<string, CachedField>.AlternateLookup<ReadOnlySpan<char>> m_ByName;
        private volatile CachedField m_Last;

        public Table(Type type)
        {
            Type = type;
            for (var current = type; current != null; current = current.BaseType)
                foreach (var field in current.GetFields(Declared))
                    m_Fields.TryAdd(field.Name, new CachedField(field));
            m_ByName = m_Fields.GetAlternateLookup<ReadOnlySpan<char>>();
        }

        public CachedField Find(ReadOnlySpan<char> name)
        {
            CachedField last = m_Last;
            if (last != null && name.SequenceEqual(last.Info.Name))
                return last;
            if (!m_ByName.TryGetValue(name, out CachedField field))
                return null;
            m_Last = field;
            return field;
        }
    }

    private static readonly ConcurrentDictionary<Type, Table> s_Tables = new();
    private static volatile Table s_Last;

    public static CachedField Find(object target, NativeString name)
    {
        if (name.Text == IntPtr.Zero)
            throw new ArgumentNullException(nameof(name));
        Type type = target.GetType();
        Table table = s_Last;
        if (table == null || table.Type != type)
        {
            table = s_Tables.GetOrAdd(type, static type => new Table(type));
            s_Last = table;
        }
        var text = MemoryMarshal.CreateReadOnlySpanFromNullTerminated((char*)name.Text);
        return table.Find(text) ?? throw new MissingFieldException(type.FullName, text.ToString());
    }

    public static void DropContext(int context)
    {
        foreach (var type in s_Tables.Keys)
            if (Registry.ContextOf(type) == context)
                s_Tables.TryRemove(type, out _);
        Table last = s_Last;
        if (last != null && Registry.ContextOf(last.Type) == context)
            s_Last = null;
    }
}
