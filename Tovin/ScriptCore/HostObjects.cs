using System;
using System.Reflection;
using System.Runtime.InteropServices;

namespace Tovin
{
    // The host's book of object handles (Brenn.Managed, found by reflection once): a handle the engine reads
    // an object through must be in it, and a handle the engine made for the script goes back through it.
    internal static unsafe class HostObjects
    {
        private static readonly Func<object, int, bool, IntPtr> s_Add;
        private static readonly Func<Type, int> s_ContextOf;
        private static readonly delegate* unmanaged<IntPtr, void> s_Destroy;

        static HostObjects()
        {
            foreach (Assembly assembly in AppDomain.CurrentDomain.GetAssemblies())
            {
                if (assembly.GetName().Name != "Brenn.Managed")
                    continue;
                const BindingFlags Static = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static;
                s_Add = assembly.GetType("Brenn.Managed.ObjectHandles")?.GetMethod("Add", Static)
                    ?.CreateDelegate<Func<object, int, bool, IntPtr>>();
                s_ContextOf = assembly.GetType("Brenn.Managed.Registry")?.GetMethod("ContextOf", Static)
                    ?.CreateDelegate<Func<Type, int>>();
                MethodInfo destroy = assembly.GetType("Brenn.Managed.ManagedObject")?.GetMethod("DestroyObject", Static);
                if (destroy != null)
                    s_Destroy = (delegate* unmanaged<IntPtr, void>)destroy.MethodHandle.GetFunctionPointer();
                break;
            }
        }

        // A handle the engine may read target through during one call; Release it after the call.
        internal static NativeObject Lend(object target)
        {
            if (target == null)
                return default;
            if (s_Add == null || s_ContextOf == null)
                return new NativeObject { Handle = GCHandle.ToIntPtr(GCHandle.Alloc(target)) };
            return new NativeObject { Handle = s_Add(target, s_ContextOf(target.GetType()), false) };
        }

        internal static void Release(IntPtr handle)
        {
            if (handle == IntPtr.Zero)
                return;
            if (s_Destroy != null)
                s_Destroy(handle);
            else
                GCHandle.FromIntPtr(handle).Free();
        }

        // The object behind a handle the engine made for the script; the handle is given back.
        internal static T Take<T>(ref NativeObject record) where T : class
        {
            if (record.Handle == IntPtr.Zero)
                return null;
            T target = GCHandle.FromIntPtr(record.Handle).Target as T;
            Release(record.Handle);
            record = default;
            return target;
        }
    }
}
