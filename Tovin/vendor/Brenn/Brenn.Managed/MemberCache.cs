using System;
using System.Collections.Generic;
using System.Reflection;

namespace Brenn.Managed;

// Methods found by name and parameter count up the class chain, kept per type until its context unloads.
internal static class MemberCache
{
    private const BindingFlags Declared = BindingFlags.Instance | BindingFlags.Static | BindingFlags.Public |
                                          BindingFlags.NonPublic | BindingFlags.DeclaredOnly;

    // A method with its parameters, which reflection would copy out again on every call.
    public sealed record Method(MethodInfo Info, ParameterInfo[] Parameters);

    private static readonly Dictionary<(Type, string, int), Method> s_Methods = new();

    public static Method FindMethod(Type type, string name, int parameterCount)
    {
        lock (s_Methods)
        {
            if (s_Methods.TryGetValue((type, name, parameterCount), out var cached))
                return cached;
            for (var current = type; current != null; current = current.BaseType)
                foreach (var method in current.GetMethods(Declared))
                {
                    if (method.Name != name)
                        continue;
                    var parameters = method.GetParameters();
                    if (parameters.Length == parameterCount)
                        return s_Methods[(type, name, parameterCount)] = new Method(method, parameters);
                }
        }
        throw new MissingMethodException(type.FullName, name);
    }

    public static void DropContext(int context)
    {
        lock (s_Methods)
            foreach (var key in new List<(Type, string, int)>(s_Methods.Keys))
                if (Registry.ContextOf(key.Item1) == context)
                    s_Methods.Remove(key);
    }
}
