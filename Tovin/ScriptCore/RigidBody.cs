using System.Runtime.CompilerServices;

namespace Tovin
{
    // How a pushed vector acts on a body: a force over the step, an impulse (divided by the mass), a change of
    // velocity, or an acceleration (times the mass).
    public enum ForceMode : byte
    {
        Force = 0,
        Impulse = 1,
        VelocityChange = 2,
        Acceleration = 3,
    }

    public enum FalloffMode
    {
        Constant = 0,
        Linear = 1,
    }

#if !TV_CORE_WITHOUT_RIGIDBODY
    // The live body of the entity while the scene plays; before play the pushes do nothing and the reads
    // give zero (the velocity reads their default).
    public partial class RigidBodyComponent
    {
        public unsafe void AddForce(Vector3 force, ForceMode mode = ForceMode.Force) =>
            InternalCalls.RigidBodyComponent_AddForce(Entity.ID, &force, (byte)mode);

        public unsafe void AddForceAtLocation(Vector3 force, Vector3 location, ForceMode mode = ForceMode.Force) =>
            InternalCalls.RigidBodyComponent_AddForceAtLocation(Entity.ID, &force, &location, (byte)mode);

        public unsafe void AddTorque(Vector3 torque) => InternalCalls.RigidBodyComponent_AddTorque(Entity.ID, &torque);

        // An impulse away from origin on this body alone, fading with distance for FalloffMode.Linear.
        public unsafe void AddRadialImpulse(Vector3 origin, float radius, float strength,
                                            FalloffMode falloff = FalloffMode.Constant, bool velocityChange = false) =>
            InternalCalls.RigidBodyComponent_AddRadialImpulse(Entity.ID, &origin, radius, strength, (int)falloff,
                                                              velocityChange ? 1 : 0);

        public unsafe Vector3 LinearVelocity
        {
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            get { Vector3 value = default; InternalCalls.RigidBodyComponent_GetLinearVelocity(Entity.ID, &value); return value; }
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            set => InternalCalls.RigidBodyComponent_SetLinearVelocity(Entity.ID, &value);
        }

        // Radians per second, world space.
        public unsafe Vector3 AngularVelocity
        {
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            get { Vector3 value = default; InternalCalls.RigidBodyComponent_GetAngularVelocity(Entity.ID, &value); return value; }
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            set => InternalCalls.RigidBodyComponent_SetAngularVelocity(Entity.ID, &value);
        }

        public unsafe float MaxLinearVelocity
        {
            get => InternalCalls.RigidBodyComponent_GetMaxLinearVelocity(Entity.ID);
            set => InternalCalls.RigidBodyComponent_SetMaxLinearVelocity(Entity.ID, value);
        }

        public unsafe float MaxAngularVelocity
        {
            get => InternalCalls.RigidBodyComponent_GetMaxAngularVelocity(Entity.ID);
            set => InternalCalls.RigidBodyComponent_SetMaxAngularVelocity(Entity.ID, value);
        }

        // The body's mass; the mass saved with the scene stays.
        public unsafe float Mass
        {
            get => InternalCalls.RigidBodyComponent_GetMass(Entity.ID);
            set => InternalCalls.RigidBodyComponent_SetMass(Entity.ID, value);
        }

        public unsafe bool IsTrigger
        {
            get => InternalCalls.RigidBodyComponent_IsTrigger(Entity.ID) != 0;
            set => InternalCalls.RigidBodyComponent_SetTrigger(Entity.ID, value ? 1 : 0);
        }

        public unsafe bool IsSleeping
        {
            get => InternalCalls.RigidBodyComponent_IsSleeping(Entity.ID) != 0;
            set => InternalCalls.RigidBodyComponent_SetIsSleeping(Entity.ID, value ? 1 : 0);
        }

        public unsafe bool IsGravityEnabled
        {
            get => InternalCalls.RigidBodyComponent_IsGravityEnabled(Entity.ID) != 0;
            set => InternalCalls.RigidBodyComponent_SetIsGravityEnabled(Entity.ID, value ? 1 : 0);
        }

        // The drag, body type and layer read as properties; these write them.
        public unsafe void SetLinearDrag(float drag) => InternalCalls.RigidBodyComponent_SetLinearDrag(Entity.ID, drag);
        public unsafe void SetAngularDrag(float drag) => InternalCalls.RigidBodyComponent_SetAngularDrag(Entity.ID, drag);
        // 0 static, 1 dynamic, 2 kinematic; only with dynamic type change enabled.
        public unsafe void SetBodyType(int type) => InternalCalls.RigidBodyComponent_SetBodyType(Entity.ID, type);
        // An unknown layer changes nothing.
        public unsafe void SetLayer(uint layer) => InternalCalls.RigidBodyComponent_SetLayer(Entity.ID, layer);

        public unsafe void SetLayer(string name) =>
            NativeString.Pass(name, text => InternalCalls.RigidBodyComponent_SetLayerByName(Entity.ID, text));

        // Null when the layer is not in the project's table.
        public unsafe string LayerName => InternalCalls.RigidBodyComponent_GetLayerName(Entity.ID).Take();

        // A kinematic body's target pose: Euler angles in radians.
        public unsafe void MoveKinematic(Vector3 targetPosition, Vector3 targetRotation, float deltaSeconds) =>
            InternalCalls.RigidBodyComponent_MoveKinematic(Entity.ID, &targetPosition, &targetRotation, deltaSeconds);

        // A kinematic body's turn by a step of axis times angle in radians.
        public unsafe void Rotate(Vector3 rotation) => InternalCalls.RigidBodyComponent_Rotate(Entity.ID, &rotation);

        // Axes are the bits of translation X, Y, Z (1, 2, 4) and rotation X, Y, Z (8, 16, 32).
        public unsafe void SetAxisLock(uint axes, bool locked, bool forceWake = false) =>
            InternalCalls.RigidBodyComponent_SetAxisLock(Entity.ID, axes, locked ? 1 : 0, forceWake ? 1 : 0);

        // True when any of the axes is locked.
        public unsafe bool IsAxisLocked(uint axes) => InternalCalls.RigidBodyComponent_IsAxisLocked(Entity.ID, axes) != 0;

        public unsafe uint LockedAxes => InternalCalls.RigidBodyComponent_GetLockedAxes(Entity.ID);
    }
#endif
}
