#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "BenchLitFrame.h"
#include "Tovin/Asset/MaterialTable.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Renderer2D.h"
#include "Tovin/Scene/Components/CoreComponents.h"
#include "Tovin/Scene/Components/LightComponents.h"
#include "Tovin/Scene/Components/RenderComponents.h"

namespace Tovin::Bench {

// The sample's start scene as the player draws it, on the headless Vulkan device: its camera, sun, lamp, spot
// light and procedural sky, the ground slab and the crate, the MuJoCo arms and the pendulum as meshes of their
// geoms' shapes, and the screen-space title; a scene renderer set up as the player's (shadows at resolution 3
// in two cascades, ambient occlusion, SMAA, no grid). Renderer is null without a device.
struct SampleScene : SceneOnDevice {
    double MainThreadMs = 0.0;   // the last frame's prepare, submissions and command recording
    double RenderThreadMs = 0.0; // the last frame's command execution and submit

    SampleScene(uint32_t width, uint32_t height) : SceneOnDevice("Sample")
    {
        if (!Session.Device)
            return;
        Renderer = Ref<SceneRenderer>::Create(Owner, PlayerSpecification(width, height));
        Renderer->GetOptions().ShowGrid = false;
        Renderer->CascadeSplitLambda = 0.92f;
        Renderer->CascadeNearOffset = -5.0f;
        Renderer->CascadeFarOffset = 5.0f;
        Renderer->CascadeOriginBlend = 0.0f;
        Renderer->SetViewportSize(width, height);
        Owner->OnViewportResize(0, 0, width, height);
        Session.Execute();
        Populate();
    }
    // The defaults are the player's settings; only its size is given here, where there is no window.
    static SceneRendererSpecification PlayerSpecification(uint32_t width, uint32_t height)
    {
        SceneRendererSpecification specification;
        specification.ViewportWidth = width;
        specification.ViewportHeight = height;
        return specification;
    }

    // The frame recorded on the main thread, then run as the render thread runs it; the caller waits for the GPU.
    void Record()
    {
        const auto start = std::chrono::steady_clock::now();
        Owner->OnRenderRuntime(Renderer);
        const auto recorded = std::chrono::steady_clock::now();
        Session.Execute();
        const auto executed = std::chrono::steady_clock::now();
        MainThreadMs = std::chrono::duration<double, std::milli>(recorded - start).count();
        RenderThreadMs = std::chrono::duration<double, std::milli>(executed - recorded).count();
    }

    // The command buffers whose timer sections make up the frame: the scene renderer's and its two 2D renderers'.
    std::vector<Ref<RenderCommandBuffer>> FrameCommandBuffers() const
    {
        return {Renderer->GetResources().CommandBuffer, Renderer->GetRenderer2D()->GetCommandBuffer(),
                Renderer->GetScreenSpaceRenderer2D()->GetCommandBuffer()};
    }

private:
    Entity Add(const char* name, const glm::vec3& position, const glm::vec3& rotation = glm::vec3(0.0f))
    {
        Entity entity = Owner->CreateEntity(name);
        TransformComponent& transform = entity.GetComponent<TransformComponent>();
        transform.Translation = position;
        transform.SetRotationEuler(rotation);
        return entity;
    }
    // Every mesh has a material: the geometry pass skips a mesh whose material is not loaded.
    void AddMesh(const char* name, AssetHandle mesh, AssetHandle material, const glm::vec3& position,
                 const glm::vec3& rotation = glm::vec3(0.0f))
    {
        Add(name, position, rotation).AddComponent<StaticMeshComponent>(mesh).MaterialTable->SetMaterial(0, material);
    }
    static AssetHandle Material(const glm::vec3& albedo, float roughness)
    {
        Ref<MaterialAsset> material = Ref<MaterialAsset>::Create();
        material->SetAlbedoColor(albedo);
        material->SetRoughness(roughness);
        material->SetMetalness(0.0f);
        return AssetManager::AddMemoryOnlyAsset(material);
    }

    void Populate()
    {
        Entity camera = Add("Camera", {0.0f, 2.0f, 10.0f});
        camera.AddComponent<CameraComponent>().Camera.SetPerspective(45.0f, 0.1f, 1000.0f);
        Add("Sun", {0.0f, 10.0f, 0.0f}, {2.61799383f, 2.3561945f, 0.0f}).AddComponent<DirectionalLightComponent>();
        PointLightComponent& lamp = Add("Lamp", {-3.0f, 3.0f, 2.0f}).AddComponent<PointLightComponent>();
        lamp.Radiance = {1.0f, 0.8f, 0.6f};
        lamp.Intensity = 2.0f;
        lamp.CastShadows = false;
        SpotLightComponent& spot = Add("Spot", {3.0f, 4.0f, 2.0f}, {0.0f, 0.0f, 1.57079637f}).AddComponent<SpotLightComponent>();
        spot.Radiance = {0.6f, 0.8f, 1.0f};
        spot.Angle = 30.0f;
        spot.Intensity = 3.0f;
        spot.Range = 12.0f;
        SkyLightComponent& sky = Add("Sky", glm::vec3(0.0f)).AddComponent<SkyLightComponent>();
        sky.DynamicSky = true;
        sky.Lod = 1.0f;

        // The sample's ground and crate materials (the crate without its albedo map); the geoms' the default a
        // MuJoCo geom without a material gets (grey, specular 0.5).
        const AssetHandle ground = Material({0.3f, 0.5f, 0.2f}, 0.9f), crate = Material(glm::vec3(1.0f), 0.7f);
        const AssetHandle geom = Material(glm::vec3(0.5f), 0.5f);
        AddMesh("Ground3D", MeshFactory::CreateBox({10.0f, 1.0f, 10.0f}), ground, glm::vec3(0.0f));
        AddMesh("Crate3D", MeshFactory::CreateBox({1.0f, 1.0f, 1.0f}), crate, {0.0f, 1.0f, 0.0f});
        // Three arms of a base, two links and a hand; the pendulum's rod and bob.
        const AssetHandle base = MeshFactory::CreateCylinder(0.15f, 0.2f, 1, 24);
        const AssetHandle link = MeshFactory::CreateCapsule(0.05f, 0.4f, 1, 16);
        const AssetHandle hand = MeshFactory::CreateBox({0.1f, 0.1f, 0.1f});
        for (float x : {-2.5f, 2.0f, 3.5f}) {
            AddMesh("base", base, geom, {x, 0.6f, -1.5f});
            AddMesh("upper_link", link, geom, {x, 1.0f, -1.5f}, {0.0f, 0.0f, 0.4f});
            AddMesh("lower_link", link, geom, {x + 0.3f, 1.4f, -1.5f}, {0.0f, 0.0f, 1.2f});
            AddMesh("hand", hand, geom, {x + 0.6f, 1.5f, -1.5f});
        }
        AddMesh("rod", MeshFactory::CreateCapsule(0.02f, 1.0f, 1, 12), geom, {-1.0f, 2.0f, -2.5f});
        AddMesh("bob", MeshFactory::CreateSphere(0.12f, 16), geom, {-1.0f, 1.4f, -2.5f});

        Entity title = Add("Title", {20.0f, 1000.0f, 0.0f});
        title.GetComponent<TransformComponent>().Scale = {30.0f, 30.0f, 1.0f};
        TextComponent& text = title.AddComponent<TextComponent>();
        text.TextString = "Sandbox";
        text.ScreenSpace = true;
        text.DropShadow = true;
        text.ShadowDistance = 0.05f;
    }
};

} // namespace Tovin::Bench
