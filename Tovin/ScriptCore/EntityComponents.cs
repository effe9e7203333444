using System;
using System.Reflection;

namespace Tovin
{
    public partial class Entity
    {
        // Adds a default component unless the entity has one already.
        public unsafe T AddComponent<T>() where T : Component, new()
        {
            InternalCalls.Entity_CreateComponent(ID, ManagedTypeId<T>.Id);
            return new T { Entity = this };
        }

        public unsafe bool HasComponent<T>() where T : Component =>
            InternalCalls.Entity_HasComponent(ID, ManagedTypeId<T>.Id) != 0;

        // False when the entity had no such component.
        public unsafe bool RemoveComponent<T>() where T : Component =>
            InternalCalls.Entity_RemoveComponent(ID, ManagedTypeId<T>.Id) != 0;

        // The entity's component, or null when it has none.
        public T GetComponent<T>() where T : Component, new() =>
            HasComponent<T>() ? new T { Entity = this } : null;

        // The local translation; setting it moves the entity's body too.
        public unsafe Vector3 Translation
        {
            get
            {
                Vector3 translation = default;
                InternalCalls.TransformComponent_GetTranslation(ID, &translation);
                return translation;
            }
            set => InternalCalls.TransformComponent_SetTranslation(ID, &value);
        }
    }

    // The host's id of a type (Brenn.Managed's TypeInterface.GetTypeId, found by reflection), once per type.
    internal static class ManagedTypeId<T>
    {
        internal static readonly int Id = ManagedTypeIds.Of(typeof(T));
    }

    internal static class ManagedTypeIds
    {
        private static readonly Func<Type, int> s_GetTypeId = Find();

        internal static int Of(Type type) => s_GetTypeId(type);

        private static Func<Type, int> Find()
        {
            foreach (Assembly assembly in AppDomain.CurrentDomain.GetAssemblies())
            {
                if (assembly.GetName().Name != "Brenn.Managed")
                    continue;
                MethodInfo method = assembly.GetType("Brenn.Managed.TypeInterface")
                    ?.GetMethod("GetTypeId", BindingFlags.Public | BindingFlags.Static, new[] { typeof(Type) });
                if (method != null)
                    return method.CreateDelegate<Func<Type, int>>();
            }
            return _ => -1;
        }
    }
}
