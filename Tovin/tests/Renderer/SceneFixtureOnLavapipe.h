#pragma once

#include <vector>

#include "Renderer/LavapipeRenderer.h"
#include "Support/FixtureScene.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/SceneRenderer/ScenePrepare.h"
#include "Tovin/Scene/Entity.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Testing {

// The fixture scene, built in memory: a green ground slab, a grey crate on it, the sample's sun and a red
// point light, no sky light; drawn by an immediate renderer on lavapipe and read back as 8-bit pixels.
class SceneFixtureOnLavapipe : public RendererOnLavapipe {
protected:
    static constexpr uint32_t kWidth = FixtureScene::Width, kHeight = FixtureScene::Height;

    void SetUp() override
    {
        RendererOnLavapipe::SetUp();
        Project::SetActiveAssetManager(m_Assets);
        m_Fixture = CreateFixtureScene();
        m_Scene = m_Fixture.Scene;
        m_Camera = m_Fixture.Camera;
        m_Sun = m_Fixture.Sun;
        CreateRenderer(FixtureSpecification());
    }

    // Four cascades, the fixture's size, immediate.
    static SceneRendererSpecification FixtureSpecification()
    {
        SceneRendererSpecification specification;
        specification.NumShadowCascades = 4;
        specification.ViewportWidth = kWidth;
        specification.ViewportHeight = kHeight;
        specification.Immediate = true;
        return specification;
    }

    // Replaces the renderer, without the grid.
    void CreateRenderer(const SceneRendererSpecification& specification)
    {
        m_Renderer = Ref<SceneRenderer>::Create(m_Scene, specification);
        m_Renderer->GetOptions().ShowGrid = false;
    }

    void TearDown() override
    {
        m_Renderer = nullptr;
        m_Scene = nullptr;
        m_Fixture = {};
        Project::SetActiveAssetManager(nullptr);
        m_Assets->Shutdown();
        AssetImporter::Shutdown();
        RendererOnLavapipe::TearDown();
    }

    // One frame, read back as 8-bit pixels, rows from the top.
    std::vector<glm::u8vec4> Render()
    {
        ScenePrepare::Prepare(*m_Scene, m_Renderer, m_Camera, 0, 0, kWidth, kHeight);
        m_Renderer->FlushDrawList();
        Device()->waitForIdle();
        return ReadHalfPixels(Device(), m_Renderer->GetFinalPassImage()->GetTexture());
    }

    glm::ivec2 Project(const glm::vec3& point) const { return m_Fixture.Project(point); }
    static glm::vec3 Region(const std::vector<glm::u8vec4>& picture, glm::ivec2 centre)
    {
        return FixtureRegion(&picture[0].x, 4, centre);
    }
    static float Mean(const glm::vec3& colour) { return (colour.r + colour.g + colour.b) / 3.0f; }

    Ref<RuntimeAssetManager> m_Assets = Ref<RuntimeAssetManager>::Create();
    FixtureScene m_Fixture;
    Ref<Scene> m_Scene;
    Ref<SceneRenderer> m_Renderer;
    Entity m_Camera;
    Entity m_Sun;
};

} // namespace Tovin::Testing
