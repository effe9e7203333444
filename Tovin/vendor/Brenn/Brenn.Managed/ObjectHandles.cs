using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace Brenn.Managed;

// Every GC handle given to native code, with the load context of its object's type.
internal static class ObjectHandles
{
    private static readonly Dictionary<IntPtr, int> s_Handles = new();

    public static IntPtr Add(object target, int context, bool weak)
    {
        var handle = GCHandle.ToIntPtr(GCHandle.Alloc(target, weak ? GCHandleType.Weak : GCHandleType.Normal));
        lock (s_Handles)
            s_Handles[handle] = context;
        return handle;
    }

    public static bool TryGetContext(IntPtr handle, out int context)
    {
        lock (s_Handles)
            return s_Handles.TryGetValue(handle, out context);
    }

    public static object Target(IntPtr handle)
    {
        if (handle == IntPtr.Zero)
            return null;
        if (!TryGetContext(handle, out _))
            throw new ArgumentException($"Unknown object handle 0x{handle:x}");
        return GCHandle.FromIntPtr(handle).Target;
    }

    // False for a handle that was never issued or is already freed: it is left alone.
    public static bool Remove(IntPtr handle, out int context)
    {
        lock (s_Handles)
            if (!s_Handles.Remove(handle, out context))
                return false;
        GCHandle.FromIntPtr(handle).Free();
        return true;
    }

    public static int CountOf(int context)
    {
        int count = 0;
        lock (s_Handles)
            foreach (var owner in s_Handles.Values)
                if (owner == context)
                    count++;
        return count;
    }
}
