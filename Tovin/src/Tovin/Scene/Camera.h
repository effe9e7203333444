#pragma once

#include <glm/glm.hpp>

namespace Tovin {

// Base of every camera: the projections the renderer draws with. The main projection has reversed
// depth (near plane at depth 1); the standard-depth one maps near to 0.
class Camera {
public:
    Camera() = default;
    Camera(const glm::mat4& projection, const glm::mat4& standardDepthProjection)
        : m_ProjectionMatrix(projection), m_StandardDepthProjectionMatrix(standardDepthProjection) {}
    virtual ~Camera() = default;

    float GetExposure() const { return m_Exposure; }
    float& GetExposure() { return m_Exposure; }
    const glm::mat4& GetProjectionMatrix() const { return m_ProjectionMatrix; }
    const glm::mat4& GetStandardDepthProjectionMatrix() const { return m_StandardDepthProjectionMatrix; }
    void SetProjectionMatrix(const glm::mat4& projection, const glm::mat4& standardDepthProjection)
    {
        m_ProjectionMatrix = projection;
        m_StandardDepthProjectionMatrix = standardDepthProjection;
    }

protected:
    float m_Exposure = 0.8f;
    glm::mat4 m_ProjectionMatrix = glm::mat4(1.0f);
    glm::mat4 m_StandardDepthProjectionMatrix = glm::mat4(1.0f);
};

} // namespace Tovin
