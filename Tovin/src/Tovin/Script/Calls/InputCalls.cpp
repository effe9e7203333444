#include "InternalCalls.g.h"
#include "Tovin/Core/Input.h"
#include "Tovin/Script/InteropArrays.h"
#include "Tovin/Script/ScriptApplicationServices.h"
#include "Tovin/Script/ScriptCall.h"

// Keys, mouse buttons, the cursor and controllers, read from the engine's input state (main thread).
namespace Tovin::InternalCalls {

namespace {

int32_t Bool(bool value) { return value ? 1 : 0; }

// A true mouse answer stands unless ImGui is on and hovers a window other than "Viewport".
int32_t ThroughViewportGate(bool down)
{
    if (!down)
        return 0;
    ScriptApplicationServices* services = ScriptApplicationServices::Get();
    if (!services || !services->IsImGuiEnabled())
        return 1;
    const std::optional<bool> viewport = services->IsViewportHovered();
    return Bool(!viewport || *viewport);
}

} // namespace

int32_t Input_IsKeyPressed(int32_t key) { return Bool(Input::IsKeyPressed(KeyCode(key))); }
int32_t Input_IsKeyHeld(int32_t key) { return Bool(Input::IsKeyHeld(KeyCode(key))); }
int32_t Input_IsKeyDown(int32_t key) { return Bool(Input::IsKeyDown(KeyCode(key))); }
int32_t Input_IsKeyReleased(int32_t key) { return Bool(Input::IsKeyReleased(KeyCode(key))); }
int32_t Input_IsKeyToggledOn(int32_t key) { return Bool(Input::IsKeyToggledOn(KeyCode(key))); }

int32_t Input_IsMouseButtonPressed(int32_t button)
{
    return ThroughViewportGate(Input::IsMouseButtonPressed(MouseButton(button)));
}
int32_t Input_IsMouseButtonHeld(int32_t button) { return ThroughViewportGate(Input::IsMouseButtonHeld(MouseButton(button))); }
int32_t Input_IsMouseButtonDown(int32_t button) { return ThroughViewportGate(Input::IsMouseButtonDown(MouseButton(button))); }
int32_t Input_IsMouseButtonReleased(int32_t button)
{
    return ThroughViewportGate(Input::IsMouseButtonReleased(MouseButton(button)));
}

void Input_GetMousePosition(glm::vec2* position)
{
    ScriptCall call("Input_GetMousePosition");
    if (!call.NotNull(position, "position"))
        return;
    const auto [x, y] = Input::GetMousePosition();
    *position = {x, y};
}

void Input_SetCursorMode(int32_t mode) { Input::SetCursorMode(CursorMode(mode)); }
int32_t Input_GetCursorMode() { return int32_t(Input::GetCursorMode()); }

int32_t Input_IsControllerPresent(int32_t controller) { return Bool(Input::IsControllerPresent(controller)); }

Brenn::InteropArray<int32_t> Input_GetConnectedControllerIDs()
{
    return CopyToInteropArray<int32_t>(Input::GetConnectedControllerIDs());
}

// The null text for an unknown controller or an empty name.
Brenn::String Input_GetControllerName(int32_t controller)
{
    const std::string name = Input::GetControllerName(controller);
    return name.empty() ? Brenn::String{} : Brenn::String::New(name);
}

int32_t Input_IsControllerButtonPressed(int32_t controller, int32_t button)
{
    return Bool(Input::IsControllerButtonPressed(controller, button));
}
int32_t Input_IsControllerButtonHeld(int32_t controller, int32_t button)
{
    return Bool(Input::IsControllerButtonHeld(controller, button));
}
int32_t Input_IsControllerButtonDown(int32_t controller, int32_t button)
{
    return Bool(Input::IsControllerButtonDown(controller, button));
}
int32_t Input_IsControllerButtonReleased(int32_t controller, int32_t button)
{
    return Bool(Input::IsControllerButtonReleased(controller, button));
}
float Input_GetControllerAxis(int32_t controller, int32_t axis) { return Input::GetControllerAxis(controller, axis); }
int32_t Input_GetControllerHat(int32_t controller, int32_t hat) { return Input::GetControllerHat(controller, hat); }
float Input_GetControllerDeadzone(int32_t controller, int32_t axis)
{
    return Input::GetControllerDeadzone(controller, axis);
}
void Input_SetControllerDeadzone(int32_t controller, int32_t axis, float deadzone)
{
    Input::SetControllerDeadzone(controller, axis, deadzone);
}

} // namespace Tovin::InternalCalls
