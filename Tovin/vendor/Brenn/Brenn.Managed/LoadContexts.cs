using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.Loader;

namespace Brenn.Managed;

// A collectible context: a dependency resolves to an assembly of the same name already loaded here, else
// to <directory>/<name>.dll, else (the framework) to the default context.
internal sealed class BrennLoadContext : AssemblyLoadContext
{
    public readonly int Id;
    public readonly string Directory;
    public readonly Dictionary<int, Assembly> LoadedAssemblies = new();

    public BrennLoadContext(int id, string name, string directory) : base(name, isCollectible: true)
    {
        Id = id;
        Directory = directory;
    }

    protected override Assembly Load(AssemblyName assemblyName)
    {
        foreach (var assembly in LoadedAssemblies.Values)
            if (assembly.GetName().Name == assemblyName.Name)
                return assembly;

        string name = assemblyName.Name;
        if (!IsSimpleName(name) || string.IsNullOrEmpty(Directory))
            return null;
        string path = System.IO.Path.Combine(Directory, name + ".dll");
        return File.Exists(path) ? LoadFromAssemblyPath(System.IO.Path.GetFullPath(path)) : null;
    }

    // Probing stays inside the context's directory: no separators, no "..", nothing rooted.
    internal static bool IsSimpleName(string name) =>
        !string.IsNullOrEmpty(name) && name.IndexOfAny(new[] { '/', '\\' }) < 0 && !name.Contains("..") &&
        !System.IO.Path.IsPathRooted(name);
}

// Every id the managed side hands out, with the context it belongs to (0: none, never dropped).
internal static class Registry
{
    private static int s_NextContextId = 1;
    private static int s_NextAssemblyId = 1;
    private static int s_NextTypeId = 1;
    private static int s_NextFieldId = 1;
    private static int s_NextAttributeId = 1;

    public static readonly object Lock = new();
    public static readonly Dictionary<int, BrennLoadContext> Contexts = new();
    public static readonly Dictionary<int, WeakReference> UnloadedContexts = new();

    private static readonly Dictionary<int, (Type Type, int Context)> s_Types = new();
    private static readonly Dictionary<Type, int> s_TypeIds = new();
    private static readonly Dictionary<int, (FieldInfo Field, int Context)> s_Fields = new();
    private static readonly Dictionary<FieldInfo, int> s_FieldIds = new();
    private static readonly Dictionary<int, (object Attribute, int Context)> s_Attributes = new();

    public static bool IsContextLoaded(int context)
    {
        lock (Lock)
            return Contexts.ContainsKey(context);
    }

    public static int NextContextId() { lock (Lock) return s_NextContextId++; }
    public static int NextAssemblyId() { lock (Lock) return s_NextAssemblyId++; }

    public static int ContextOf(Type type)
    {
        while (type.HasElementType)
            type = type.GetElementType();
        return AssemblyLoadContext.GetLoadContext(type.Assembly) is BrennLoadContext context ? context.Id : 0;
    }

    public static int GetTypeId(Type type)
    {
        if (type == null)
            return -1;
        lock (Lock)
        {
            if (s_TypeIds.TryGetValue(type, out int id))
                return id;
            id = s_NextTypeId++;
            s_TypeIds[type] = id;
            s_Types[id] = (type, ContextOf(type));
            return id;
        }
    }

    public static Type GetType(int id)
    {
        lock (Lock)
            return s_Types.TryGetValue(id, out var entry) ? entry.Type : throw new ArgumentException($"Unknown type id {id}");
    }

    public static int GetFieldId(FieldInfo field)
    {
        lock (Lock)
        {
            if (s_FieldIds.TryGetValue(field, out int id))
                return id;
            id = s_NextFieldId++;
            s_FieldIds[field] = id;
            s_Fields[id] = (field, ContextOf(field.DeclaringType));
            return id;
        }
    }

    public static FieldInfo GetField(int id)
    {
        lock (Lock)
            return s_Fields.TryGetValue(id, out var entry) ? entry.Field : throw new ArgumentException($"Unknown field id {id}");
    }

    public static int AddAttribute(object attribute, int context)
    {
        lock (Lock)
        {
            int id = s_NextAttributeId++;
            s_Attributes[id] = (attribute, context);
            return id;
        }
    }

    public static object GetAttribute(int id)
    {
        lock (Lock)
            return s_Attributes.TryGetValue(id, out var entry) ? entry.Attribute : throw new ArgumentException($"Unknown attribute id {id}");
    }

    // Drops every entry of the context, so nothing here keeps it from being collected.
    public static void DropContext(int context)
    {
        lock (Lock)
        {
            foreach (var (id, entry) in new List<KeyValuePair<int, (Type, int)>>(s_Types))
                if (entry.Item2 == context) { s_Types.Remove(id); s_TypeIds.Remove(entry.Item1); }
            foreach (var (id, entry) in new List<KeyValuePair<int, (FieldInfo, int)>>(s_Fields))
                if (entry.Item2 == context) { s_Fields.Remove(id); s_FieldIds.Remove(entry.Item1); }
            foreach (var (id, entry) in new List<KeyValuePair<int, (object, int)>>(s_Attributes))
                if (entry.Item2 == context) s_Attributes.Remove(id);
        }
        MemberCache.DropContext(context);
        FieldCache.DropContext(context);
    }
}
