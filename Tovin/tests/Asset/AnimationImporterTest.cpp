/*
 * Checks the path from a model scene to a compressed clip: clip names are read, a skeleton is
 * built, channels become one track per bone behind a root-motion track, and the tracks are
 * resampled to a common key count and compressed. Scenes are built in memory or written as glTF
 * files into the scope's directory. Some tests call the middle stages directly, and one compares a
 * decompressed clip with their output. Track 0 is root motion, so the bone with index b is found
 * at track b + 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "Asset/ModelFixtures.h"
#include "Asset/ModelImportScope.h"
#include "Support/LogCapture.h"
#include "Tovin/Renderer/Assets/AnimationImportTracks.h"
#include "Tovin/Renderer/Assets/AnimationImporter.h"
#include "Tovin/Renderer/Assets/AssimpMeshImporter.h"
#include "Tovin/Renderer/Animation.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/Skeleton.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

glm::mat4 At(const glm::vec3& translation) { return glm::translate(glm::mat4(1.0f), translation); }

// Root > Hips (0, 1, 0) > Spine, Tail (0, 0, -1), Prop (1, 0, 0); the mesh is skinned to Hips and Spine, the
// clip "Wag" moves Tail and holds Prop at its rest place.
std::unique_ptr<aiScene> RigScene(const glm::mat4& spineTransform = At({0, 1, 0}))
{
    aiMesh* mesh = MakeMesh({"Body", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}});
    AddBone(mesh, "Hips", {{0, 1.0f}, {1, 1.0f}});
    AddBone(mesh, "Spine", {{2, 1.0f}});
    aiNode* root = MakeNode("Root", glm::mat4(1.0f), {0});
    aiNode* hips = MakeNode("Hips", At({0, 1, 0}));
    AddChildren(hips, {MakeNode("Spine", spineTransform), MakeNode("Tail", At({0, 0, -1})), MakeNode("Prop", At({1, 0, 0}))});
    AddChildren(root, {hips});
    auto scene = MakeScene({mesh}, root);
    // Tail's key at (0, 0, -2) differs from its rest place (0, 0, -1), which counts as movement.
    // Prop strays by 0.000001 at its second key, which must not.
    SetAnimations(*scene, {MakeAnimation("Wag", 2.0, 1.0, {MakeChannel("Tail", {{0, {0, 0, -2}}}),
                                                          MakeChannel("Prop", {{0, {1, 0, 0}}, {1, {1, 0, 0.000001f}}})})});
    return scene;
}

// Collects one decompressed pose by track index and ignores scale.
struct Sampled : TrackWriter {
    std::vector<glm::vec3> Translations;
    std::vector<glm::quat> Rotations;
    void Write(uint32_t track, const glm::quat& rotation, const glm::vec3& translation, const glm::vec3&) override
    {
        // Growing on demand means the writer needs no track count up front and accepts tracks in
        // any order.
        if (track >= Translations.size()) {
            Translations.resize(track + 1);
            Rotations.resize(track + 1);
        }
        Translations[track] = translation;
        Rotations[track] = rotation;
    }
};

class AnimationImporterTest : public testing::Test {
protected:
    ModelImportScope m_Scope;
};

} // namespace

TEST_F(AnimationImporterTest, ClipNamesAreTrimmedAfterTheLastBar)
{
    auto scene = MakeScene({}, MakeNode("Root"));
    // Trimming can make names equal or empty: "x|Walk" and "Walk" both become "Walk", and "x|"
    // becomes an empty name that still keeps its place, so list positions match clip indices.
    SetAnimations(*scene, {MakeAnimation("x|Walk", 1, 1, {}), MakeAnimation("Walk", 1, 1, {}), MakeAnimation("x|", 1, 1, {})});
    EXPECT_EQ(AnimationImporter::GetAnimationNames(scene.get()), (std::vector<std::string>{"Walk", "Walk", ""}));
    // Lookup compares trimmed names and returns the first match, so the second Walk can't be
    // reached by name and the full "x|Walk" matches nothing.
    EXPECT_EQ(AnimationImporter::FindAnimationIndex(scene.get(), "Walk"), 0u);
    EXPECT_EQ(AnimationImporter::FindAnimationIndex(scene.get(), ""), 2u);
    EXPECT_EQ(AnimationImporter::FindAnimationIndex(scene.get(), "x|Walk"), AnimationImporter::NotFound);
    EXPECT_TRUE(AnimationImporter::GetAnimationNames(nullptr).empty());
    EXPECT_FALSE(AnimationImporter::ImportSkeleton(scene.get())); // no bones
}

TEST_F(AnimationImporterTest, TheSkinnedGltfHasItsSkeletonBelowTheRootNode)
{
    const std::filesystem::path path = m_Scope.Directory() / "skinned.gltf";
    WriteGltf(path, SkinnedTriangleGltf());
    LogCapture log;
    Ref<MeshSource> source = AssimpMeshImporter(path).ImportToMeshSource();
    ASSERT_TRUE(source) << log.Text();
    ASSERT_TRUE(source->GetSkeleton());
    EXPECT_EQ(source->GetSkeleton()->GetBoneNames(), (std::vector<std::string>{"Hips", "Spine"}));
    EXPECT_EQ(source->GetSkeleton()->GetParentBoneIndex(1), 0u);
    // Column 3 of a glm matrix is its translation, so the transform kept beside the skeleton moves
    // it by (0, 5, 0).
    EXPECT_EQ(glm::vec3(source->GetSkeletonRootTransform()[3]), glm::vec3(0, 5, 0));
    EXPECT_EQ(source->GetAnimationNames(), (std::vector<std::string>{"Walk"}));
    // The match is literal, including the two spaces after "Skeleton".
    EXPECT_TRUE(log.Contains("info: [Animation] Skeleton  found in mesh file '" + path.string() + "'")) << log.Text();
    ASSERT_EQ(source->GetBoneInfos().size(), 2u);
    // Influences are indexed by vertex, and each has several weight slots: the second slot of
    // vertex 2 holds half of its weight.
    EXPECT_NEAR(source->GetBoneInfluences()[2].Weights[1], 0.5f, 1e-6f);
}

TEST_F(AnimationImporterTest, SkeletonsTakeMovedNodesAndWarnOfBadScales)
{
    {
        auto scene = RigScene();
        Ref<MeshSource> source = AssimpMeshImporter(m_Scope.Directory() / "rig.fbx").ConvertScene(*scene);
        ASSERT_TRUE(source->GetSkeleton());
        // Tail is moved by the clip and becomes a bone; Prop's channel matches its rest transform.
        EXPECT_EQ(source->GetSkeleton()->GetBoneNames(), (std::vector<std::string>{"Hips", "Spine", "Tail"}));
        // Hips has the parent node Root in the scene, but Root is not a bone, so Hips starts the
        // skeleton.
        EXPECT_EQ(source->GetSkeleton()->GetParentBoneIndex(0), Skeleton::NullIndex);
    }
    // The first row is just 0.00002 away from uniform scale and must still warn; the bone keeps
    // its translation and ends up with scale 1. The zero matrix can't be split into parts, so the
    // identity replaces all of it, translation included.
    struct Case {
        const char* Name;
        glm::mat4 Spine;
        const char* Warning;
        glm::vec3 Translation;
    } cases[] = {
        {"non-uniform", glm::scale(At({0, 1, 0}), {1, 1, 1.00002f}),
         "warning: [Animation] Bone 'Spine' has non-uniform scale (1, 1, 1.00002). This is not supported by the "
         "animation system, and will result in incorrect animations!",
         {0, 1, 0}},
        {"degenerate", glm::mat4(0.0f), "warning: [Animation] Bone 'Spine' has a degenerate transform; using the identity",
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto scene = RigScene(c.Spine);
        LogCapture log;
        std::unique_ptr<Skeleton> skeleton = AnimationImporter::ImportSkeleton(scene.get());
        ASSERT_TRUE(skeleton) << c.Name;
        EXPECT_TRUE(log.Contains(c.Warning)) << c.Name << "\n" << log.Text();
        // Bones are numbered parent first: Hips is 0, Spine is 1.
        const BoneTransform spine = skeleton->GetBoneTransform(1);
        EXPECT_FLOAT_EQ(spine.Scale, 1.0f) << c.Name;
        EXPECT_EQ(spine.Translation, c.Translation) << c.Name;
        // glm::quat takes w first, so (1, 0, 0, 0) is the identity rotation.
        EXPECT_EQ(spine.Rotation, glm::quat(1, 0, 0, 0)) << c.Name;
    }
}

TEST_F(AnimationImporterTest, TracksAreExtractedOverTheClipsKeysWithDefaultsForWhatIsMissing)
{
    // The scene's own clip Wag is what makes Tail a bone. The clip under test is built apart from
    // the scene and has no channel for Tail, which exercises the fallback.
    auto scene = RigScene();
    std::unique_ptr<Skeleton> skeleton = AnimationImporter::ImportSkeleton(scene.get());
    aiNodeAnim* hips = MakeChannel("Hips", {{0, {0, 3, 0}}});
    aiNodeAnim* spine = MakeChannel("Spine", {{4, {0, 2, 0}}});
    aiNodeAnim* again = MakeChannel("Hips", {{0, {0, 9, 0}}});
    aiAnimation* run = MakeAnimation("Run", 10.0, 5.0, {hips, spine, again});
    LogCapture log;
    ExtractedTracks extracted = AnimationTracks::Extract(*run, *skeleton, {});
    // Three bones plus the root-motion track in front.
    ASSERT_EQ(extracted.Tracks.size(), 4u);
    // The duration stays in ticks; at 5 ticks per second it would be 2 seconds. Key times are
    // fractions of it, so Spine's key at tick 4 lands at 4 / 10 = 0.4.
    EXPECT_DOUBLE_EQ(extracted.Duration, 10.0);
    const auto& hipsKeys = extracted.Tracks[1].TranslationKeys;
    ASSERT_EQ(hipsKeys.size(), 2u); // one key at the start: held to the end; the second Hips channel ignored
    EXPECT_EQ(hipsKeys[1].Time, 1.0f);
    EXPECT_EQ(hipsKeys[1].Value, glm::vec3(0, 3, 0));
    const auto& spineKeys = extracted.Tracks[2].TranslationKeys;
    ASSERT_EQ(spineKeys.size(), 3u); // a later first key: held from the start
    EXPECT_EQ((std::array{spineKeys[0].Time, spineKeys[1].Time, spineKeys[2].Time}), (std::array{0.0f, 0.4f, 1.0f}));
    EXPECT_EQ(spineKeys[0].Value, glm::vec3(0, 2, 0));
    // Tail has no channel here: its bind pose.
    EXPECT_EQ(extracted.Tracks[3].TranslationKeys[0].Value, glm::vec3(0, 0, -1));
    // A bone without any channel gets one message for the bone, while Hips and Spine have channels
    // with translation keys only and are warned about for each missing kind.
    EXPECT_TRUE(log.Contains("warning: [Animation] No animation tracks found for bone 'Tail'")) << log.Text();
    EXPECT_TRUE(log.Contains("warning: [Animation] No rotation track found for bone 'Hips'")) << log.Text();
    EXPECT_TRUE(log.Contains("warning: [Animation] No scale track found for bone 'Spine'")) << log.Text();
    EXPECT_EQ(extracted.Tracks[1].RotationKeys[0].Value, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(extracted.Tracks[0].TranslationKeys.size(), 2u); // no root motion: the identity
    // The clip was never given to the scene, so it is deleted here, and its destructor frees the
    // three channels.
    delete run;
}

TEST_F(AnimationImporterTest, ResamplingGivesEveryListTheLargestCount)
{
    std::vector<ImportTrack> tracks(2);
    // Gives every list valid keys first, so that the test replaces only the lists it is about.
    AnimationTracks::SetIdentity(tracks[0]);
    AnimationTracks::SetIdentity(tracks[1]);
    tracks[0].TranslationKeys = {{0.0f, {0, 0, 0}}, {1.0f, {29, 0, 0}}};
    tracks[1].ScaleKeys.clear();
    // Squaring bunches the keys near the start: key 10 sits at 100 / 841, about 0.119, and key 29
    // at 841 / 841 = 1. After resampling, times must be evenly spaced, so a copy of the old times
    // would fail. These 30 keys are also the longest list and set the count for both tracks.
    for (int k = 0; k < 30; k++)
        tracks[1].ScaleKeys.push_back({std::min(1.0f, float(k * k) / 841.0f), float(k)});
    EXPECT_EQ(AnimationTracks::Resample(tracks), 30u);
    for (const ImportTrack& track : tracks) {
        ASSERT_EQ(track.TranslationKeys.size(), 30u);
        ASSERT_EQ(track.RotationKeys.size(), 30u);
        ASSERT_EQ(track.ScaleKeys.size(), 30u);
        for (int k = 0; k < 30; k++)
            EXPECT_NEAR(track.ScaleKeys[k].Time, float(k) / 29.0f, 1e-6f) << k;
    }
    // Two keys running from 0 to 29 are interpolated: sample 10 lies at 10 / 29 of the way, which
    // gives x = 10.
    EXPECT_NEAR(tracks[0].TranslationKeys[10].Value.x, 10.0f, 1e-4f);
    EXPECT_NEAR(tracks[1].ScaleKeys[29].Value, 29.0f, 1e-6f);
}

TEST_F(AnimationImporterTest, ClipsAreCompressedAtTheirSampleRate)
{
    // Channels are raw pointers that pass to the animation built in the loop and are freed with
    // its scene, so a row can be used only once.
    struct Case {
        const char* Name;
        std::vector<aiNodeAnim*> Channels;
        double Duration, TicksPerSecond;
        float Seconds, SampleRate;
        uint32_t Samples;
    };
    std::vector<Case> cases;
    // With no channel for a bone the given 12 ticks (0.5 seconds) are not used: the clip shrinks
    // to a single tick of 1 / 24 second, and two samples across it give a rate of 24.
    cases.push_back({"no channel names a bone", {MakeChannel("Nobody", {{0, {1, 1, 1}}})}, 12.0, 24.0, 1.0f / 24.0f, 24.0f, 2});
    // Zero ticks per second counts as one, so 10 ticks last 10 seconds. Three keys give three
    // samples, and the rate is (3 - 1) / 10 = 0.2.
    cases.push_back({"no ticks per second", {MakeChannel("Hips", {{0, {0, 0, 0}}, {5, {1, 0, 0}}, {10, {2, 0, 0}}})}, 10.0, 0.0,
                     10.0f, 0.2f, 3});
    for (Case& c : cases) {
        auto scene = RigScene();
        // This takes the place of Wag, so nothing moves Tail and it stays out of the skeleton.
        SetAnimations(*scene, {MakeAnimation(c.Name, c.Duration, c.TicksPerSecond, c.Channels)});
        std::unique_ptr<Skeleton> skeleton = AnimationImporter::ImportSkeleton(scene.get());
        std::unique_ptr<Animation> clip =
            AnimationImporter::ImportAnimation(scene.get(), 0, skeleton.get(), false, 0, nullptr, nullptr, false);
        ASSERT_TRUE(clip) << c.Name;
        EXPECT_FLOAT_EQ(clip->GetDuration(), c.Seconds) << c.Name;
        EXPECT_EQ(clip->GetNumTracks(), 3u) << c.Name; // Hips, Spine and the root-motion track
        DecompressionContext context;
        // The context must accept the tracks before its sample count and rate mean anything.
        ASSERT_TRUE(context.Initialize(clip->GetCompressedTracks())) << c.Name;
        EXPECT_EQ(context.GetSampleCount(), c.Samples) << c.Name;
        EXPECT_FLOAT_EQ(context.GetSampleRate(), c.SampleRate) << c.Name;
    }
    // Index 5 is past the only clip. The temporary scene lives until the whole expression ends, so
    // the raw pointer stays valid during the call.
    EXPECT_FALSE(AnimationImporter::ImportAnimation(RigScene().get(), 5, nullptr, false, 0, nullptr, nullptr, false));
}

TEST_F(AnimationImporterTest, CompressedClipsMatchTheResampledTracksAtTheirKeys)
{
    auto scene = RigScene();
    // Translation has four unevenly spaced keys and rotation three, so both must be resampled
    // before they can share one sample rate.
    aiNodeAnim* hips = MakeChannel("Hips", {{0, {0, 1, 0}}, {1, {0.5f, 1.2f, 0}}, {2, {0.7f, 1, 0.3f}}, {4, {2, 1, -1}}});
    // The count and the array must agree, and the array must come from new[], because the
    // channel's destructor frees it.
    hips->mNumRotationKeys = 3;
    hips->mRotationKeys = new aiQuatKey[3];
    const glm::quat turns[3] = {glm::angleAxis(0.0f, glm::vec3(0, 1, 0)), glm::angleAxis(1.0f, glm::vec3(0, 1, 0)),
                                glm::angleAxis(2.5f, glm::normalize(glm::vec3(1, 1, 0)))};
    // Keys fall on ticks 0, 2 and 4 and so span the whole clip. Both quaternion types take w
    // first.
    for (int k = 0; k < 3; k++)
        hips->mRotationKeys[k] = aiQuatKey(k * 2.0, aiQuaternion(turns[k].w, turns[k].x, turns[k].y, turns[k].z));
    SetAnimations(*scene, {MakeAnimation("Sway", 4.0, 2.0, {hips})});
    std::unique_ptr<Skeleton> skeleton = AnimationImporter::ImportSkeleton(scene.get());
    std::unique_ptr<Animation> clip =
        AnimationImporter::ImportAnimation(scene.get(), 0, skeleton.get(), false, 0, nullptr, nullptr, false);
    ASSERT_TRUE(clip);

    // The expected values come from the same extraction and resampling steps run on their own, so
    // a difference below can come only from compression or from sampling.
    ExtractedTracks expected = AnimationTracks::Extract(*scene->mAnimations[0], *skeleton, {});
    const uint32_t samples = AnimationTracks::Resample(expected.Tracks);
    DecompressionContext context;
    ASSERT_TRUE(context.Initialize(clip->GetCompressedTracks()));
    for (uint32_t k = 0; k < samples; k++) {
        // Seek takes seconds. The clip lasts 4 / 2 = 2 seconds, so with 4 samples the times are 0,
        // 2/3, 4/3 and 2, where no interpolation should be needed.
        context.Seek(clip->GetDuration() * float(k) / float(samples - 1));
        Sampled sampled;
        context.DecompressTracks(sampled);
        const TranslationKey& translation = expected.Tracks[1].TranslationKeys[k];
        const RotationKey& rotation = expected.Tracks[1].RotationKeys[k];
        for (int axis = 0; axis < 3; axis++)
            EXPECT_NEAR(sampled.Translations[1][axis], translation.Value[axis], 1e-4f) << k;
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped.
        EXPECT_NEAR(std::abs(glm::dot(sampled.Rotations[1], rotation.Value)), 1.0f, 1e-4f) << k;
    }
}

TEST_F(AnimationImporterTest, ACompressionFailureGivesNoClip)
{
    auto scene = RigScene();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SetAnimations(*scene, {MakeAnimation("Bad|Run", 1.0, 1.0, {MakeChannel("Hips", {{0, {nan, 0, 0}}})})});
    std::unique_ptr<Skeleton> skeleton = AnimationImporter::ImportSkeleton(scene.get());
    LogCapture log;
    EXPECT_FALSE(AnimationImporter::ImportAnimation(scene.get(), 0, skeleton.get(), false, 0, nullptr, nullptr, false));
    // Track 1 is Hips, after root motion. The message has the full clip name, not the one trimmed
    // at the bar.
    EXPECT_TRUE(log.Contains("error: Failed to compress animation 'Bad|Run' with error code track 1 sample 0 is not finite"))
        << log.Text();
}

TEST_F(AnimationImporterTest, ClipsAreImportedFromTheModelFileByName)
{
    const std::filesystem::path good = m_Scope.Directory() / "good.glb", bad = m_Scope.Directory() / "bad.glb";
    WriteGlb(good, SkinnedTriangleGltf());
    // The file itself loads; the NaN comes to light only when its clip is compressed.
    WriteGlb(bad, SkinnedTriangleGltf({std::numeric_limits<float>::quiet_NaN(), 0, 0}));
    Ref<MeshSource> source = AssimpMeshImporter(good).ImportToMeshSource();
    ASSERT_TRUE(source && source->GetSkeleton());
    // Keeps X and Z and drops Y, so the root's movement along X must survive in the extracted
    // motion.
    const bool mask[3] = {true, false, true};

    std::unique_ptr<Animation> clip;
    EXPECT_TRUE(AssimpMeshImporter(good).ImportAnimation("Walk", source->GetSkeleton(), true, 0, mask, mask, false, clip));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->GetNumTracks(), 3u);
    EXPECT_FLOAT_EQ(clip->GetDuration(), 1.0f); // milliseconds at 1000 ticks per second
    EXPECT_NEAR(clip->GetRootTranslationEnd().x, 1.0f, 1e-3f);

    // A present name whose clip cannot be compressed: true, and the slot emptied.
    EXPECT_TRUE(AssimpMeshImporter(bad).ImportAnimation("Walk", source->GetSkeleton(), false, 0, mask, mask, false, clip));
    EXPECT_FALSE(clip);

    // Both rows return false, one for a clip name the file lacks and one for a file that doesn't
    // exist.
    struct Case {
        std::filesystem::path File;
        const char* Name;
        std::string Error;
    } cases[] = {
        {good, "Run", "error: [Animation] Animation 'Run' not found in mesh source file: " + good.string()},
        {m_Scope.Directory() / "gone.glb", "Walk", "error: [Animation] Failed to load mesh source file: " +
                                                       (m_Scope.Directory() / "gone.glb").string()},
    };
    for (const Case& c : cases) {
        auto held = std::make_unique<Animation>(nullptr, 1.0f, 1, nullptr);
        // The address is kept to prove that the very same object is still held.
        const Animation* before = held.get();
        LogCapture log;
        EXPECT_FALSE(AssimpMeshImporter(c.File).ImportAnimation(c.Name, source->GetSkeleton(), false, 0, mask, mask, false, held));
        EXPECT_EQ(held.get(), before);
        EXPECT_TRUE(log.Contains(c.Error)) << log.Text();
    }
}
