#include "Tovin/Core/Input.h"

#include <cmath>

#include "Tovin/Core/JoystickSource.h"

namespace Tovin {

namespace {
    struct InputState {
        std::map<KeyCode, KeyData> Keys;
        std::map<MouseButton, ButtonData> MouseButtons;
        std::map<int, Controller> Controllers;
        float ScrollX = 0.0f;
        float ScrollY = 0.0f;
        int Modifiers = 0;
        JoystickSource* Joysticks = nullptr;
    };

    InputState s_Input;

    template <typename Data>
    void SetState(Data& data, KeyState state)
    {
        data.OldState = data.State;
        data.State = state;
    }

    template <typename Map>
    void Advance(Map& map, KeyState from, KeyState to)
    {
        for (auto& [code, data] : map) {
            if (data.State == from)
                SetState(data, to);
        }
    }

    template <typename Map, typename Key>
    bool HasState(const Map& map, Key key, KeyState state)
    {
        auto it = map.find(key);
        return it != map.end() && it->second.State == state;
    }

    template <typename Map, typename Key, typename Value>
    Value FindOr(const Map& map, Key key, Value fallback)
    {
        auto it = map.find(key);
        return it == map.end() ? fallback : it->second;
    }

    const Controller* FindController(int id)
    {
        auto it = s_Input.Controllers.find(id);
        return it == s_Input.Controllers.end() ? nullptr : &it->second;
    }

    void PollController(Controller& controller, JoystickSource& source, int slot)
    {
        controller.ID = slot;
        controller.Name = source.GetName(slot);

        std::vector<bool> buttons = source.GetButtons(slot);
        for (int i = 0; i < (int)buttons.size(); i++) {
            bool pressed = buttons[i];
            bool& wasDown = controller.ButtonDown[i];
            if (pressed != wasDown) {
                ButtonData& data = controller.ButtonStates[i];
                data.Button = i;
                SetState(data, pressed ? KeyState::Pressed : KeyState::Released);
            }
            wasDown = pressed;
        }

        std::vector<float> axes = source.GetAxes(slot);
        for (int i = 0; i < (int)axes.size(); i++) {
            float deadzone = controller.AxisDeadzones[i];
            controller.AxisStates[i] = std::abs(axes[i]) > deadzone ? axes[i] : 0.0f;
        }

        std::vector<uint8_t> hats = source.GetHats(slot);
        for (int i = 0; i < (int)hats.size(); i++)
            controller.HatStates[i] = hats[i];
    }
}

void Input::UpdateKeyState(KeyCode key, KeyState state)
{
    auto [it, inserted] = s_Input.Keys.try_emplace(key, KeyData { key, KeyState::None, KeyState::None });
    SetState(it->second, state);
}

void Input::UpdateButtonState(MouseButton button, KeyState state)
{
    auto [it, inserted] = s_Input.MouseButtons.try_emplace(button, ButtonData { button, KeyState::None, KeyState::None });
    SetState(it->second, state);
}

void Input::SetKeyModifiers(std::optional<int> modifiers) { s_Input.Modifiers = modifiers.value_or(0); }

void Input::SetScrollDelta(float x, float y)
{
    s_Input.ScrollX = x;
    s_Input.ScrollY = y;
}

void Input::TransitionPressedKeys() { Advance(s_Input.Keys, KeyState::Pressed, KeyState::Held); }

void Input::TransitionPressedButtons()
{
    Advance(s_Input.MouseButtons, KeyState::Pressed, KeyState::Held);
    for (auto& [id, controller] : s_Input.Controllers)
        Advance(controller.ButtonStates, KeyState::Pressed, KeyState::Held);
}

void Input::UpdateControllers()
{
    JoystickSource* source = s_Input.Joysticks;
    for (auto it = s_Input.Controllers.begin(); it != s_Input.Controllers.end();) {
        if (!source || !source->IsPresent(it->first))
            it = s_Input.Controllers.erase(it);
        else
            ++it;
    }
    if (!source)
        return;

    for (int slot = 0; slot < JoystickSource::SlotCount; slot++) {
        if (source->IsPresent(slot))
            PollController(s_Input.Controllers[slot], *source, slot);
    }
}

void Input::ClearReleased()
{
    Advance(s_Input.Keys, KeyState::Released, KeyState::None);
    Advance(s_Input.MouseButtons, KeyState::Released, KeyState::None);
    for (auto& [id, controller] : s_Input.Controllers)
        Advance(controller.ButtonStates, KeyState::Released, KeyState::None);
    s_Input.ScrollX = 0.0f;
    s_Input.ScrollY = 0.0f;
}

void Input::SetJoystickSource(JoystickSource* source) { s_Input.Joysticks = source; }

bool Input::IsKeyPressed(KeyCode key) { return HasState(s_Input.Keys, key, KeyState::Pressed); }
bool Input::IsKeyHeld(KeyCode key) { return HasState(s_Input.Keys, key, KeyState::Held); }
bool Input::IsKeyReleased(KeyCode key) { return HasState(s_Input.Keys, key, KeyState::Released); }

bool Input::IsKeyToggledOn(KeyCode key)
{
    if (key == Key::CapsLock)
        return (s_Input.Modifiers & KeyModifier::CapsLock) != 0;
    if (key == Key::NumLock)
        return (s_Input.Modifiers & KeyModifier::NumLock) != 0;
    return false;
}

bool Input::IsMouseButtonPressed(MouseButton button) { return HasState(s_Input.MouseButtons, button, KeyState::Pressed); }
bool Input::IsMouseButtonHeld(MouseButton button) { return HasState(s_Input.MouseButtons, button, KeyState::Held); }
bool Input::IsMouseButtonReleased(MouseButton button) { return HasState(s_Input.MouseButtons, button, KeyState::Released); }

bool Input::IsKeyDown(KeyCode key) { return false; }
bool Input::IsMouseButtonDown(MouseButton button) { return false; }
std::pair<float, float> Input::GetMousePosition() { return { 0.0f, 0.0f }; }
float Input::GetMouseX() { return GetMousePosition().first; }
float Input::GetMouseY() { return GetMousePosition().second; }
CursorMode Input::GetCursorMode() { return CursorMode::Normal; }
void Input::SetCursorMode(CursorMode mode) {}

float Input::GetScrollX() { return s_Input.ScrollX; }
float Input::GetScrollY() { return s_Input.ScrollY; }

bool Input::IsControllerPresent(int id) { return FindController(id) != nullptr; }

std::vector<int> Input::GetConnectedControllerIDs()
{
    std::vector<int> ids;
    for (auto& [id, controller] : s_Input.Controllers)
        ids.push_back(id);
    return ids;
}

std::string Input::GetControllerName(int id)
{
    const Controller* controller = FindController(id);
    return controller ? controller->Name : std::string();
}

bool Input::IsControllerButtonDown(int id, int button)
{
    const Controller* controller = FindController(id);
    return controller && FindOr(controller->ButtonDown, button, false);
}

bool Input::IsControllerButtonPressed(int id, int button)
{
    const Controller* controller = FindController(id);
    return controller && HasState(controller->ButtonStates, button, KeyState::Pressed);
}

bool Input::IsControllerButtonHeld(int id, int button)
{
    const Controller* controller = FindController(id);
    return controller && HasState(controller->ButtonStates, button, KeyState::Held);
}

// A controller that is gone counts as released, so "wait for release" logic does not hang on unplug.
bool Input::IsControllerButtonReleased(int id, int button)
{
    const Controller* controller = FindController(id);
    return !controller || HasState(controller->ButtonStates, button, KeyState::Released);
}

float Input::GetControllerAxis(int id, int axis)
{
    const Controller* controller = FindController(id);
    return controller ? FindOr(controller->AxisStates, axis, 0.0f) : 0.0f;
}

float Input::GetControllerDeadzone(int id, int axis)
{
    const Controller* controller = FindController(id);
    return controller ? FindOr(controller->AxisDeadzones, axis, 0.0f) : 0.0f;
}

void Input::SetControllerDeadzone(int id, int axis, float deadzone)
{
    auto it = s_Input.Controllers.find(id);
    if (it != s_Input.Controllers.end())
        it->second.AxisDeadzones[axis] = deadzone;
}

uint8_t Input::GetControllerHat(int id, int hat)
{
    const Controller* controller = FindController(id);
    return controller ? FindOr(controller->HatStates, hat, uint8_t(0)) : uint8_t(0);
}

void Input::ResetForTesting()
{
    JoystickSource* source = s_Input.Joysticks;
    s_Input = InputState();
    s_Input.Joysticks = source;
}

} // namespace Tovin
