#include "Support/AnimationGraphFixtures.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/AnimationAsset.h"
#include "Tovin/Renderer/AnimationKey.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/TrackCodec.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Testing {

namespace {

struct BoneRecord {
    const char* Name;
    uint32_t Parent;
    BoneTransform Bind;
};

RiggedMesh MakeMesh(const std::vector<BoneRecord>& bones)
{
    RiggedMesh mesh;
    mesh.Source = Ref<MeshSource>::Create();
    auto skeleton = std::make_unique<Skeleton>();
    for (const BoneRecord& bone : bones)
        skeleton->AddBone(bone.Name, bone.Parent, bone.Bind);
    skeleton->CalculateBoneMatrices();
    mesh.Source->SetSkeleton(std::move(skeleton));
    mesh.SourceHandle = AssetManager::AddMemoryOnlyAsset(mesh.Source);
    mesh.MeshHandle = AssetManager::AddMemoryOnlyAsset(Ref<Mesh>::Create(mesh.SourceHandle));
    return mesh;
}

BoneTransform Up() { return BoneTransform{{0.0f, 1.0f, 0.0f}, 1.0f, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)}; }

BoneTransform TurnedHips()
{
    return BoneTransform{{0.0f, 1.0f, 0.0f}, 2.0f, glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f))};
}

constexpr float SampleRate = 30.0f;

uint64_t PlainKey(std::string_view name)
{
    return MakeAnimationKey(name, false, 0, glm::bvec3(false), glm::bvec3(false), false);
}

BoneTransform BindSlot(const Skeleton& skeleton, uint32_t slot)
{
    return slot == 0 ? BoneTransform{} : skeleton.GetBoneTransform(slot - 1);
}

glm::quat AboutZ(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f)); }

// The "Turn" motion on a skeleton whose arm is the bone named "arm".
ClipSample TurnOn(const Skeleton& skeleton)
{
    const uint32_t arm = skeleton.GetBoneIndex("arm") + 1;
    return [&skeleton, arm](uint32_t slot, float seconds) {
        BoneTransform transform = BindSlot(skeleton, slot);
        if (slot == 0)
            transform.Translation = TurnRootTranslation(seconds);
        else if (slot == arm)
            transform.Rotation = AboutZ(TurnArmDegrees(seconds));
        return transform;
    };
}

} // namespace

float TurnArmDegrees(float seconds) { return 90.0f * std::clamp(seconds, 0.0f, 1.0f); }
glm::vec3 TurnRootTranslation(float seconds) { return {0.0f, 0.0f, 2.0f * std::clamp(seconds, 0.0f, 1.0f)}; }
glm::vec3 LiftSpineTranslation(float seconds) { return {0.0f, 1.0f + std::clamp(seconds, 0.0f, 2.0f) / 2.0f, 0.0f}; }

std::unique_ptr<Animation> MakeClip(const Skeleton& skeleton, uint32_t samples, const ClipSample& sample)
{
    std::vector<TransformTrack> tracks(skeleton.GetBoneCount() + 1);
    for (uint32_t slot = 0; slot < tracks.size(); slot++) {
        TransformTrack& track = tracks[slot];
        track.OutputIndex = slot;
        if (slot > 0) {
            const uint32_t parent = skeleton.GetParentBoneIndex(slot - 1);
            track.ParentIndex = parent == Skeleton::NullIndex ? 0 : parent + 1;
        }
        for (uint32_t i = 0; i < samples; i++) {
            const BoneTransform transform = sample(slot, float(i) / SampleRate);
            track.Samples.push_back({transform.Rotation, transform.Translation, glm::vec3(transform.Scale)});
        }
    }
    CompressionResult result = CompressTransformTracks(tracks, CompressionSettings{SampleRate});
    const float duration = float(samples - 1) / SampleRate;
    return std::make_unique<Animation>(&skeleton, duration, uint32_t(tracks.size()), result.Tracks);
}

std::unique_ptr<Animation> RefusedClip(const Skeleton& skeleton, float duration)
{
    auto* tracks = static_cast<CompressedTracks*>(GetAnimationAllocator().Allocate(32, 16));
    std::memset(tracks, 0, 32);
    tracks->TotalSize = 32;
    tracks->Tag = 0x12345678;
    tracks->AlgorithmVersion = TrackCodec::AlgorithmVersion;
    return std::make_unique<Animation>(&skeleton, duration, skeleton.GetBoneCount() + 1, tracks);
}

AssetHandle AddClip(const RiggedMesh& mesh, std::string_view name, std::unique_ptr<Animation> clip, float playbackSpeed)
{
    mesh.Source->SetAnimation(PlainKey(name), std::move(clip));
    return AddClipAsset(mesh, name, playbackSpeed);
}

AssetHandle AddClipAsset(const RiggedMesh& mesh, std::string_view name, float playbackSpeed)
{
    return AssetManager::AddMemoryOnlyAsset(Ref<AnimationAsset>::Create(
        mesh.SourceHandle, mesh.MeshHandle, name, false, 0, glm::vec3(0.0f), glm::vec3(0.0f), false, playbackSpeed));
}

ChainClips AddChainClips(const RiggedMesh& three, const RiggedMesh& four)
{
    const Skeleton& chain = *three.GetSkeleton();
    const uint32_t spine = chain.GetBoneIndex("spine") + 1;
    ChainClips clips;
    clips.Turn = AddClip(three, "Turn", MakeClip(chain, 31, TurnOn(chain)));
    clips.Lift = AddClip(three, "Lift", MakeClip(chain, 61, [&chain, spine](uint32_t slot, float seconds) {
                             BoneTransform transform = BindSlot(chain, slot);
                             if (slot == spine)
                                 transform.Translation = LiftSpineTranslation(seconds);
                             return transform;
                         }));
    clips.TurnOther = AddClip(four, "TurnOther", MakeClip(*four.GetSkeleton(), 31, TurnOn(*four.GetSkeleton())));
    return clips;
}

RiggedMesh ThreeBoneMesh()
{
    return MakeMesh({{"hips", Skeleton::NullIndex, TurnedHips()}, {"spine", 0, Up()}, {"arm", 1, Up()}});
}

RiggedMesh FourBoneMesh()
{
    return MakeMesh({{"hips", Skeleton::NullIndex, TurnedHips()}, {"tail", 0, Up()}, {"spine", 0, Up()}, {"arm", 2, Up()}});
}

Character MakeCharacter(Scene& scene, AssetHandle mesh)
{
    Character character;
    character.Root = scene.CreateEntity("Character");
    Entity parent = character.Root;
    for (const char* name : {"hips", "spine", "arm"}) {
        parent = scene.CreateChildEntity(parent, name);
        parent.GetComponent<TransformComponent>().Translation = {0.0f, 1.0f, 0.0f};
        character.Bones.push_back(parent);
    }
    character.Body = scene.CreateChildEntity(character.Root, "Body");
    character.Body.AddComponent<SubmeshComponent>().AssetID = mesh;
    return character;
}

} // namespace Tovin::Testing
