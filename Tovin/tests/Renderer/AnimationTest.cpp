/*
 * Checks how compressed clips are sampled at their end, handed from one Animation to another, and
 * found through a mesh source's cache. RootClip makes a compressed buffer that the Animation built
 * from it takes over and later frees. An AnimationAsset holds a source handle, a mesh handle and a
 * clip name; GetAnimation follows them to the MeshSource, whose cache is keyed by the name
 * together with the root motion settings. The cache tests need the null renderer and the runtime
 * asset scope alive around them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "Scene/SceneTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/Animation.h"
#include "Tovin/Renderer/AnimationAsset.h"
#include "Tovin/Renderer/AnimationKey.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshSource.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

const glm::quat QuarterTurnY = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));

// `trackCount` tracks of 11 samples at 10 per second; the root track runs to (2, 0, 0) and a quarter turn.
CompressedTracks* RootClip(uint32_t trackCount = 1)
{
    std::vector<TransformTrack> tracks(trackCount);
    for (uint32_t i = 0; i < trackCount; i++) {
        tracks[i].OutputIndex = i;
        // Track 0 is the root and the other tracks hang directly under it, unlike the bones of
        // MakeSkeleton, which form a chain.
        tracks[i].ParentIndex = i == 0 ? TrackCodec::NoParent : 0;
        // Eleven samples span ten intervals, so at 10 per second the clip lasts 1.0 s and ends at
        // x = 0.2 x 10 = 2.
        for (uint32_t k = 0; k <= 10; k++) {
            TransformSample sample;
            sample.Translation = glm::vec3(0.2f * float(k), 0, 0);
            sample.Rotation = glm::slerp(glm::quat(1, 0, 0, 0), QuarterTurnY, float(k) / 10.0f);
            tracks[i].Samples.push_back(sample);
        }
    }
    CompressionResult result = CompressTransformTracks(tracks, {10.0f});
    // ASSERT_EQ cannot be used here, since it returns without a value and this function has to
    // return one.
    EXPECT_EQ(result.Error, "");
    // The caller takes ownership and passes it on to an Animation, which frees the buffer.
    return result.Tracks;
}

// Bone i hangs under bone i - 1, and bone 0 has no parent. The matrices are calculated after the
// last bone has been added, so they cover the whole chain.
std::unique_ptr<Skeleton> MakeSkeleton(uint32_t bones)
{
    auto skeleton = std::make_unique<Skeleton>();
    for (uint32_t i = 0; i < bones; i++)
        skeleton->AddBone("Bone" + std::to_string(i), i == 0 ? Skeleton::NullIndex : i - 1, BoneTransform{});
    skeleton->CalculateBoneMatrices();
    return skeleton;
}

void ExpectEnd(const Animation& clip, const glm::vec3& translation, const glm::quat& rotation, const char* name)
{
    EXPECT_LT(glm::length(clip.GetRootTranslationEnd() - translation), 1e-4f) << name;
    // q and -q are the same rotation, hence the absolute value. A dot product above 1 - 1e-6
    // allows a difference of about 0.16 degrees.
    EXPECT_GT(std::abs(glm::dot(clip.GetRootRotationEnd(), rotation)), 1.0f - 1e-6f) << name;
}

} // namespace

TEST(AnimationTest, SamplesTheEndOfTheRootTrack)
{
    ExpectEnd(Animation(nullptr, 1.0f, 1, RootClip()), {2, 0, 0}, QuarterTurnY, "whole clip");
    // The end is taken at the clip's duration but no later than the last sample: 7 s gives the
    // same pose as 1 s, while 0.5 s below falls on sample 5, with x = 0.2 x 5 = 1 and half the
    // turn.
    ExpectEnd(Animation(nullptr, 7.0f, 1, RootClip()), {2, 0, 0}, QuarterTurnY, "duration past the buffer");
    ExpectEnd(Animation(nullptr, 0.5f, 1, RootClip()), {1, 0, 0},
              glm::slerp(glm::quat(1, 0, 0, 0), QuarterTurnY, 0.5f), "half way");
    ExpectEnd(Animation(nullptr, 1.0f, 0, nullptr), {0, 0, 0}, glm::quat(1, 0, 0, 0), "null buffer");

    CompressedTracks* version11 = RootClip();
    // A buffer of this version is not sampled: the root end stays at identity, while track count
    // and duration keep the values given to the constructor.
    version11->AlgorithmVersion = 11;
    const Animation refused(nullptr, 1.0f, 1, version11);
    ExpectEnd(refused, {0, 0, 0}, glm::quat(1, 0, 0, 0), "version 11");
    EXPECT_EQ(refused.GetNumTracks(), 1u);
    EXPECT_FLOAT_EQ(refused.GetDuration(), 1.0f);
}

TEST(AnimationTest, MovingAClipHandsOverItsBufferWhichIsFreedOnce)
{
    // Compared with the count at the start rather than with zero, so allocations living elsewhere
    // do not matter.
    const size_t before = GetAnimationAllocator().GetLiveBytes();
    {
        Animation source(nullptr, 1.0f, 1, RootClip());
        const CompressedTracks* buffer = source.GetCompressedTracks();
        Animation moved(std::move(source));
        Animation assigned(nullptr, 1.0f, 1, RootClip());
        // `assigned` already owns a buffer, which the assignment has to free; if it were dropped,
        // the live bytes after the block would stay above `before`.
        assigned = std::move(moved);
        // All three objects are destroyed at the end of the block, so a moved-from clip that kept
        // its pointer would free the buffer a second time.
        EXPECT_EQ(source.GetCompressedTracks(), nullptr);
        EXPECT_EQ(moved.GetCompressedTracks(), nullptr);
        EXPECT_EQ(assigned.GetCompressedTracks(), buffer);
        ExpectEnd(assigned, {2, 0, 0}, QuarterTurnY, "moved");
        EXPECT_GT(GetAnimationAllocator().GetLiveBytes(), before);
    }
    EXPECT_EQ(GetAnimationAllocator().GetLiveBytes(), before);
}

TEST(AnimationTest, AssetMasksAreSetForNonZeroComponents)
{
    const AnimationAsset asset(1, 2, "Walk", true, 3, {0.5f, 0.0f, -1.0f}, {0.0f, 2.0f, 0.0f}, true, 1.5f);
    // A component counts when it differs from zero, whatever its sign: (0.5, 0, -1) gives (true,
    // false, true).
    EXPECT_EQ(asset.GetRootTranslationMask(), glm::bvec3(true, false, true));
    EXPECT_EQ(asset.GetRootRotationMask(), glm::bvec3(false, true, false));
    EXPECT_EQ(asset.GetAnimationName(), "Walk");
    EXPECT_EQ(asset.GetRootBoneIndex(), 3u);
    EXPECT_TRUE(asset.GetExtractRootMotion());
    EXPECT_TRUE(asset.GetDiscardRootMotion());
    EXPECT_FLOAT_EQ(asset.GetPlaybackSpeed(), 1.5f);
    EXPECT_EQ(asset.Handle, 0u);
}

class ClipCacheTest : public testing::Test {
protected:
    Ref<MeshSource> AddSource(std::unique_ptr<Skeleton> skeleton, bool fromPack)
    {
        Ref<MeshSource> source = Ref<MeshSource>::Create();
        source->SetSkeleton(std::move(skeleton));
        source->SetLoadedFromPack(fromPack);
        AssetManager::AddMemoryOnlyAsset(source);
        return source;
    }

    // These settings have to equal those of the lookups below, in the same order GetAnimation
    // takes them after the skeleton. A difference in one of them makes another key and the lookup
    // misses.
    uint64_t Key(const char* name, bool extract = false) { return MakeAnimationKey(name, extract, 0, {}, {}, false); }

    // Declared before the assets, so it is destroyed after them and they never outlive the
    // renderer.
    NullRendererScope m_Renderer;
    ScopedRuntimeAssets m_Assets;
};

TEST_F(ClipCacheTest, AssetResolvesThroughTheSourceCache)
{
    Ref<MeshSource> source = AddSource(MakeSkeleton(2), true);
    // Three tracks for two bones are accepted, so a clip may have one track more than the skeleton
    // has bones; the six tracks for four bones in the next test are refused.
    source->SetAnimation(Key("Walk"), std::make_unique<Animation>(nullptr, 1.0f, 3, RootClip(3)));
    const AssetHandle mesh = AssetManager::AddMemoryOnlyAsset(Ref<Mesh>::Create(source->Handle, std::vector<uint32_t>{}));
    Ref<MeshSource> bare = AddSource(nullptr, true);
    const AssetHandle bareMesh = AssetManager::AddMemoryOnlyAsset(Ref<Mesh>::Create(bare->Handle, std::vector<uint32_t>{}));

    const Animation* clip = AnimationAsset(source->Handle, mesh, "Walk").GetAnimation();
    ASSERT_NE(clip, nullptr);
    // The cached clip had no skeleton: it takes the requester's.
    EXPECT_EQ(clip->GetSkeleton(), source->GetSkeleton());
    EXPECT_EQ(AnimationAsset(source->Handle, mesh, "Walk").GetAnimation(), clip);
    EXPECT_EQ(source->GetAnimations().size(), 1u);

    // Each row breaks the way from handles to clip at another point: a handle that is not
    // registered, an asset of the wrong type, or a source with no skeleton.
    struct Case {
        const char* Name;
        AssetHandle Source, Mesh;
    } missing[] = {
        {"no source", 12345, mesh},
        {"no mesh", source->Handle, 12345},
        {"the source as mesh", source->Handle, source->Handle},
        {"mesh without skeleton", bare->Handle, bareMesh},
    };
    for (const Case& c : missing)
        EXPECT_EQ(AnimationAsset(c.Source, c.Mesh, "Walk").GetAnimation(), nullptr) << c.Name;
}

TEST_F(ClipCacheTest, PackMissesAndMismatchedClipsGiveNullWithAnError)
{
    Ref<MeshSource> source = AddSource(MakeSkeleton(4), true);
    const Skeleton* skeleton = source->GetSkeleton();
    source->SetAnimation(Key("Six"), std::make_unique<Animation>(skeleton, 1.0f, 6, RootClip(6)));
    source->SetAnimation(Key("Empty"), std::make_unique<Animation>(skeleton, 0.0f, 0, nullptr));

    LogCapture log;
    // The second request finds the miss already stored in the cache, so the error is logged once
    // and not on each call.
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(source->GetAnimation("Run", skeleton, false, 0, {}, {}, false), nullptr);
    EXPECT_EQ(log.Count(fmt::format("Animation 'Run' is not in the packed mesh source {}", uint64_t(source->Handle))), 1u)
        << log.Text();
    // The same name with other settings is another clip.
    EXPECT_EQ(source->GetAnimation("Run", skeleton, true, 0, {}, {}, false), nullptr);
    // Six, Empty and the two misses for Run, one per root motion setting: a miss takes up an entry
    // too.
    EXPECT_EQ(source->GetAnimations().size(), 4u);

    EXPECT_EQ(source->GetAnimation("Six", skeleton, false, 0, {}, {}, false), nullptr);
    EXPECT_TRUE(log.Contains("Animation 'Six' has 6 tracks, skeleton has 4 bones")) << log.Text();
    // A clip the pack could not read is handed out empty.
    const Animation* empty = source->GetAnimation("Empty", skeleton, false, 0, {}, {}, false);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCompressedTracks(), nullptr);

    // A source not from the pack, with no file to import from, has no clip either.
    Ref<MeshSource> memory = AddSource(MakeSkeleton(1), false);
    EXPECT_EQ(memory->GetAnimation("Walk", memory->GetSkeleton(), false, 0, {}, {}, false), nullptr);
}
