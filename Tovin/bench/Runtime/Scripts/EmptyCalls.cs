using System.Runtime.CompilerServices;
using Tovin;

namespace Bench
{
    // Internal calls whose native bodies do nothing, registered by the runtime benchmarks on this assembly
    // alone: each has the shape of one of the engine's calls, so a loop over it pays the same managed-to-native
    // transition and nothing else. The accessors are written as the generated component properties are.
    internal static unsafe class EmptyCalls
    {
        // TransformComponent_GetTranslation(entity, out vec3*) -> none
        internal static delegate* unmanaged<ulong, Vector3*, void> GetTranslation;
        // TransformComponent_SetTranslation(entity, vec3*) -> none
        internal static delegate* unmanaged<ulong, Vector3*, void> SetTranslation;
        // PointLightComponent_SetIntensity(entity, float) -> none
        internal static delegate* unmanaged<ulong, float, void> SetIntensity;

        internal static bool Bound => GetTranslation != null && SetTranslation != null && SetIntensity != null;

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        internal static Vector3 Translation(ulong entity)
        {
            Vector3 value = default;
            GetTranslation(entity, &value);
            return value;
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        internal static void Translation(ulong entity, Vector3 value) => SetTranslation(entity, &value);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        internal static void Intensity(ulong entity, float value) => SetIntensity(entity, value);
    }
}
