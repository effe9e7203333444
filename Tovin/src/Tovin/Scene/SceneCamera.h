#pragma once

#include <cstdint>

#include "Tovin/Scene/Camera.h"

namespace Tovin {

// Camera of a camera component. Its parameters take effect when the viewport is next set.
class SceneCamera : public Camera {
public:
    enum class ProjectionType : int32_t { Perspective = 0, Orthographic = 1 };

    ~SceneCamera() override = default;

    ProjectionType GetProjectionType() const { return m_ProjectionType; }
    void SetProjectionType(ProjectionType type) { m_ProjectionType = type; }

    // Store the parameters of one projection kind and select it; the matrices change at the next
    // SetViewport. Nothing is validated.
    void SetPerspective(float verticalFOV, float nearClip, float farClip); // degrees
    void SetOrthographic(float size, float nearClip, float farClip);
    // Stores the rectangle and rebuilds both matrices from the selected kind. Width and height are
    // unsigned differences (right < left wraps). An empty rectangle (a minimised window) or a
    // projection type other than the two keeps the matrices as they are.
    void SetViewport(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom);

    float GetPerspectiveVerticalFOV() const { return m_PerspectiveFOV; } // degrees
    float GetPerspectiveNearClip() const { return m_PerspectiveNear; }
    float GetPerspectiveFarClip() const { return m_PerspectiveFar; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    float GetOrthographicNearClip() const { return m_OrthographicNear; }
    float GetOrthographicFarClip() const { return m_OrthographicFar; }

    // Stored as given; the projection is rebuilt when the viewport is next set.
    void SetPerspectiveVerticalFOV(float degrees) { m_PerspectiveFOV = degrees; }
    void SetPerspectiveNearClip(float nearClip) { m_PerspectiveNear = nearClip; }
    void SetPerspectiveFarClip(float farClip) { m_PerspectiveFar = farClip; }
    void SetOrthographicSize(float size) { m_OrthographicSize = size; }
    void SetOrthographicNearClip(float nearClip) { m_OrthographicNear = nearClip; }
    void SetOrthographicFarClip(float farClip) { m_OrthographicFar = farClip; }

    uint32_t GetViewportLeft() const { return m_ViewportLeft; }
    uint32_t GetViewportTop() const { return m_ViewportTop; }
    uint32_t GetViewportRight() const { return m_ViewportRight; }
    uint32_t GetViewportBottom() const { return m_ViewportBottom; }

private:
    ProjectionType m_ProjectionType = ProjectionType::Perspective;
    float m_PerspectiveFOV = 45.0f;
    float m_PerspectiveNear = 0.1f;
    float m_PerspectiveFar = 1000.0f;
    float m_OrthographicSize = 10.0f;
    float m_OrthographicNear = -1.0f;
    float m_OrthographicFar = 1.0f;
    // The last viewport rectangle, kept in this order.
    uint32_t m_ViewportBottom = 0;
    uint32_t m_ViewportRight = 0;
    uint32_t m_ViewportTop = 0;
    uint32_t m_ViewportLeft = 0;
};

} // namespace Tovin
