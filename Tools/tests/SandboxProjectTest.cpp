#include <gtest/gtest.h>

#include <yaml-cpp/yaml.h>

#include "SandboxScripts.h"
#include "Support/StubAssetManager.h"
#include "Support/TestSupport.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {
    const std::filesystem::path kSandbox = TV_SANDBOX_DIR;

    // Keeps the memory-only assets (the default font) so they are written as 0, and knows the MuJoCo scenes
    // of the pendulum (handle 1500) and the arm (1501), the static meshes of the ground (1711) and the crate
    // (1710) and their materials (1300, 1301), the graph arms' motion graphs (1600, 1601), and the waver's
    // animation graph, mesh source, mesh and clips (1650, 1705, 1715, 1730, 1731) as the registry does.
    class MemoryManager : public StubAssetManager<> {
    public:
        void AddMemoryOnlyAsset(Ref<Asset> asset) override { m_Memory.insert(asset->Handle); }
        bool IsMemoryAsset(AssetHandle handle) override { return m_Memory.contains(handle); }
        bool IsAssetHandleValid(AssetHandle handle) override { return GetAssetType(handle) != AssetType::None; }
        AssetType GetAssetType(AssetHandle handle) override
        {
            switch (uint64_t(handle)) {
            case 1500: case 1501: return AssetType::MujocoScene;
            case 1710: case 1711: return AssetType::StaticMesh;
            case 1300: case 1301: return AssetType::Material;
            case 1600: case 1601: return AssetType::MotionGraph;
            case 1650: return AssetType::AnimationGraph;
            case 1705: return AssetType::MeshSource;
            case 1715: return AssetType::Mesh;
            case 1730: case 1731: return AssetType::Animation;
            default: return AssetType::None;
            }
        }

    private:
        std::unordered_set<AssetHandle> m_Memory;
    };
}

TEST(SandboxProjectTest, SceneFileIsWhatTheSceneSerializerWrites)
{
    Project::SetActiveAssetManager(Ref<MemoryManager>::Create());
    KnowTheSandboxScripts();
    const std::string text = ReadTextFile(kSandbox / "Assets" / "Scenes" / "Sandbox.tscene");
    Ref<Scene> scene = Ref<Scene>::Create("Sandbox", true, false);
    ASSERT_TRUE(SceneSerializer(scene).DeserializeFromYAML(text));
    YAML::Emitter out;
    SceneSerializer(scene).SerializeToYAML(out);
    EXPECT_EQ(std::string(out.c_str()) + "\n", text);
    Project::SetActiveAssetManager(nullptr);
    FakeScripts::Reset();
}
