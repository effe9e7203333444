using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace Brenn.Managed;

public static unsafe class ManagedObject
{
    private const BindingFlags Members = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

    // The constructor matching count and codes; with none, the parameterless one runs and then the
    // nearest fitting base constructor on the same object, so a script class without constructors
    // still gets its base's ID.
    [UnmanagedCallersOnly]
    public static IntPtr CreateObject(int typeId, int weakReference, IntPtr* arguments, int* codes, int count)
    {
        try
        {
            var type = Registry.GetType(typeId);
            object instance = Construct(type, arguments, codes, count);
            return ObjectHandles.Add(instance, Registry.ContextOf(type), weakReference != 0);
        }
        catch (Exception exception)
        {
            ManagedHost.HandleException(exception);
            return IntPtr.Zero;
        }
    }

    private static object Construct(Type type, IntPtr* arguments, int* codes, int count)
    {
        foreach (var constructor in type.GetConstructors(Members))
        {
            var parameters = constructor.GetParameters();
            if (ValueMarshal.Fits(parameters, codes, count))
                return constructor.Invoke(ValueMarshal.ReadArguments(parameters, arguments, codes, count));
        }

        object instance = Activator.CreateInstance(type, nonPublic: true);
        if (count == 0)
            return instance;
        for (var baseType = type.BaseType; baseType != null; baseType = baseType.BaseType)
        {
            foreach (var constructor in baseType.GetConstructors(Members))
            {
                var parameters = constructor.GetParameters();
                if (!ValueMarshal.Fits(parameters, codes, count))
                    continue;
                constructor.Invoke(instance, ValueMarshal.ReadArguments(parameters, arguments, codes, count));
                return instance;
            }
        }
        throw new MissingMethodException($"No constructor of {type.FullName} takes these {count} arguments");
    }

    [UnmanagedCallersOnly]
    public static IntPtr CopyObject(IntPtr handle)
    {
        try
        {
            if (!ObjectHandles.TryGetContext(handle, out int context))
                throw new ArgumentException($"Unknown object handle 0x{handle:x}");
            return ObjectHandles.Add(GCHandle.FromIntPtr(handle).Target, context, weak: false);
        }
        catch (Exception exception)
        {
            ManagedHost.HandleException(exception);
            return IntPtr.Zero;
        }
    }

    [UnmanagedCallersOnly]
    public static void DestroyObject(IntPtr handle)
    {
        try
        {
            if (!ObjectHandles.Remove(handle, out int context))
            {
                ManagedHost.LogMessage($"DestroyObject: unknown object handle 0x{handle:x}, not freed", MessageLevel.Error);
                return;
            }
            // The last object of an unloaded context: what was looked up through it since the unload goes too,
            // so the context can be collected.
            if (context != 0 && !Registry.IsContextLoaded(context) && ObjectHandles.CountOf(context) == 0)
                Registry.DropContext(context);
        }
        catch (Exception exception)
        {
            ManagedHost.HandleException(exception);
        }
    }

    [UnmanagedCallersOnly]
    public static void GetObjectTypeId(IntPtr handle, int* typeId)
    {
        try
        {
            var target = ObjectHandles.Target(handle);
            *typeId = target == null ? -1 : Registry.GetTypeId(target.GetType());
        }
        catch (Exception exception)
        {
            *typeId = -1;
            ManagedHost.HandleException(exception);
        }
    }

    private static object Invoke(MemberCache.Method method, object target, IntPtr* arguments, int* codes, int count) =>
        method.Info.Invoke(target, ValueMarshal.ReadArguments(method.Parameters, arguments, codes, count));

    private static object Target(IntPtr handle) =>
        ObjectHandles.Target(handle) ?? throw new NullReferenceException($"Object handle 0x{handle:x} holds no object");

    private static void WriteResult(MethodInfo method, object result, IntPtr destination)
    {
        if (destination != IntPtr.Zero && method.ReturnType != typeof(void))
            ValueMarshal.Write(destination, method.ReturnType, result);
    }

    [UnmanagedCallersOnly]
    public static void InvokeMethod(IntPtr handle, NativeString name, IntPtr* arguments, int* codes, int count)
    {
        try
        {
            var target = Target(handle);
            Invoke(MemberCache.FindMethod(target.GetType(), name.ToString(), count), target, arguments, codes, count);
        }
        catch (Exception exception) { ManagedHost.HandleException(exception); }
    }

    [UnmanagedCallersOnly]
    public static void InvokeMethodRet(IntPtr handle, NativeString name, IntPtr* arguments, int* codes, int count,
                                       IntPtr result)
    {
        try
        {
            var target = Target(handle);
            var method = MemberCache.FindMethod(target.GetType(), name.ToString(), count);
            WriteResult(method.Info, Invoke(method, target, arguments, codes, count), result);
        }
        catch (Exception exception) { ManagedHost.HandleException(exception); }
    }

    [UnmanagedCallersOnly]
    public static void InvokeStaticMethod(int typeId, NativeString name, IntPtr* arguments, int* codes, int count)
    {
        try { Invoke(MemberCache.FindMethod(Registry.GetType(typeId), name.ToString(), count), null, arguments, codes, count); }
        catch (Exception exception) { ManagedHost.HandleException(exception); }
    }

    [UnmanagedCallersOnly]
    public static void InvokeStaticMethodRet(int typeId, NativeString name, IntPtr* arguments, int* codes, int count,
                                             IntPtr result)
    {
        try
        {
            var method = MemberCache.FindMethod(Registry.GetType(typeId), name.ToString(), count);
            WriteResult(method.Info, Invoke(method, null, arguments, codes, count), result);
        }
        catch (Exception exception) { ManagedHost.HandleException(exception); }
    }

    private static PropertyInfo FindProperty(object target, string name) =>
        target.GetType().GetProperty(name, Members) ?? throw new MissingMemberException(target.GetType().FullName, name);

    [UnmanagedCallersOnly]
    public static void SetFieldValue(IntPtr handle, NativeString name, IntPtr value)
    {
        try
        {
            var target = Target(handle);
            FieldCache.Find(target, name).Write(target, value);
        }
        catch (Exception exception) { ManagedHost.HandleException(exception); }
    }

    [UnmanagedCallersOnly]
    public static void GetFieldValue(IntPtr handle, NativeString name, IntPtr destination)
    {
        try
        {
            var target = Target(handle);
            FieldCache.Find(target, name).Read(target, destination);
        }
        catch (Exception exception) { ManagedHost.HandleException(exception); }
    }

    [UnmanagedCallersOnly]
    public static void SetPropertyValue(IntPtr handle, NativeString name, IntPtr value)
    {
        try
        {
            var target = Target(handle);
            var property = FindProperty(target, name.ToString());
            property.SetValue(target, ValueMarshal.Read(value, property.PropertyType));
        }
        catch (Exception exception) { ManagedHost.HandleException(exception); }
    }

    [UnmanagedCallersOnly]
    public static void GetPropertyValue(IntPtr handle, NativeString name, IntPtr destination)
    {
        try
        {
            var target = Target(handle);
            var property = FindProperty(target, name.ToString());
            ValueMarshal.Write(destination, property.PropertyType, property.GetValue(target));
        }
        catch (Exception exception) { ManagedHost.HandleException(exception); }
    }
}
