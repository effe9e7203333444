namespace Tovin
{
    // The engine's key numbers.
    public enum KeyCode
    {
        A = 65,
        D = 68,
        E = 69,
        Q = 81,
        S = 83,
        W = 87,
        CapsLock = 280,
        NumLock = 282,
        F2 = 291,
        LeftShift = 340,
        LeftControl = 341,
        LeftAlt = 342,
        RightControl = 345,
    }

    public enum MouseButton
    {
        Left = 0,
        Right = 1,
        Middle = 2,
    }

    public enum CursorMode
    {
        Normal = 0,
        Hidden = 1,
        Locked = 2,
    }

    // Keys, mouse buttons, the cursor and game controllers. Pressed and Released hold for the one frame in
    // which the change happened. A mouse button over an editor window other than the viewport reads as up.
    public static class Input
    {
        public static unsafe bool IsKeyPressed(KeyCode key) => InternalCalls.Input_IsKeyPressed((int)key) != 0;
        public static unsafe bool IsKeyHeld(KeyCode key) => InternalCalls.Input_IsKeyHeld((int)key) != 0;
        public static unsafe bool IsKeyDown(KeyCode key) => InternalCalls.Input_IsKeyDown((int)key) != 0;
        public static unsafe bool IsKeyReleased(KeyCode key) => InternalCalls.Input_IsKeyReleased((int)key) != 0;
        // Caps Lock and Num Lock only.
        public static unsafe bool IsKeyToggledOn(KeyCode key) => InternalCalls.Input_IsKeyToggledOn((int)key) != 0;

        public static unsafe bool IsMouseButtonPressed(MouseButton button) => InternalCalls.Input_IsMouseButtonPressed((int)button) != 0;
        public static unsafe bool IsMouseButtonHeld(MouseButton button) => InternalCalls.Input_IsMouseButtonHeld((int)button) != 0;
        public static unsafe bool IsMouseButtonDown(MouseButton button) => InternalCalls.Input_IsMouseButtonDown((int)button) != 0;
        public static unsafe bool IsMouseButtonReleased(MouseButton button) => InternalCalls.Input_IsMouseButtonReleased((int)button) != 0;

        public static unsafe Vector2 MousePosition
        {
            get { Vector2 position = default; InternalCalls.Input_GetMousePosition(&position); return position; }
        }

        public static unsafe CursorMode CursorMode
        {
            get => (CursorMode)InternalCalls.Input_GetCursorMode();
            set => InternalCalls.Input_SetCursorMode((int)value);
        }

        public static unsafe bool IsControllerPresent(int controller) => InternalCalls.Input_IsControllerPresent(controller) != 0;
        public static unsafe int[] ConnectedControllerIDs => InternalCalls.Input_GetConnectedControllerIDs().Take<int>();
        // Null for an unknown controller.
        public static unsafe string GetControllerName(int controller) => InternalCalls.Input_GetControllerName(controller).Take();
        public static unsafe bool IsControllerButtonPressed(int controller, int button) => InternalCalls.Input_IsControllerButtonPressed(controller, button) != 0;
        public static unsafe bool IsControllerButtonHeld(int controller, int button) => InternalCalls.Input_IsControllerButtonHeld(controller, button) != 0;
        public static unsafe bool IsControllerButtonDown(int controller, int button) => InternalCalls.Input_IsControllerButtonDown(controller, button) != 0;
        public static unsafe bool IsControllerButtonReleased(int controller, int button) => InternalCalls.Input_IsControllerButtonReleased(controller, button) != 0;
        public static unsafe float GetControllerAxis(int controller, int axis) => InternalCalls.Input_GetControllerAxis(controller, axis);
        public static unsafe byte GetControllerHat(int controller, int hat) => (byte)InternalCalls.Input_GetControllerHat(controller, hat);
        public static unsafe float GetControllerDeadzone(int controller, int axis) => InternalCalls.Input_GetControllerDeadzone(controller, axis);
        public static unsafe void SetControllerDeadzone(int controller, int axis, float deadzone) =>
            InternalCalls.Input_SetControllerDeadzone(controller, axis, deadzone);
    }
}
