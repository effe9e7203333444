namespace Tovin
{
    // The camera's projection setters and the conversions between pixels and world space. The projection
    // setters change the camera's own type (what renders), not ProjectionType, which only follows a set
    // of ProjectionType itself.
    public partial class CameraComponent
    {
        public unsafe void SetPerspective(float verticalFOV, float nearClip, float farClip) =>
            InternalCalls.CameraComponent_SetPerspective(Entity.ID, verticalFOV, nearClip, farClip);

        public unsafe void SetOrthographic(float size, float nearClip, float farClip) =>
            InternalCalls.CameraComponent_SetOrthographic(Entity.ID, size, nearClip, farClip);

        // The world-space direction (length 1) through a pixel of the camera's viewport, y down from its top.
        public unsafe Vector3 GetRayDirection(Vector2 screenPosition)
        {
            Vector3 direction = default;
            InternalCalls.CameraComponent_GetRayDirection(Entity.ID, &screenPosition, &direction);
            return direction;
        }

        // The pixel of a world point in the scene's viewport, from its lower-left corner with y up.
        public unsafe Vector2 ToScreenSpace(Vector3 worldPosition)
        {
            Vector2 position = default;
            InternalCalls.CameraComponent_ToScreenSpace(Entity.ID, &worldPosition, &position);
            return position;
        }
    }
}
