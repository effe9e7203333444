using System;
using System.Runtime.InteropServices;

namespace Bench
{
    // A script with one float field, read by the engine through its field storage and directly by a getter
    // for unmanaged callers that takes the object's GC handle.
    public class Mover : Tovin.Entity
    {
        public float Speed = 3.5f;

        [UnmanagedCallersOnly]
        private static float GetSpeed(IntPtr handle) => ((Mover)GCHandle.FromIntPtr(handle).Target).Speed;

        public static unsafe IntPtr GetSpeedPointer() => (IntPtr)(delegate* unmanaged<IntPtr, float>)&GetSpeed;
    }
}
