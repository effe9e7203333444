/*
 * Builds a small lit scene with a fixed camera and gives tests the means to check a rendered
 * picture of it. CreateFixtureScene places the boxes, camera and lights and keeps the view matrix;
 * Project uses that matrix to turn a world point into a pixel, and FixtureRegion averages the
 * colour around such a pixel.
 */
#include "Support/FixtureScene.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/MaterialTable.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/MeshFactory.h"

namespace Tovin::Testing {
namespace {

void AddBox(Scene& scene, const glm::vec3& size, const glm::vec3& position, const glm::vec3& albedo)
{
    Entity box = scene.CreateEntity("Box");
    box.GetComponent<TransformComponent>().Translation = position;
    StaticMeshComponent& mesh = box.AddComponent<StaticMeshComponent>(MeshFactory::CreateBox(size));
    Ref<MaterialAsset> material = Ref<MaterialAsset>::Create();
    material->SetAlbedoColor(albedo);
    // Each box gets a material of its own in slot 0, so colouring one leaves the other alone.
    mesh.MaterialTable->SetMaterial(0, AssetManager::AddMemoryOnlyAsset(material));
}

} // namespace

FixtureScene CreateFixtureScene()
{
    FixtureScene fixture;
    fixture.Scene = Ref<Scene>::Create("Fixture");
    Scene& scene = *fixture.Scene;
    AddBox(scene, {10.0f, 1.0f, 10.0f}, {0.0f, 0.0f, 0.0f}, {0.3f, 0.5f, 0.2f});
    AddBox(scene, {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, glm::vec3(0.8f));

    fixture.Camera = scene.CreateEntity("Camera");
    fixture.Camera.AddComponent<CameraComponent>();
    fixture.View = glm::lookAt(glm::vec3(0.0f, 3.0f, 6.0f), glm::vec3(0.0f, 0.5f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    // The view matrix maps world to camera, so its inverse places the camera in the world: column
    // 3 is the position (0, 3, 6), and the upper 3 x 3 part is a pure rotation, as quat_cast
    // needs.
    const glm::mat4 world = glm::inverse(fixture.View);
    TransformComponent& cameraTransform = fixture.Camera.GetComponent<TransformComponent>();
    cameraTransform.Translation = glm::vec3(world[3]);
    cameraTransform.SetRotation(glm::quat_cast(glm::mat3(world)));

    fixture.Sun = scene.CreateEntity("Sun");
    fixture.Sun.AddComponent<DirectionalLightComponent>();
    fixture.Sun.GetComponent<TransformComponent>().SetRotationEuler({2.6179939f, 2.3561945f, 0.0f});

    Entity lamp = scene.CreateEntity("Lamp");
    PointLightComponent& light = lamp.AddComponent<PointLightComponent>();
    light.Radiance = {1.0f, 0.0f, 0.0f};
    light.Intensity = 10.0f;
    light.Radius = 2.5f;
    lamp.GetComponent<TransformComponent>().Translation = {2.0f, 1.0f, 2.0f};

    scene.OnViewportResize(0, 0, FixtureScene::Width, FixtureScene::Height);
    return fixture;
}

glm::ivec2 FixtureScene::Project(const glm::vec3& point) const
{
    // The projection is read from the component at each call, while View stays as built: moving
    // the camera entity later does not change the result.
    const glm::mat4 projection = Camera.GetComponent<CameraComponent>().Camera.GetProjectionMatrix();
    const glm::vec4 clip = projection * View * glm::vec4(point, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // Clip space has y up and the picture has rows from the top, so y is flipped. The look-at
    // target (0, 0.5, 0) has ndc (0, 0) and lands on (128, 72). Points outside the view give
    // pixels outside the picture.
    return {int((ndc.x * 0.5f + 0.5f) * Width), int((0.5f - ndc.y * 0.5f) * Height)};
}

glm::vec3 FixtureRegion(const uint8_t* picture, uint32_t channels, glm::ivec2 centre)
{
    glm::vec3 sum(0.0f);
    for (int dy = -2; dy <= 2; dy++)
        for (int dx = -2; dx <= 2; dx++) {
            // Clamping repeats edge pixels, so the divisor is 25 everywhere: around (0, 0), the
            // corner pixel counts 9 times. Rows are taken as tightly packed, and the mean stays in
            // the range 0 to 255.
            const int x = glm::clamp(centre.x + dx, 0, int(FixtureScene::Width) - 1);
            const int y = glm::clamp(centre.y + dy, 0, int(FixtureScene::Height) - 1);
            const uint8_t* pixel = picture + (size_t(y) * FixtureScene::Width + size_t(x)) * channels;
            sum += glm::vec3(pixel[0], pixel[1], pixel[2]);
        }
    return sum / 25.0f;
}

} // namespace Tovin::Testing
