#include <glm/glm.hpp>

#include "InternalCalls.g.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Script/ScriptCall.h"

// The camera rows that are more than one field: the projection type, kept twice (the component's copy for
// scripts, the camera's for rendering), the two projection setters, and the conversions between pixels and
// world space. The light rows are all field rows. Nothing is validated: a script may set a far clip below
// the near clip, and an empty viewport gives infinite or NaN positions.
namespace Tovin::InternalCalls {

void CameraComponent_SetProjectionType(uint64_t entityID, int32_t type)
{
    ScriptCall call("CameraComponent_SetProjectionType");
    auto* camera = call.Component<CameraComponent>(entityID);
    if (!camera)
        return;
    camera->ProjectionType = type;
    camera->Camera.SetProjectionType(SceneCamera::ProjectionType(type));
}

void CameraComponent_SetPerspective(uint64_t entityID, float degrees, float nearClip, float farClip)
{
    ScriptCall call("CameraComponent_SetPerspective");
    if (auto* camera = call.Component<CameraComponent>(entityID))
        camera->Camera.SetPerspective(degrees, nearClip, farClip);
}

void CameraComponent_SetOrthographic(uint64_t entityID, float size, float nearClip, float farClip)
{
    ScriptCall call("CameraComponent_SetOrthographic");
    if (auto* camera = call.Component<CameraComponent>(entityID))
        camera->Camera.SetOrthographic(size, nearClip, farClip);
}

// The pixel is taken in the camera's last viewport, y down from its top; the direction is of length 1.
void CameraComponent_GetRayDirection(uint64_t entityID, glm::vec2* screenPosition, glm::vec3* direction)
{
    ScriptCall call("CameraComponent_GetRayDirection");
    Entity entity = call.Entity(entityID);
    const auto* camera = call.Component<CameraComponent>(entity);
    if (!camera || !call.NotNull(screenPosition, "screenPosition") || !call.NotNull(direction, "direction"))
        return;
    const SceneCamera& sceneCamera = camera->Camera;
    const glm::mat4 inverseProjection = glm::inverse(sceneCamera.GetProjectionMatrix());
    const glm::mat4 world = call.Scene()->GetWorldSpaceTransformMatrix(entity);
    const uint32_t left = sceneCamera.GetViewportLeft();
    const uint32_t top = sceneCamera.GetViewportTop();
    const float width = float(uint32_t(sceneCamera.GetViewportRight() - left));
    const float height = float(uint32_t(sceneCamera.GetViewportBottom() - top));
    const glm::vec2 ndc((screenPosition->x - float(left)) / width * 2.0f - 1.0f,
                        (1.0f - (screenPosition->y - float(top)) / height) * 2.0f - 1.0f);
    const glm::vec4 view = inverseProjection * glm::vec4(ndc, 1.0f, 1.0f);
    const glm::vec3 worldDirection = glm::vec3(world * glm::vec4(glm::vec3(view), 0.0f));
    *direction = worldDirection / glm::length(worldDirection);
}

// The pixel of a world point in the scene's viewport, from its lower-left corner with y up.
void CameraComponent_ToScreenSpace(uint64_t entityID, glm::vec3* worldPosition, glm::vec2* screenPosition)
{
    ScriptCall call("CameraComponent_ToScreenSpace");
    Entity entity = call.Entity(entityID);
    const auto* camera = call.Component<CameraComponent>(entity);
    if (!camera || !call.NotNull(worldPosition, "worldPosition") || !call.NotNull(screenPosition, "screenPosition"))
        return;
    Scene* scene = call.Scene();
    const float width = float(scene->GetViewportWidth());
    const float height = float(scene->GetViewportHeight());
    const glm::mat4 view = glm::inverse(scene->GetWorldSpaceTransformMatrix(entity));
    const glm::vec4 clip = camera->Camera.GetProjectionMatrix() * view * glm::vec4(*worldPosition, 1.0f);
    *screenPosition = {(clip.x / clip.w * 0.5f + 0.5f) * width, (clip.y / clip.w * 0.5f + 0.5f) * height};
}

} // namespace Tovin::InternalCalls
