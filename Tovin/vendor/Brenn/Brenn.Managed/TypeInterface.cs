using System;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;

namespace Brenn.Managed;

public static unsafe class TypeInterface
{
    private const BindingFlags InstanceFields = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

    // The id of a type, issued on first use (also reached by reflection from script assemblies).
    public static int GetTypeId(Type type) => Registry.GetTypeId(type);

    // Two-phase listing: a null array asks for the count; otherwise at most *count ids are written.
    private static void WriteIds(int[] ids, int* array, int* count)
    {
        if (array == null)
        {
            *count = ids.Length;
            return;
        }
        int written = Math.Min(*count, ids.Length);
        for (int i = 0; i < written; i++)
            array[i] = ids[i];
        *count = written;
    }

    private static int Truth(bool value) => value ? 1 : 0;

    [UnmanagedCallersOnly]
    public static void GetAssemblyTypes(int contextId, int assemblyId, int* typeIds, int* count)
    {
        try
        {
            var assembly = AssemblyLoader.FindAssembly(contextId, assemblyId);
            Type[] types;
            try { types = assembly.GetTypes(); }
            catch (ReflectionTypeLoadException partial) { types = partial.Types.Where(t => t != null).ToArray(); }
            WriteIds(types.Select(Registry.GetTypeId).ToArray(), typeIds, count);
        }
        catch (Exception exception)
        {
            if (typeIds == null) *count = 0;
            ManagedHost.HandleException(exception);
        }
    }

    [UnmanagedCallersOnly]
    public static NativeString GetFullTypeName(int typeId)
    {
        try { return NativeString.FromString(Registry.GetType(typeId).FullName); }
        catch (Exception exception) { ManagedHost.HandleException(exception); return default; }
    }

    [UnmanagedCallersOnly]
    public static NativeString GetAssemblyQualifiedName(int typeId)
    {
        try { return NativeString.FromString(Registry.GetType(typeId).AssemblyQualifiedName); }
        catch (Exception exception) { ManagedHost.HandleException(exception); return default; }
    }

    [UnmanagedCallersOnly]
    public static void GetBaseType(int typeId, int* baseTypeId)
    {
        try { *baseTypeId = Registry.GetTypeId(Registry.GetType(typeId).BaseType); }
        catch (Exception exception) { *baseTypeId = -1; ManagedHost.HandleException(exception); }
    }

    [UnmanagedCallersOnly]
    public static int GetInterfaceTypeCount(int typeId)
    {
        try { return Registry.GetType(typeId).GetInterfaces().Length; }
        catch (Exception exception) { ManagedHost.HandleException(exception); return 0; }
    }

    [UnmanagedCallersOnly]
    public static void GetInterfaceTypes(int typeId, int* typeIds, int* count)
    {
        try { WriteIds(Registry.GetType(typeId).GetInterfaces().Select(Registry.GetTypeId).ToArray(), typeIds, count); }
        catch (Exception exception) { if (typeIds == null) *count = 0; ManagedHost.HandleException(exception); }
    }

    [UnmanagedCallersOnly]
    public static int GetTypeSize(int typeId)
    {
        try
        {
            var type = Registry.GetType(typeId);
            return type.IsValueType ? Marshal.SizeOf(type) : IntPtr.Size;
        }
        catch (Exception exception) { ManagedHost.HandleException(exception); return 0; }
    }

    [UnmanagedCallersOnly]
    public static int IsTypeSubclassOf(int typeId, int otherTypeId)
    {
        try { return Truth(Registry.GetType(typeId).IsSubclassOf(Registry.GetType(otherTypeId))); }
        catch (Exception exception) { ManagedHost.HandleException(exception); return 0; }
    }

    [UnmanagedCallersOnly]
    public static int IsTypeAssignableTo(int typeId, int otherTypeId)
    {
        try { return Truth(Registry.GetType(typeId).IsAssignableTo(Registry.GetType(otherTypeId))); }
        catch (Exception exception) { ManagedHost.HandleException(exception); return 0; }
    }

    [UnmanagedCallersOnly]
    public static int IsTypeAssignableFrom(int typeId, int otherTypeId)
    {
        try { return Truth(Registry.GetType(typeId).IsAssignableFrom(Registry.GetType(otherTypeId))); }
        catch (Exception exception) { ManagedHost.HandleException(exception); return 0; }
    }

    [UnmanagedCallersOnly]
    public static int IsTypeSZArray(int typeId)
    {
        try { return Truth(Registry.GetType(typeId).IsSZArray); }
        catch (Exception exception) { ManagedHost.HandleException(exception); return 0; }
    }

    [UnmanagedCallersOnly]
    public static void GetElementType(int typeId, int* elementTypeId)
    {
        try { *elementTypeId = Registry.GetTypeId(Registry.GetType(typeId).GetElementType()); }
        catch (Exception exception) { *elementTypeId = -1; ManagedHost.HandleException(exception); }
    }

    // Methods and properties are not reflected into ids; the listings are empty.
    [UnmanagedCallersOnly]
    public static void GetTypeMethods(int typeId, int* methodIds, int* count) => *count = 0;

    [UnmanagedCallersOnly]
    public static void GetTypeProperties(int typeId, int* propertyIds, int* count) => *count = 0;

    [UnmanagedCallersOnly]
    public static void GetTypeFields(int typeId, int* fieldIds, int* count)
    {
        try { WriteIds(Registry.GetType(typeId).GetFields(InstanceFields).Select(Registry.GetFieldId).ToArray(), fieldIds, count); }
        catch (Exception exception) { if (fieldIds == null) *count = 0; ManagedHost.HandleException(exception); }
    }

    [UnmanagedCallersOnly]
    public static int HasTypeAttribute(int typeId, int attributeTypeId)
    {
        try { return Truth(Registry.GetType(typeId).IsDefined(Registry.GetType(attributeTypeId), inherit: true)); }
        catch (Exception exception) { ManagedHost.HandleException(exception); return 0; }
    }

    [UnmanagedCallersOnly]
    public static void GetTypeAttributes(int typeId, int* attributeIds, int* count)
    {
        try
        {
            var type = Registry.GetType(typeId);
            int context = Registry.ContextOf(type);
            WriteIds(type.GetCustomAttributes(false).Select(a => Registry.AddAttribute(a, context)).ToArray(), attributeIds, count);
        }
        catch (Exception exception) { if (attributeIds == null) *count = 0; ManagedHost.HandleException(exception); }
    }

    // Managed types are not classified into script field kinds here; the engine does that.
    [UnmanagedCallersOnly]
    public static int GetTypeManagedType(int typeId) => 0;

    [UnmanagedCallersOnly]
    public static NativeString GetMethodInfoName(int methodId) => default;

    [UnmanagedCallersOnly]
    public static void GetMethodInfoReturnType(int methodId, int* typeId) => *typeId = -1;

    [UnmanagedCallersOnly]
    public static void GetMethodInfoParameterTypes(int methodId, int* typeIds, int* count) => *count = 0;

    [UnmanagedCallersOnly]
    public static int GetMethodInfoAccessibility(int methodId) => 0;

    [UnmanagedCallersOnly]
    public static void GetMethodInfoAttributes(int methodId, int* attributeIds, int* count) => *count = 0;

    [UnmanagedCallersOnly]
    public static NativeString GetFieldInfoName(int fieldId)
    {
        try { return NativeString.FromString(Registry.GetField(fieldId).Name); }
        catch (Exception exception) { ManagedHost.HandleException(exception); return default; }
    }

    [UnmanagedCallersOnly]
    public static void GetFieldInfoType(int fieldId, int* typeId)
    {
        try { *typeId = Registry.GetTypeId(Registry.GetField(fieldId).FieldType); }
        catch (Exception exception) { *typeId = -1; ManagedHost.HandleException(exception); }
    }

    [UnmanagedCallersOnly]
    public static int GetFieldInfoAccessibility(int fieldId)
    {
        try
        {
            var field = Registry.GetField(fieldId);
            if (field.IsPublic) return 0;
            if (field.IsPrivate) return 1;
            if (field.IsFamily) return 2;
            if (field.IsAssembly) return 3;
            if (field.IsFamilyOrAssembly) return 4;
            if (field.IsFamilyAndAssembly) return 5;
            return 1;
        }
        catch (Exception exception) { ManagedHost.HandleException(exception); return 0; }
    }

    [UnmanagedCallersOnly]
    public static void GetFieldInfoAttributes(int fieldId, int* attributeIds, int* count)
    {
        try
        {
            var field = Registry.GetField(fieldId);
            int context = Registry.ContextOf(field.DeclaringType);
            WriteIds(field.GetCustomAttributes(false).Select(a => Registry.AddAttribute(a, context)).ToArray(), attributeIds, count);
        }
        catch (Exception exception) { if (attributeIds == null) *count = 0; ManagedHost.HandleException(exception); }
    }

    [UnmanagedCallersOnly]
    public static NativeString GetPropertyInfoName(int propertyId) => default;

    [UnmanagedCallersOnly]
    public static void GetPropertyInfoType(int propertyId, int* typeId) => *typeId = -1;

    [UnmanagedCallersOnly]
    public static void GetPropertyInfoAttributes(int propertyId, int* attributeIds, int* count) => *count = 0;

    [UnmanagedCallersOnly]
    public static void GetAttributeFieldValue(int attributeId, NativeString fieldName, void* destination)
    {
        try
        {
            var attribute = Registry.GetAttribute(attributeId);
            var field = attribute.GetType().GetField(fieldName.ToString(), InstanceFields)
                        ?? throw new MissingFieldException(attribute.GetType().FullName, fieldName.ToString());
            ValueMarshal.Write((IntPtr)destination, field.FieldType, field.GetValue(attribute));
        }
        catch (Exception exception) { ManagedHost.HandleException(exception); }
    }

    [UnmanagedCallersOnly]
    public static void GetAttributeType(int attributeId, int* typeId)
    {
        try { *typeId = Registry.GetTypeId(Registry.GetAttribute(attributeId).GetType()); }
        catch (Exception exception) { *typeId = -1; ManagedHost.HandleException(exception); }
    }
}
