namespace Tovin
{
    // The entity's Box2D body while the scene plays; before play (and after a stop) the calls do nothing,
    // the reads give zero. Pushes act on dynamic bodies that are awake, or that wake asks to wake.
    public partial class RigidBody2DComponent
    {
        public unsafe Vector2 Translation
        {
            get { Vector2 value = default; InternalCalls.RigidBody2DComponent_GetTranslation(Entity.ID, &value); return value; }
            set => InternalCalls.RigidBody2DComponent_SetTranslation(Entity.ID, &value);
        }

        // Radians.
        public unsafe float Rotation
        {
            get => InternalCalls.RigidBody2DComponent_GetRotation(Entity.ID);
            set => InternalCalls.RigidBody2DComponent_SetRotation(Entity.ID, value);
        }

        public unsafe float Mass
        {
            get => InternalCalls.RigidBody2DComponent_GetMass(Entity.ID);
            set => InternalCalls.RigidBody2DComponent_SetMass(Entity.ID, value);
        }

        public unsafe Vector2 LinearVelocity
        {
            get { Vector2 value = default; InternalCalls.RigidBody2DComponent_GetLinearVelocity(Entity.ID, &value); return value; }
            set => InternalCalls.RigidBody2DComponent_SetLinearVelocity(Entity.ID, &value);
        }

        public unsafe float GravityScale
        {
            get => InternalCalls.RigidBody2DComponent_GetGravityScale(Entity.ID);
            set => InternalCalls.RigidBody2DComponent_SetGravityScale(Entity.ID, value);
        }

        // At the centre of mass plus offset.
        public unsafe void ApplyLinearImpulse(Vector2 impulse, Vector2 offset, bool wake = true) =>
            InternalCalls.RigidBody2DComponent_ApplyLinearImpulse(Entity.ID, &impulse, &offset, wake ? 1 : 0);
        public unsafe void ApplyAngularImpulse(float impulse, bool wake = true) =>
            InternalCalls.RigidBody2DComponent_ApplyAngularImpulse(Entity.ID, impulse, wake ? 1 : 0);
        public unsafe void AddForce(Vector2 force, Vector2 offset, bool wake = true) =>
            InternalCalls.RigidBody2DComponent_AddForce(Entity.ID, &force, &offset, wake ? 1 : 0);
        public unsafe void AddTorque(float torque, bool wake = true) =>
            InternalCalls.RigidBody2DComponent_AddTorque(Entity.ID, torque, wake ? 1 : 0);
    }
}
