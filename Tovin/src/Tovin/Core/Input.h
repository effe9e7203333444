#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Tovin/Core/KeyCodes.h"

namespace Tovin {

class JoystickSource;

struct KeyData {
    KeyCode Key = 0;
    KeyState State = KeyState::None;
    KeyState OldState = KeyState::None; // the state before the last change
};

struct ButtonData {
    int32_t Button = 0;
    KeyState State = KeyState::None;
    KeyState OldState = KeyState::None;
};

struct Controller {
    int32_t ID = -1;                         // joystick slot
    std::string Name;
    std::map<int, bool> ButtonDown;          // raw pressed state at the last poll
    std::map<int, ButtonData> ButtonStates;
    std::map<int, float> AxisStates;         // after the deadzone
    std::map<int, float> AxisDeadzones;
    std::map<int, uint8_t> HatStates;
};

// Process-wide input state. Main thread only: the window feeds it during its event processing and the
// frame loop retires released states at the end of each frame. Entries are created on first change and
// kept for the process, except controllers, which leave when disconnected.
class Input {
public:
    static void UpdateKeyState(KeyCode key, KeyState state);
    static void UpdateButtonState(MouseButton button, KeyState state);
    static void SetKeyModifiers(std::optional<int> modifiers);
    static void SetScrollDelta(float x, float y);
    static void TransitionPressedKeys();
    static void TransitionPressedButtons();
    static void UpdateControllers();
    static void ClearReleased();

    // The source polled by UpdateControllers; null (the default) means no joysticks. Not owned.
    static void SetJoystickSource(JoystickSource* source);

    static bool IsKeyPressed(KeyCode key);
    static bool IsKeyHeld(KeyCode key);
    static bool IsKeyReleased(KeyCode key);
    static bool IsKeyToggledOn(KeyCode key);

    static bool IsMouseButtonPressed(MouseButton button);
    static bool IsMouseButtonHeld(MouseButton button);
    static bool IsMouseButtonReleased(MouseButton button);

    // Raw state of the native window; without one (headless) the answers are neutral.
    static bool IsKeyDown(KeyCode key);
    static bool IsMouseButtonDown(MouseButton button);
    static std::pair<float, float> GetMousePosition();
    static float GetMouseX();
    static float GetMouseY();
    static CursorMode GetCursorMode();
    static void SetCursorMode(CursorMode mode);

    static float GetScrollX();
    static float GetScrollY();

    static bool IsControllerPresent(int id);
    static std::vector<int> GetConnectedControllerIDs();
    static std::string GetControllerName(int id);
    static bool IsControllerButtonDown(int id, int button);
    static bool IsControllerButtonPressed(int id, int button);
    static bool IsControllerButtonHeld(int id, int button);
    static bool IsControllerButtonReleased(int id, int button);
    static float GetControllerAxis(int id, int axis);
    static float GetControllerDeadzone(int id, int axis);
    static void SetControllerDeadzone(int id, int axis, float deadzone);
    static uint8_t GetControllerHat(int id, int hat);

    // Forgets every key, button and controller; for tests, which share the process-wide state.
    static void ResetForTesting();
};

} // namespace Tovin
