/*
 * Turns each frame's mouse and key input into the editor's view matrix and keeps the projection
 * fitted to the viewport. OnUpdate picks a mode from the held buttons: flight moves the position
 * and carries the focal point ahead of it, while orbiting changes the focal point, distance or
 * angles and derives the position from them. Turns collect as pending deltas that are applied and
 * then damped, and UpdateView must run last so that the view matches the final position and
 * angles.
 */
#include "Tovin/Editor/EditorCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "Tovin/Core/Input.h"
#include "Tovin/Scene/Components/EulerAngles.h"
#include "Tovin/UI/UI.h"

namespace Tovin {

namespace {

// Must stay above zero: scrolling changes the speed by a fraction of itself, so it could never
// leave 0, and Fly takes its logarithm.
constexpr float MinFlySpeed = 0.0005f;
constexpr float MaxFlySpeed = 2.0f;
constexpr float PitchLimit = 1.5607964f; // pi / 2 - 0.01

struct Projections {
    glm::mat4 Reversed{0.0f};
    glm::mat4 Standard{0.0f};
};

// The two matrices differ only in depth: Standard maps the near plane to 0 and the far plane to 1,
// Reversed does the opposite. At z = -nearClip, Reversed gives nearClip for both clip z and w,
// hence 1. Neither width nor farClip - nearClip may be zero.
Projections MakePerspective(float fov, float width, float height, float nearClip, float farClip)
{
    const float h = std::cos(fov / 2.0f) / std::sin(fov / 2.0f);
    const float w = h * height / width;
    Projections p;
    for (glm::mat4* m : {&p.Reversed, &p.Standard}) {
        (*m)[0][0] = w;
        (*m)[1][1] = h;
        (*m)[2][3] = -1.0f;
    }
    p.Standard[2][2] = farClip / (nearClip - farClip);
    p.Standard[3][2] = -(farClip * nearClip) / (farClip - nearClip);
    p.Reversed[2][2] = nearClip / (farClip - nearClip);
    p.Reversed[3][2] = nearClip * farClip / (farClip - nearClip);
    return p;
}

void TakeInput()
{
    Input::SetCursorMode(CursorMode::Locked);
    UI::SetInputEnabled(false);
}

void ReleaseInput()
{
    Input::SetCursorMode(CursorMode::Normal);
    UI::SetInputEnabled(true);
}

// Pan speed per pixel of viewport size, fitted to feel even from small to large viewports.
float PanFactor(float pixels)
{
    // The curve below is lowest near x = 2.43, so the cap keeps the factor from rising again on
    // larger viewports. 1280 pixels give about 0.134, 2400 and more about 0.086.
    const float x = std::min(pixels / 1000.0f, 2.4f);
    return 0.0366f * x * x - 0.1778f * x + 0.3021f;
}

} // namespace

EditorCameraInput EditorCameraInput::Gather()
{
    EditorCameraInput input;
    const auto [x, y] = Input::GetMousePosition();
    input.Mouse = {x, y};
    input.LeftButton = Input::IsMouseButtonDown(Mouse::ButtonLeft);
    input.MiddleButton = Input::IsMouseButtonDown(Mouse::ButtonMiddle);
    input.RightButton = Input::IsMouseButtonDown(Mouse::ButtonRight);
    input.LeftAlt = Input::IsKeyDown(Key::LeftAlt);
    input.LeftShift = Input::IsKeyDown(Key::LeftShift);
    input.LeftControl = Input::IsKeyDown(Key::LeftControl);
    input.RightControl = Input::IsKeyDown(Key::RightControl);
    input.W = Input::IsKeyDown(Key::W);
    input.A = Input::IsKeyDown(Key::A);
    input.S = Input::IsKeyDown(Key::S);
    input.D = Input::IsKeyDown(Key::D);
    input.Q = Input::IsKeyDown(Key::Q);
    input.E = Input::IsKeyDown(Key::E);
    input.ScrollY = Input::GetScrollY();
    input.WantsTextInput = UI::WantsTextInput();
    return input;
}

EditorCamera::EditorCamera(float fovDegrees, float width, float height, float nearClip, float farClip)
    : m_VerticalFOV(fovDegrees * 0.017453292f), m_NearClip(nearClip), m_FarClip(farClip)
{
    SetPerspective(width, height);
    m_Position = ComputePosition();
    m_Direction = EulerAngles::FromQuaternion(GetOrientation()) * 57.295776f;
    UpdateView();
}

void EditorCamera::SetPerspective(float width, float height)
{
    const Projections p = MakePerspective(m_VerticalFOV, width, height, m_NearClip, m_FarClip);
    SetProjectionMatrix(p.Reversed, p.Standard);
}

void EditorCamera::SetViewportSize(uint32_t width, uint32_t height)
{
    if (m_ViewportLeft == 0 && m_ViewportTop == 0 && m_ViewportRight == width && m_ViewportBottom == height)
        return;
    // An empty size keeps the last projection, since the aspect ratio would divide by zero. The
    // bounds still become 0, so the next real size differs from them and rebuilds it.
    if (width > 0 && height > 0 && (width != GetViewportWidth() || height != GetViewportHeight()))
        SetPerspective(float(width), float(height));
    m_ViewportLeft = 0;
    m_ViewportTop = 0;
    m_ViewportRight = width;
    m_ViewportBottom = height;
}

void EditorCamera::OnUpdate(Timestep ts, const EditorCameraInput& input)
{
    glm::vec2 delta = (input.Mouse - m_LastMousePosition) * 0.002f;
    if (!m_Active) {
        if (!UI::IsInputEnabled() || Input::GetCursorMode() != CursorMode::Normal)
            ReleaseInput();
        // Followed while inactive too, so the first active update does not take all the travel
        // since then for a drag.
        m_LastMousePosition = input.Mouse;
        return;
    }

    if (input.RightButton && !input.LeftAlt && !input.WantsTextInput && !input.LeftControl && !input.RightControl) {
        // Entering flight drops this frame's motion, so movement made before the button went down
        // does not turn the camera.
        if (m_Mode != CameraMode::Fly) {
            m_Mode = CameraMode::Fly;
            m_LastMousePosition = input.Mouse;
            delta = {0.0f, 0.0f};
        }
        Fly(ts, input, delta);
    } else if (input.LeftAlt) {
        m_Mode = CameraMode::Orbit;
        if (input.MiddleButton) {
            TakeInput();
            Pan(delta);
        } else if (input.LeftButton) {
            TakeInput();
            Rotate(delta);
        } else if (input.RightButton) {
            TakeInput();
            Zoom((delta.x + delta.y) * 0.1f);
        } else {
            ReleaseInput();
        }
    } else {
        ReleaseInput();
        m_Mode = CameraMode::None;
    }

    // The whole pending turn is applied and 60 percent of it stays for the next update, so a drag
    // eases out to 2.5 times its first step: 100 pixels turn 0.06 radians at once and about 0.15
    // in total. The decay counts updates, not time.
    m_Pitch = std::clamp(m_Pitch + m_PitchDelta, -PitchLimit, PitchLimit);
    m_Yaw += m_YawDelta;
    m_LastMousePosition = input.Mouse;
    m_PitchDelta *= 0.6f;
    m_YawDelta *= 0.6f;
    if (m_Mode == CameraMode::Orbit)
        m_Position = ComputePosition();
    UpdateView();
}

// The speed change is applied before this frame's first flight step.
void EditorCamera::Fly(Timestep ts, const EditorCameraInput& input, glm::vec2 delta)
{
    if (input.ScrollY != 0.0f)
        m_FlySpeed = std::clamp(m_FlySpeed + input.ScrollY * 0.3f * m_FlySpeed, MinFlySpeed, MaxFlySpeed);
    TakeInput();
    Rotate(delta);

    float speed = m_FlySpeed;
    // The boost is stronger at low speeds: 0.002 is multiplied by about 8.2, while 2 stays at 2
    // through the clamp below.
    if (input.LeftShift)
        speed *= 2.0f - std::log(m_FlySpeed);
    speed = std::clamp(speed, MinFlySpeed, MaxFlySpeed);
    const float step = ts.GetSeconds() * 1000.0f * speed;
    const glm::vec3 forward = GetForwardDirection();
    const glm::vec3 right = GetRightDirection();
    glm::vec3 move(0.0f);
    if (input.Q)
        move.y -= step;
    if (input.E)
        move.y += step;
    if (input.W)
        move += forward * step;
    if (input.S)
        move -= forward * step;
    if (input.D)
        move += right * step;
    if (input.A)
        move -= right * step;
    m_Position += move;
    m_FocalPoint = m_Position + forward * m_Distance;
}

void EditorCamera::Pan(glm::vec2 delta)
{
    const float xFactor = PanFactor(float(GetViewportWidth()));
    const float yFactor = PanFactor(float(GetViewportHeight()));
    m_FocalPoint -= GetRightDirection() * delta.x * xFactor * m_Distance;
    m_FocalPoint += GetUpDirection() * delta.y * yFactor * m_Distance;
}

// Upside down, horizontal mouse motion turns the other way so the drag still follows the mouse.
void EditorCamera::Rotate(glm::vec2 delta)
{
    const float yawSign = GetUpDirection().y < 0.0f ? -1.0f : 1.0f;
    m_YawDelta += yawSign * delta.x * 0.3f;
    m_PitchDelta += delta.y * 0.3f;
}

void EditorCamera::Zoom(float amount)
{
    const float zoomSpeed = std::min(std::pow(std::max(m_Distance * 0.2f, 0.0f), 2.0f), 50.0f);
    m_Distance -= amount * zoomSpeed;
    m_Position = m_FocalPoint - GetForwardDirection() * m_Distance;
    if (m_Distance < 1.0f) {
        m_FocalPoint += GetForwardDirection() * m_Distance;
        m_Distance = 1.0f;
    }
}

glm::quat EditorCamera::GetOrientation() const { return glm::quat(glm::vec3(-m_Pitch, -m_Yaw, 0.0f)); }
glm::vec3 EditorCamera::GetForwardDirection() const { return GetOrientation() * glm::vec3(0.0f, 0.0f, -1.0f); }
glm::vec3 EditorCamera::GetRightDirection() const { return GetOrientation() * glm::vec3(1.0f, 0.0f, 0.0f); }
glm::vec3 EditorCamera::GetUpDirection() const { return GetOrientation() * glm::vec3(0.0f, 1.0f, 0.0f); }

// With the initial angles, distance and focal point this gives about (-4.33, 6.12, -4.33), looking
// down at the origin.
glm::vec3 EditorCamera::ComputePosition() const { return m_FocalPoint - GetForwardDirection() * m_Distance; }

void EditorCamera::UpdateView()
{
    m_ViewMatrix = glm::inverse(glm::translate(glm::mat4(1.0f), m_Position) * glm::mat4_cast(GetOrientation()));
}

} // namespace Tovin
