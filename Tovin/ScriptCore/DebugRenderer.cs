namespace Tovin
{
    // Debug shapes drawn over the scene at the next frame, in the order queued; a line width applies to the
    // lines queued after it.
    public static class DebugRenderer
    {
        public static unsafe void DrawLine(Vector3 start, Vector3 end, Vector4 color) =>
            InternalCalls.DebugRenderer_DrawLine(&start, &end, &color);

        // A circle outline rotated by the Euler angles (radians).
        public static unsafe void DrawCircle(Vector3 position, Vector3 rotation, float radius, Vector4 color) =>
            InternalCalls.DebugRenderer_DrawCircle(&position, &rotation, radius, &color);

        public static unsafe void DrawQuadBillboard(Vector3 position, Vector2 size, Vector4 color) =>
            InternalCalls.DebugRenderer_DrawQuadBillboard(&position, &size, &color);

        public static unsafe void SetLineWidth(float width) => InternalCalls.DebugRenderer_SetLineWidth(width);
    }
}
