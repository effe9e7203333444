/*
 * Turns stored lens parameters and a viewport rectangle into projection matrices. SetPerspective
 * and SetOrthographic only store values and select the kind; SetViewport computes a reversed-depth
 * and a standard-depth matrix and passes both to SetProjectionMatrix. A parameter change needs
 * another SetViewport call, even with an unchanged rectangle.
 */
#include "Tovin/Scene/SceneCamera.h"

#include <cmath>
#include <initializer_list>

namespace Tovin {

void SceneCamera::SetPerspective(float verticalFOV, float nearClip, float farClip)
{
    m_PerspectiveFOV = verticalFOV;
    m_PerspectiveNear = nearClip;
    m_PerspectiveFar = farClip;
    m_ProjectionType = ProjectionType::Perspective;
}

void SceneCamera::SetOrthographic(float size, float nearClip, float farClip)
{
    m_OrthographicSize = size;
    m_OrthographicNear = nearClip;
    m_OrthographicFar = farClip;
    m_ProjectionType = ProjectionType::Orthographic;
}

// Single precision throughout, in this order: saved scenes and recordings compare the matrices.
void SceneCamera::SetViewport(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom)
{
    m_ViewportLeft = left;
    m_ViewportTop = top;
    m_ViewportRight = right;
    m_ViewportBottom = bottom;
    const uint32_t widthPixels = right - left;
    const uint32_t heightPixels = bottom - top;
    // The rectangle is already stored, so the getters report an empty one too.
    if (widthPixels == 0 || heightPixels == 0)
        return;
    const float width = float(widthPixels);
    const float height = float(heightPixels);

    glm::mat4 reversed(0.0f);
    glm::mat4 standard(0.0f);
    if (m_ProjectionType == ProjectionType::Perspective) {
        const float angle = (m_PerspectiveFOV * 0.017453292f) * 0.5f;
        const float h = std::cos(angle) / std::sin(angle);
        // The vertical angle sets the scale and the aspect adjusts x: 90 degrees at 1600x900 gives
        // h = 1 and w = 0.5625.
        const float w = (h * height) / width;
        const float n = m_PerspectiveNear;
        const float f = m_PerspectiveFar;
        for (glm::mat4* m : {&reversed, &standard}) {
            (*m)[0][0] = w;
            (*m)[1][1] = h;
            (*m)[2][3] = -1.0f;
        }
        // Reversed depth is 1 at the near plane and 0 at the far plane, standard depth the
        // opposite. The view looks down -z and clip w is -z: at z = -n the reversed terms sum to
        // n, and n / n = 1; at z = -f they cancel to 0.
        reversed[2][2] = n / (f - n);
        reversed[3][2] = -(n * f) / (n - f);
        standard[2][2] = f / (n - f);
        standard[3][2] = -(n * f) / (f - n);
    } else if (m_ProjectionType == ProjectionType::Orthographic) {
        const float aspect = width / height;
        // Size is the full view height: 10 at 1600x800 gives an extent of 20, so x spans -10 to 10
        // and y spans -5 to 5.
        const float extent = aspect * m_OrthographicSize;
        const float l = (-extent) * 0.5f;
        const float r = extent * 0.5f;
        const float b = (-m_OrthographicSize) * 0.5f;
        const float t = m_OrthographicSize * 0.5f;
        const float n = m_OrthographicNear;
        const float f = m_OrthographicFar;
        for (glm::mat4* m : {&reversed, &standard}) {
            (*m)[0][0] = 2.0f / (r - l);
            (*m)[1][1] = 2.0f / (t - b);
            (*m)[3][0] = -(l + r) / (r - l);
            (*m)[3][1] = -(b + t) / (t - b);
            (*m)[3][3] = 1.0f;
        }
        reversed[2][2] = -1.0f / (n - f);
        reversed[3][2] = -f / (n - f);
        standard[2][2] = -1.0f / (f - n);
        standard[3][2] = -n / (f - n);
    } else {
        return;
    }
    SetProjectionMatrix(reversed, standard);
}

} // namespace Tovin
