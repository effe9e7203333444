using System;
using System.IO;
using System.Reflection;
using System.Runtime.InteropServices;

namespace Brenn.Managed;

public enum AssemblyLoadStatus
{
    Success = 0,
    FileNotFound = 1,
    FileLoadFailure = 2, // not an assembly
    InvalidFilePath = 3, // the load failed otherwise
    UnknownContext = 4,
    UnknownError = 5,
}

public static unsafe class AssemblyLoader
{
    private static AssemblyLoadStatus s_LastLoadStatus = AssemblyLoadStatus.Success;

    [UnmanagedCallersOnly]
    public static int CreateAssemblyLoadContext(NativeString name, NativeString directory)
    {
        try
        {
            int id = Registry.NextContextId();
            var context = new BrennLoadContext(id, name.ToString(), directory.ToString());
            lock (Registry.Lock)
                Registry.Contexts[id] = context;
            return id;
        }
        catch (Exception exception)
        {
            ManagedHost.HandleException(exception);
            return -1;
        }
    }

    [UnmanagedCallersOnly]
    public static void UnloadAssemblyLoadContext(int contextId)
    {
        try
        {
            BrennLoadContext context;
            lock (Registry.Lock)
            {
                if (!Registry.Contexts.Remove(contextId, out context))
                {
                    ManagedHost.LogMessage($"Cannot unload unknown load context {contextId}", MessageLevel.Error);
                    return;
                }
                Registry.UnloadedContexts[contextId] = new WeakReference(context);
            }
            Registry.DropContext(contextId);
            int live = ObjectHandles.CountOf(contextId);
            if (live > 0)
                ManagedHost.LogMessage($"Context {context.Name} unloaded with {live} live objects", MessageLevel.Warn);
            // The runtime holds an unloading context strongly until its assemblies are unreachable, so the
            // context itself must let go of them.
            lock (Registry.Lock)
                context.LoadedAssemblies.Clear();
            context.Unload();
        }
        catch (Exception exception)
        {
            ManagedHost.HandleException(exception);
        }
    }

    [UnmanagedCallersOnly]
    public static int LoadAssembly(int contextId, NativeString filePath)
    {
        return Load(contextId, context => context.LoadFromAssemblyPath(Path.GetFullPath(filePath.ToString())));
    }

    [UnmanagedCallersOnly]
    public static int LoadAssemblyFromMemory(int contextId, byte* data, long size)
    {
        return Load(contextId, context =>
        {
            // The caller may release its bytes when this returns.
            var bytes = new byte[size];
            new ReadOnlySpan<byte>(data, checked((int)size)).CopyTo(bytes);
            using var stream = new MemoryStream(bytes, writable: false);
            return context.LoadFromStream(stream);
        });
    }

    private static int Load(int contextId, Func<BrennLoadContext, Assembly> load)
    {
        try
        {
            BrennLoadContext context;
            lock (Registry.Lock)
                Registry.Contexts.TryGetValue(contextId, out context);
            if (context == null)
            {
                s_LastLoadStatus = AssemblyLoadStatus.UnknownContext;
                return -1;
            }
            var assembly = load(context);
            int id = Registry.NextAssemblyId();
            lock (Registry.Lock)
                context.LoadedAssemblies[id] = assembly;
            s_LastLoadStatus = AssemblyLoadStatus.Success;
            return id;
        }
        catch (Exception exception)
        {
            s_LastLoadStatus = exception switch
            {
                FileNotFoundException or DirectoryNotFoundException => AssemblyLoadStatus.FileNotFound,
                BadImageFormatException => AssemblyLoadStatus.FileLoadFailure,
                FileLoadException => AssemblyLoadStatus.InvalidFilePath,
                _ => AssemblyLoadStatus.UnknownError,
            };
            return -1;
        }
    }

    [UnmanagedCallersOnly]
    public static int GetLastLoadStatus() => (int)s_LastLoadStatus;

    [UnmanagedCallersOnly]
    public static NativeString GetAssemblyName(int contextId, int assemblyId)
    {
        try
        {
            return NativeString.FromString(FindAssembly(contextId, assemblyId).GetName().Name);
        }
        catch (Exception exception)
        {
            ManagedHost.HandleException(exception);
            return default;
        }
    }

    internal static Assembly FindAssembly(int contextId, int assemblyId)
    {
        lock (Registry.Lock)
        {
            if (Registry.Contexts.TryGetValue(contextId, out var context) &&
                context.LoadedAssemblies.TryGetValue(assemblyId, out var assembly))
                return assembly;
        }
        throw new ArgumentException($"Unknown assembly {assemblyId} in load context {contextId}");
    }
}
