using System;
using System.Reflection;
using System.Runtime.InteropServices;

namespace Brenn.Managed.Interop;

public static unsafe class InternalCallsManager
{
    // Each key is "Class+Field, Assembly": the static function-pointer field of that class, in that assembly
    // of the context, gets the native function. A key that names nothing is reported; the rest are bound.
    [UnmanagedCallersOnly]
    public static void SetInternalCalls(int contextId, InternalCall* entries, long count)
    {
        try
        {
            BrennLoadContext context;
            lock (Registry.Lock)
                Registry.Contexts.TryGetValue(contextId, out context);
            if (context == null)
                throw new ArgumentException($"Unknown load context {contextId}");
            for (long i = 0; i < count; i++)
            {
                string key = Marshal.PtrToStringUni(entries[i].Name) ?? "";
                if (!Bind(context, key, entries[i].NativeFunctionPtr))
                    ManagedHost.LogMessage($"Internal call {key} names no field to bind", MessageLevel.Warn);
            }
        }
        catch (Exception exception) { ManagedHost.HandleException(exception); }
    }

    private static bool Bind(BrennLoadContext context, string key, IntPtr function)
    {
        int plus = key.IndexOf('+');
        int comma = key.IndexOf(", ", plus + 1, StringComparison.Ordinal);
        if (plus <= 0 || comma < 0)
            return false;
        string className = key[..plus];
        string fieldName = key[(plus + 1)..comma];
        string assemblyName = key[(comma + 2)..];

        Assembly assembly = null;
        lock (Registry.Lock)
            foreach (var candidate in context.LoadedAssemblies.Values)
                if (candidate.GetName().Name == assemblyName)
                    assembly = candidate;
        var field = assembly?.GetType(className)?.GetField(fieldName, BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic);
        if (field == null)
            return false;
        field.SetValue(null, (nint)function);
        return true;
    }
}
