using System;
using System.Collections.Concurrent;
using System.Runtime.InteropServices;

namespace Brenn.Managed;

// Every GC handle given to native code, with the load context of its object's type. Looked up without a
// lock: every field read and method call from native code checks its handle here.
internal static class ObjectHandles
{
    private static readonly ConcurrentDictionary<IntPtr, int> s_Handles = new();

    public static IntPtr Add(object target, int context, bool weak)
    {
        var handle = GCHandle.ToIntPtr(GCHandle.Alloc(target, weak ? GCHandleType.Weak : GCHandleType.Normal));
        s_Handles[handle] = context;
        return handle;
    }

    public static bool TryGetContext(IntPtr handle, out int context) => s_Handles.TryGetValue(handle, out context);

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
        if (!s_Handles.TryRemove(handle, out context))
            return false;
        GCHandle.FromIntPtr(handle).Free();
        return true;
    }

    public static int CountOf(int context)
    {
        int count = 0;
        foreach (var entry in s_Handles)
            if (entry.Value == context)
                count++;
        return count;
    }
}
