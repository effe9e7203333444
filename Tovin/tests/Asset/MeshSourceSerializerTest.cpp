/*
 * Drives a mesh source import end to end: it registers a real GLB and a text file posing as an
 * FBX, then asks the editor's asset manager for both. The good one must yield geometry, a skeleton
 * and a clip by name, the bad one nothing but a logged error. At the end the active manager is
 * swapped out and the serializer is called directly.
 */
#include <gtest/gtest.h>

#include "Asset/ModelFixtures.h"
#include "Support/AssetFixtures.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Renderer/Assets/MeshSourceSerializer.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/MeshSource.h"

using namespace Tovin;
using namespace Tovin::Testing;

// The editor's manager imports a registered model file, and a clip of it on the first request.
TEST(MeshSourceSerializer, TheEditorManagerImportsModelsAndTheirClips)
{
    SetMainThread();
    NullRendererScope renderer;
    TestProject project;
    std::filesystem::create_directories(project.AssetDirectory() / "Models");
    WriteGlb(project.AssetDirectory() / "Models" / "walker.glb", SkinnedTriangleGltf());
    project.Write("Models/broken.fbx", "not a model");
    project.WriteRegistry({{70, "Models/walker.glb", "MeshSource"}, {71, "Models/broken.fbx", "MeshSource"}});
    ActiveEditorProject editor(project);

    Ref<MeshSource> source = editor->GetAsset(70).As<MeshSource>();
    ASSERT_TRUE(source);
    EXPECT_EQ(uint64_t(source->Handle), 70u);
    EXPECT_EQ(source->GetVertices().size(), 3u);
    ASSERT_TRUE(source->GetSkeleton());
    // The fixture's clip is named "x|Walk", so this passes only if the part before the bar need
    // not be given.
    const Animation* clip = source->GetAnimation("Walk", source->GetSkeleton(), false, 0, {}, {}, false);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->GetNumTracks(), 3u);
    EXPECT_EQ(source->GetAnimation("Walk", source->GetSkeleton(), false, 0, {}, {}, false), clip); // cached
    {
        // The block ends this capture before the next one begins, so each check reads its own
        // text.
        LogCapture log;
        EXPECT_FALSE(source->GetAnimation("Run", source->GetSkeleton(), false, 0, {}, {}, false));
        EXPECT_TRUE(log.Contains("Animation 'Run' not found in mesh source file")) << log.Text();
    }

    LogCapture log;
    EXPECT_FALSE(editor->GetAsset(71));
    EXPECT_TRUE(log.Contains("error: [Mesh] Failed to load mesh file: ")) << log.Text();
    // Without the editor's manager nothing is imported.
    Ref<Asset> none;
    AssetMetadata metadata;
    metadata.Handle = 70;
    metadata.Type = AssetType::MeshSource;
    metadata.FilePath = "Models/walker.glb";
    Project::SetActiveAssetManager(nullptr);
    EXPECT_FALSE(MeshSourceSerializer().TryLoadData(metadata, none));
    // Puts the editor's manager back before the scopes above unwind.
    Project::SetActiveAssetManager(editor.Manager());
}
