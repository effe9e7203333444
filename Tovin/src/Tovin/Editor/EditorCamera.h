#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Tovin/Core/Timestep.h"
#include "Tovin/Scene/Camera.h"

namespace Tovin {

enum class CameraMode : int32_t { None = 0, Fly = 1, Orbit = 2 };

// One frame of the input the editor camera reacts to.
struct EditorCameraInput {
    glm::vec2 Mouse = {0.0f, 0.0f}; // pixels
    bool LeftButton = false;
    bool MiddleButton = false;
    bool RightButton = false;
    bool LeftAlt = false;
    bool LeftShift = false;
    bool LeftControl = false;
    bool RightControl = false;
    bool W = false, A = false, S = false, D = false, Q = false, E = false;
    float ScrollY = 0.0f;        // this frame's vertical scroll
    bool WantsTextInput = false; // an overlay text field has the keyboard

    // From the input state and the overlay UI.
    static EditorCameraInput Gather();
};

// Free camera: orbits its focal point while Left Alt is held (middle button pans, left turns, right
// zooms) and flies while the right button is held (W A S D, Q and E down and up, scroll for speed).
// Input is read only while active. Main thread only.
class EditorCamera : public Camera {
public:
    EditorCamera(float fovDegrees, float width, float height, float nearClip, float farClip);
    ~EditorCamera() override = default;

    void OnUpdate(Timestep ts) { OnUpdate(ts, EditorCameraInput::Gather()); }
    void OnUpdate(Timestep ts, const EditorCameraInput& input);
    // Rebuilds the projections for a new non-empty size; the bounds are stored in any case.
    void SetViewportSize(uint32_t width, uint32_t height);
    void Zoom(float amount);

    void SetActive(bool active) { m_Active = active; }
    bool IsActive() const { return m_Active; }

    glm::quat GetOrientation() const;
    glm::vec3 GetForwardDirection() const;
    glm::vec3 GetRightDirection() const;
    glm::vec3 GetUpDirection() const;

    const glm::mat4& GetViewMatrix() const { return m_ViewMatrix; }
    const glm::vec3& GetPosition() const { return m_Position; }
    const glm::vec3& GetDirection() const { return m_Direction; } // Euler angles, degrees
    const glm::vec3& GetFocalPoint() const { return m_FocalPoint; }
    float GetDistance() const { return m_Distance; }
    float GetFlySpeed() const { return m_FlySpeed; }
    float GetPitch() const { return m_Pitch; }
    float GetYaw() const { return m_Yaw; }
    float GetNearClip() const { return m_NearClip; }
    float GetFarClip() const { return m_FarClip; }
    float GetVerticalFOV() const { return m_VerticalFOV; } // radians
    CameraMode GetMode() const { return m_Mode; }
    uint32_t GetViewportWidth() const { return m_ViewportRight - m_ViewportLeft; }
    uint32_t GetViewportHeight() const { return m_ViewportBottom - m_ViewportTop; }

private:
    void SetPerspective(float width, float height);
    void UpdateView();
    glm::vec3 ComputePosition() const;
    void Fly(Timestep ts, const EditorCameraInput& input, glm::vec2 delta);
    void Pan(glm::vec2 delta);
    void Rotate(glm::vec2 delta);

    glm::mat4 m_ViewMatrix = glm::mat4(1.0f);
    glm::vec3 m_Position = {0.0f, 0.0f, 0.0f};
    glm::vec3 m_Direction = {0.0f, 0.0f, 0.0f};
    glm::vec3 m_FocalPoint = {0.0f, 0.0f, 0.0f};
    float m_VerticalFOV;
    float m_NearClip;
    float m_FarClip;
    bool m_Active = false;
    glm::vec2 m_LastMousePosition = {0.0f, 0.0f};
    float m_Distance = 8.660254f; // |(5, 5, 5)|
    float m_FlySpeed = 0.002f;     // world units per millisecond
    float m_Pitch = 0.785398f;
    float m_Yaw = 2.3561945f;
    float m_PitchDelta = 0.0f; // pending turn, damped every update
    float m_YawDelta = 0.0f;
    CameraMode m_Mode = CameraMode::Orbit;
    uint32_t m_ViewportLeft = 0;
    uint32_t m_ViewportTop = 0;
    uint32_t m_ViewportRight = 1280;
    uint32_t m_ViewportBottom = 720;
};

} // namespace Tovin
