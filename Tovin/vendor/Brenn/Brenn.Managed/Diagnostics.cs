using System;
using System.Runtime.InteropServices;

namespace Brenn.Managed;

// For tests: whether an unloaded context is still alive, and how many handles a context's objects hold.
public static class Diagnostics
{
    [UnmanagedCallersOnly]
    public static int IsContextAlive(int contextId)
    {
        lock (Registry.Lock)
        {
            if (Registry.Contexts.ContainsKey(contextId))
                return 1;
            return Registry.UnloadedContexts.TryGetValue(contextId, out var weak) && weak.IsAlive ? 1 : 0;
        }
    }

    [UnmanagedCallersOnly]
    public static int LiveHandleCount(int contextId) => ObjectHandles.CountOf(contextId);
}
