/*
 * Takes one animation clip through an asset pack and back. A mesh source with a skeleton and a
 * compressed clip is built in memory, written together with the assets that refer to it, then
 * loaded by a runtime manager and sampled. The serializers are given only handles, so a manager
 * that holds the assets must be active while writing; the runtime manager replaces it before
 * loading. Sample produces both the input tracks and the expected pose, which ties the two ends of
 * the trip together.
 */
#include <gtest/gtest.h>

#include <map>

#include <glm/gtc/quaternion.hpp>

#include "PackTools/PackWriter.h"
#include "Support/NullRenderer.h"
#include "Support/StubAssetManager.h"
#include "Support/TestSupport.h"
#include "Tovin/Renderer/Assets/AnimationAssetSerializer.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetPack.h"
#include "Tovin/Renderer/Assets/MeshSerializer.h"
#include "Tovin/Renderer/Assets/MeshSourceSerializer.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/AnimationKey.h"
#include "Tovin/Renderer/MeshSource.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Returns null for unknown handles. The map keeps its assets alive until it is cleared.
class HoldingManager : public StubAssetManager<> {
public:
    Ref<Asset> GetAsset(AssetHandle handle) override
    {
        auto it = Assets.find(handle);
        return it != Assets.end() ? it->second : nullptr;
    }
    std::map<AssetHandle, Ref<Asset>> Assets;
};

constexpr AssetHandle SceneHandle = 500, SourceHandle = 1000, StaticHandle = 2000, MeshHandle = 2500,
                      AnimationHandle = 3000;

// Bone b + 1's track: translation (b, t, 0) and a turn about Y of t radians, over one second at 10 samples.
TransformSample Sample(uint32_t track, float t)
{
    TransformSample s;
    s.Translation = {float(track), t, 0.0f};
    s.Rotation = glm::angleAxis(t, glm::vec3(0, 1, 0));
    return s;
}

} // namespace

TEST(AnimationPackTest, PackedClipIsSampledThroughItsAnimationAsset)
{
    ShaderPackScope shaders;
    Project::SetActiveProject(Ref<Project>::Create());
    AssetImporter::Init();
    Ref<HoldingManager> holding = Ref<HoldingManager>::Create();
    Project::SetActiveAssetManager(holding);

    std::vector<Vertex> vertices(8);
    std::vector<Index> indices;
    // The three low bits of i give the corners of a unit cube: 5, binary 101, becomes (1, 0, 1).
    for (int i = 0; i < 8; i++)
        vertices[i].Position = {float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)};
    // The triangles don't form the cube's sides; the modulo just keeps indices within the 8
    // vertices, so face 11 gives (3, 4, 6).
    for (uint32_t face = 0; face < 12; face++)
        indices.push_back({face % 8, (face + 1) % 8, (face + 3) % 8});
    Ref<MeshSource> source = Ref<MeshSource>::Create(vertices, indices, glm::mat4(1.0f));
    source->Handle = SourceHandle;
    auto skeleton = std::make_unique<Skeleton>();
    // Parents are given by index, so each bone is added after its parent, and the matrices are
    // calculated once all are in.
    skeleton->AddBone("Hips", Skeleton::NullIndex, BoneTransform{});
    skeleton->AddBone("Spine", 0, BoneTransform{{0, 1, 0}, 1.0f, glm::quat(1, 0, 0, 0)});
    skeleton->AddBone("Head", 1, BoneTransform{{0, 1, 0}, 1.0f, glm::quat(1, 0, 0, 0)});
    skeleton->CalculateBoneMatrices();
    source->SetSkeleton(std::move(skeleton));
    // One track for root motion and one for each of the three bones. Each track's parent is the
    // one before it, which mirrors the chain Hips, Spine, Head moved up by one.
    std::vector<TransformTrack> tracks(4);
    for (uint32_t i = 0; i < 4; i++) {
        tracks[i].OutputIndex = i;
        tracks[i].ParentIndex = i == 0 ? TrackCodec::NoParent : i - 1;
        // Eleven samples, both ends included, cover exactly one second at 10 samples per second.
        for (int k = 0; k <= 10; k++)
            tracks[i].Samples.push_back(Sample(i, float(k) / 10.0f));
    }
    // The key is built from the clip name and import settings. It has to equal the one an
    // AnimationAsset with the name "Nod" and default settings asks for, or the clip won't be found
    // after loading.
    const uint64_t key = MakeAnimationKey("Nod", false, 0, {}, {}, false);
    source->SetAnimation(key, std::make_unique<Animation>(source->GetSkeleton(), 1.0f, 4,
                                                          CompressTransformTracks(tracks, {10.0f}).Tracks));
    holding->Assets[SourceHandle] = source;
    Ref<StaticMesh> staticMesh = Ref<StaticMesh>::Create(SourceHandle);
    staticMesh->Handle = StaticHandle;
    holding->Assets[StaticHandle] = staticMesh;
    Ref<Mesh> mesh = Ref<Mesh>::Create(SourceHandle, std::vector<uint32_t>{});
    mesh->Handle = MeshHandle;
    holding->Assets[MeshHandle] = mesh;
    Ref<AnimationAsset> animation = Ref<AnimationAsset>::Create(SourceHandle, MeshHandle, "Nod");
    animation->Handle = AnimationHandle;
    holding->Assets[AnimationHandle] = animation;

    TempDirectory directory;
    const std::filesystem::path path = directory.Path() / "AssetPack.tap";
    {
        // The callbacks refer to these serializers, so they are declared before the writer and
        // outlive it.
        MeshSourceSerializer sources;
        StaticMeshSerializer staticMeshes;
        MeshSerializer meshes;
        AnimationAssetSerializer animations;
        PackWriter writer;
        writer.AddScene(SceneHandle, "Scene: Clips");
        const auto add = [&](AssetHandle handle, AssetType type, const AssetSerializer& serializer) {
            // The handle is captured by value because the callback can run after add has returned,
            // when its parameter is gone.
            writer.AddAsset({SceneHandle}, handle, type, 0, [&serializer, handle](StreamWriter& stream, AssetSerializationInfo& info) {
                return serializer.SerializeToAssetPack(handle, stream, info);
            });
        };
        add(SourceHandle, AssetType::MeshSource, sources);
        add(StaticHandle, AssetType::StaticMesh, staticMeshes);
        add(MeshHandle, AssetType::Mesh, meshes);
        add(AnimationHandle, AssetType::Animation, animations);
        ASSERT_TRUE(writer.Write(path, 1)) << writer.GetError();
    }
    // The first manager is taken out and emptied before the pack is opened, so the clip sampled
    // below has to come from the file.
    Project::SetActiveAssetManager(nullptr);
    holding->Assets.clear();
    source = nullptr;

    Ref<RuntimeAssetManager> runtime = Ref<RuntimeAssetManager>::Create();
    runtime->SetAssetPack(AssetPack::Load(path));
    Project::SetActiveAssetManager(runtime);
    {
        // The inner block releases the loaded asset before the runtime manager is shut down.
        Ref<Asset> loaded = runtime->GetAsset(AnimationHandle);
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->GetAssetType(), AssetType::Animation);
        ASSERT_TRUE(runtime->GetAsset(StaticHandle));
        // The asset was created from handles and a clip name, so reaching the clip also takes the
        // mesh source out of the pack.
        const Animation* clip = loaded.As<AnimationAsset>()->GetAnimation();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetNumTracks(), 4u);

        DecompressionContext context;
        ASSERT_TRUE(context.Initialize(clip->GetCompressedTracks()));
        // Half a second falls exactly on sample 5, so interpolation adds no error. Track 2, for
        // example, must give (2, 0.5, 0) and a turn of 0.5 radians.
        context.Seek(0.5f);
        struct Check : TrackWriter {
            void Write(uint32_t track, const glm::quat& rotation, const glm::vec3& translation, const glm::vec3&) override
            {
                const TransformSample expected = Sample(track, 0.5f);
                EXPECT_LT(glm::length(translation - expected.Translation), 1e-4f) << track;
                EXPECT_GT(std::abs(glm::dot(rotation, expected.Rotation)), 1.0f - 1e-6f) << track;
                Written++;
            }
            // Counting the calls makes the test fail if no track is written, as the comparisons
            // inside Write would then never run.
            int Written = 0;
        } check;
        context.DecompressTracks(check);
        EXPECT_EQ(check.Written, 4);
    }
    Project::SetActiveAssetManager(nullptr);
    runtime->Shutdown();
    AssetImporter::Shutdown();
    Project::SetActiveProject(nullptr);
}
