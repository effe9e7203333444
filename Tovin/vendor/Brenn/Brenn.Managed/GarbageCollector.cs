using System;
using System.Runtime.InteropServices;

namespace Brenn.Managed;

public static class GarbageCollector
{
    [UnmanagedCallersOnly]
    public static void CollectGarbage()
    {
        try { GC.Collect(); }
        catch (Exception exception) { ManagedHost.HandleException(exception); }
    }

    [UnmanagedCallersOnly]
    public static void WaitForPendingFinalizers()
    {
        try { GC.WaitForPendingFinalizers(); }
        catch (Exception exception) { ManagedHost.HandleException(exception); }
    }
}
