namespace Tovin
{
    // The live character controller of the entity while the scene plays; before play the requests do
    // nothing and the reads give zero (the velocity reads their default).
    public partial class CharacterControllerComponent
    {
        // Degrees, kept within [0, 90]; the step offset in scene units. Both are read as properties.
        public unsafe void SetSlopeLimit(float degrees) =>
            InternalCalls.CharacterControllerComponent_SetSlopeLimit(Entity.ID, degrees);
        public unsafe void SetStepOffset(float offset) =>
            InternalCalls.CharacterControllerComponent_SetStepOffset(Entity.ID, offset);

        public unsafe bool IsGravityEnabled
        {
            get => InternalCalls.CharacterControllerComponent_GetIsGravityEnabled(Entity.ID) != 0;
            set => InternalCalls.CharacterControllerComponent_SetIsGravityEnabled(Entity.ID, value ? 1 : 0);
        }

        // Both place the character at once.
        public unsafe void SetTranslation(Vector3 position) =>
            InternalCalls.CharacterControllerComponent_SetTranslation(Entity.ID, &position);
        public unsafe void SetRotation(Quaternion rotation) =>
            InternalCalls.CharacterControllerComponent_SetRotation(Entity.ID, &rotation);

        // Added to the next step's movement and turn (in the air only where the component allows it).
        public unsafe void Move(Vector3 displacement) =>
            InternalCalls.CharacterControllerComponent_Move(Entity.ID, &displacement);
        public unsafe void Rotate(Quaternion rotation) =>
            InternalCalls.CharacterControllerComponent_Rotate(Entity.ID, &rotation);

        public unsafe void Jump(float jumpPower) => InternalCalls.CharacterControllerComponent_Jump(Entity.ID, jumpPower);

        public unsafe Vector3 LinearVelocity
        {
            get { Vector3 value = default; InternalCalls.CharacterControllerComponent_GetLinearVelocity(Entity.ID, &value); return value; }
            set => InternalCalls.CharacterControllerComponent_SetLinearVelocity(Entity.ID, &value);
        }

        // Measured over the last step, radians per second; setting it keeps the turn rate until set again.
        public unsafe Vector3 AngularVelocity
        {
            get { Vector3 value = default; InternalCalls.CharacterControllerComponent_GetAngularVelocity(Entity.ID, &value); return value; }
            set => InternalCalls.CharacterControllerComponent_SetAngularVelocity(Entity.ID, &value);
        }

        public unsafe bool IsGrounded => InternalCalls.CharacterControllerComponent_IsGrounded(Entity.ID) != 0;

        // Bits of the last step's contacts: 1 sides, 2 below, 4 above.
        public unsafe byte CollisionFlags => InternalCalls.CharacterControllerComponent_GetCollisionFlags(Entity.ID);
    }
}
