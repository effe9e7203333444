/*
 * Builds skeletons and compressed clips from an Assimp scene. For a skeleton, bone names are
 * gathered from the meshes and from the channels that really move a node, then the node tree is
 * walked to add them, parent before child. A clip is built against such a skeleton: its tracks are
 * extracted, resampled to one common key count, reshaped for the compressor and stored with a
 * duration in seconds. Track 0 carries the root motion throughout, which shifts every bone's track
 * by one. Clips are listed and looked up by the same trimmed name.
 */
#include "Tovin/Renderer/Assets/AnimationImporter.h"

#include <cmath>
#include <cstring>
#include <set>

#include "Tovin/Renderer/Assets/AnimationImportTracks.h"
#include "Tovin/Renderer/Assets/AssimpSceneReading.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Math/Math.h"
#include "Tovin/Renderer/Animation.h"
#include "Tovin/Renderer/Skeleton.h"
#include "Tovin/Renderer/TrackCodec.h"

namespace Tovin {

namespace {

// Keeps what follows the last bar: "Armature|Walk" gives "Walk", and a name without a bar stays
// whole.
std::string TrimmedName(const aiString& name)
{
    const std::string text = name.C_Str();
    const size_t bar = text.rfind('|');
    return bar == std::string::npos ? text : text.substr(bar + 1);
}

// Searches depth first, a node before its children, so the first match in that order wins when
// several nodes share a name.
const aiNode* FindNode(const aiNode* node, const char* name)
{
    if (!node)
        return nullptr;
    if (std::strcmp(node->mName.C_Str(), name) == 0)
        return node;
    for (unsigned c = 0; c < node->mNumChildren; c++)
        if (const aiNode* found = FindNode(node->mChildren[c], name))
            return found;
    return nullptr;
}

// Walks down from `node` to `target`; on the way `above` is the product of the transforms passed. True when found.
bool AncestorTransform(const aiNode* node, const aiNode* target, const glm::mat4& above, glm::mat4& result)
{
    // Tested before the node's own transform is multiplied in, so the result covers the ancestors
    // only; it stays the starting matrix when the walk begins at the target.
    if (node == target) {
        result = above;
        return true;
    }
    const glm::mat4 through = above * Mat4FromAssimpMatrix(node->mTransformation);
    for (unsigned c = 0; c < node->mNumChildren; c++)
        if (AncestorTransform(node->mChildren[c], target, through, result))
            return true;
    return false;
}

struct RestTransform {
    glm::vec3 Translation;
    glm::quat Rotation;
    glm::vec3 Scale;
};

// Translation from the last column, scale from the basis lengths (negated when the basis is mirrored),
// rotation from the basis over the scale.
RestTransform DecomposeRest(const glm::mat4& m)
{
    RestTransform rest;
    rest.Translation = glm::vec3(m[3]);
    glm::mat3 basis(m);
    rest.Scale = {glm::length(basis[0]), glm::length(basis[1]), glm::length(basis[2])};
    // A mirrored basis is no rotation, and negating all three scales flips its determinant back.
    // Columns (-2, 0, 0), (0, 2, 0), (0, 0, 2) give scale -2 on each axis and leave (1, 0, 0), (0,
    // -1, 0), (0, 0, -1), a half turn about x.
    if (glm::determinant(basis) < 0.0f)
        rest.Scale = -rest.Scale;
    // An axis of zero length is left as it is to avoid dividing by zero.
    for (int c = 0; c < 3; c++)
        if (rest.Scale[c] != 0.0f)
            basis[c] /= rest.Scale[c];
    rest.Rotation = glm::quat_cast(basis);
    return rest;
}

bool Differs(const glm::vec3& a, const aiVector3D& b)
{
    return std::abs(a.x - b.x) > 1e-5f || std::abs(a.y - b.y) > 1e-5f || std::abs(a.z - b.z) > 1e-5f;
}

bool Differs(const glm::quat& a, const aiQuaternion& b)
{
    return std::abs(a.w - b.w) > 1e-5f || std::abs(a.x - b.x) > 1e-5f || std::abs(a.y - b.y) > 1e-5f ||
           std::abs(a.z - b.z) > 1e-5f;
}

// Keys are compared with the rest pose, not with each other: a single key away from the rest pose
// counts as movement, while many keys that repeat it do not.
bool MovesNode(const aiNodeAnim& channel, const RestTransform& rest)
{
    for (unsigned k = 0; k < channel.mNumPositionKeys; k++)
        if (Differs(rest.Translation, channel.mPositionKeys[k].mValue))
            return true;
    for (unsigned k = 0; k < channel.mNumRotationKeys; k++)
        if (Differs(rest.Rotation, channel.mRotationKeys[k].mValue))
            return true;
    for (unsigned k = 0; k < channel.mNumScalingKeys; k++)
        if (Differs(rest.Scale, channel.mScalingKeys[k].mValue))
            return true;
    return false;
}

// Bones named by a mesh are taken unconditionally, other nodes only when a channel moves them, so
// rigid parts animated without skinning still get a skeleton. Being a set, it holds a name shared
// by several meshes once.
std::set<std::string> GatherBoneSet(const aiScene& scene)
{
    std::set<std::string> bones;
    for (unsigned m = 0; scene.mMeshes && m < scene.mNumMeshes; m++) {
        const aiMesh& mesh = *scene.mMeshes[m];
        for (unsigned b = 0; mesh.mBones && b < mesh.mNumBones; b++)
            bones.insert(mesh.mBones[b]->mName.C_Str());
    }
    for (unsigned a = 0; scene.mAnimations && a < scene.mNumAnimations; a++) {
        const aiAnimation& animation = *scene.mAnimations[a];
        for (unsigned c = 0; animation.mChannels && c < animation.mNumChannels; c++) {
            const aiNodeAnim& channel = *animation.mChannels[c];
            if (channel.mNumPositionKeys + channel.mNumRotationKeys + channel.mNumScalingKeys == 0)
                continue;
            const aiNode* node = FindNode(scene.mRootNode, channel.mNodeName.C_Str());
            if (node && MovesNode(channel, DecomposeRest(Mat4FromAssimpMatrix(node->mTransformation))))
                bones.insert(node->mName.C_Str());
        }
    }
    return bones;
}

class SkeletonBuilder {
public:
    SkeletonBuilder(const std::set<std::string>& bones, Skeleton& skeleton) : m_Bones(bones), m_Skeleton(skeleton) {}

    // The root bone is the first node on the way down that is a bone itself or has bones below two
    // or more children. If only Hips below Armature holds bones, Armature is skipped and Hips is
    // the root; if Hips and Prop both do, Armature becomes the root that joins them. This gives
    // the skeleton a single root.
    void Traverse(const aiNode* node)
    {
        uint32_t holding = 0;
        for (unsigned c = 0; c < node->mNumChildren; c++)
            holding += HoldsBones(node->mChildren[c]) ? 1 : 0;
        if (m_Bones.contains(node->mName.C_Str()) || holding >= 2) {
            AddBone(node, Skeleton::NullIndex);
            return;
        }
        for (unsigned c = 0; c < node->mNumChildren; c++)
            Traverse(node->mChildren[c]);
    }

private:
    bool HoldsBones(const aiNode* node) const
    {
        if (m_Bones.contains(node->mName.C_Str()))
            return true;
        for (unsigned c = 0; c < node->mNumChildren; c++)
            if (HoldsBones(node->mChildren[c]))
                return true;
        return false;
    }

    // The node goes in before its children because they need its index as their parent. Nodes
    // lying between two bones are added as well, even when the set does not name them, so no local
    // transform is missing from the chain.
    void AddBone(const aiNode* node, uint32_t parent)
    {
        glm::vec3 translation(0.0f), scale(1.0f);
        glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
        // A degenerate matrix decomposes to nothing: the bone then rests at the identity.
        if (!Math::DecomposeTransform(Mat4FromAssimpMatrix(node->mTransformation), translation, rotation, scale))
            TV_CORE_WARN_TAG("Animation", "Bone '{}' has a degenerate transform; using the identity", node->mName.C_Str());
        if (std::abs(scale.x - scale.y) > 1e-5f || std::abs(scale.x - scale.z) > 1e-5f)
            TV_CORE_WARN_TAG("Animation", "Bone '{}' has non-uniform scale ({}, {}, {}). This is not supported by the "
                             "animation system, and will result in incorrect animations!", node->mName.C_Str(),
                             scale.x, scale.y, scale.z);
        // A bone keeps one scale and x stands for all three: (2, 3, 2) is stored as 2, after the
        // warning.
        const uint32_t index = m_Skeleton.AddBone(node->mName.C_Str(), parent, {translation, scale.x, rotation});
        for (unsigned c = 0; c < node->mNumChildren; c++)
            if (HoldsBones(node->mChildren[c]))
                AddBone(node->mChildren[c], index);
    }

    const std::set<std::string>& m_Bones;
    Skeleton& m_Skeleton;
};

// Every key list must already hold the given number of samples, so Resample has to run first.
std::vector<TransformTrack> CompressionInput(const std::vector<ImportTrack>& tracks, const Skeleton& skeleton, uint32_t samples)
{
    std::vector<TransformTrack> input(tracks.size());
    for (size_t i = 0; i < tracks.size(); i++) {
        const ImportTrack& source = tracks[i];
        TransformTrack& track = input[i];
        track.OutputIndex = uint32_t(i);
        if (i > 0) {
            // Both indices move up by one to make room for the root-motion track: bone 4 with
            // parent bone 2 becomes track 5 with parent track 3.
            const uint32_t parent = skeleton.GetParentBoneIndex(uint32_t(i - 1));
            track.ParentIndex = parent == Skeleton::NullIndex ? 0 : parent + 1; // roots under the root-motion track
            const BoneTransform bind = skeleton.GetBoneTransform(uint32_t(i - 1));
            track.DefaultValue = {bind.Rotation, bind.Translation, glm::vec3(bind.Scale)};
        }
        track.Samples.resize(samples);
        for (uint32_t k = 0; k < samples; k++)
            track.Samples[k] = {source.RotationKeys[k].Value, source.TranslationKeys[k].Value,
                                glm::vec3(source.ScaleKeys[k].Value)};
    }
    return input;
}

} // namespace

// Clips with equal names are all kept, so a position in the list is also the clip's index in the
// scene.
std::vector<std::string> AnimationImporter::GetAnimationNames(const aiScene* scene)
{
    std::vector<std::string> names;
    if (!scene || !scene->mAnimations)
        return names;
    for (unsigned a = 0; a < scene->mNumAnimations; a++)
        names.push_back(TrimmedName(scene->mAnimations[a]->mName));
    return names;
}

uint32_t AnimationImporter::FindAnimationIndex(const aiScene* scene, std::string_view name)
{
    if (!scene || !scene->mAnimations)
        return NotFound;
    // When two clips trim to the same name, such as "A|Walk" and "B|Walk", the lower index wins.
    for (unsigned a = 0; a < scene->mNumAnimations; a++)
        if (TrimmedName(scene->mAnimations[a]->mName) == name)
            return a;
    return NotFound;
}

std::unique_ptr<Skeleton> AnimationImporter::ImportSkeleton(const aiScene* scene)
{
    if (!scene || !scene->mRootNode)
        return nullptr;
    const std::set<std::string> bones = GatherBoneSet(*scene);
    if (bones.empty())
        return nullptr;
    // The finished skeleton can have more bones than the set has names, as joining nodes are
    // added, or fewer, as names without a node are dropped.
    auto skeleton = std::make_unique<Skeleton>(uint32_t(bones.size()));
    SkeletonBuilder(bones, *skeleton).Traverse(scene->mRootNode);
    if (skeleton->GetBoneCount() == 0)
        return nullptr; // the named bones are not nodes of the scene
    skeleton->CalculateBoneMatrices();
    return skeleton;
}

// Gives the combined transform of the nodes above the first bone, which the skeleton itself leaves
// out. If the only node above it scales by 0.01, the result is that scaling; the bone's own
// transform is not included.
glm::mat4 AnimationImporter::GetSkeletonRootTransform(const aiScene* scene, const Skeleton* skeleton)
{
    if (!scene || !scene->mRootNode || !skeleton || skeleton->GetBoneCount() == 0)
        return glm::mat4(1.0f);
    const aiNode* node = FindNode(scene->mRootNode, skeleton->GetBoneNames()[0].c_str());
    if (!node)
        return glm::mat4(1.0f);
    glm::mat4 transform(1.0f);
    AncestorTransform(scene->mRootNode, node, glm::mat4(1.0f), transform);
    return transform;
}

std::unique_ptr<Animation> AnimationImporter::ImportAnimation(const aiScene* scene, uint32_t index,
                                                              const Skeleton* skeleton, bool extractRootMotion,
                                                              uint32_t rootBoneIndex, const bool* rootTranslationMask,
                                                              const bool* rootRotationMask, bool discardRootMotion)
{
    if (!scene || !skeleton || !scene->mAnimations || index >= scene->mNumAnimations)
        return nullptr;
    const aiAnimation& animation = *scene->mAnimations[index];
    RootMotionSettings rootMotion;
    rootMotion.Extract = extractRootMotion;
    rootMotion.RootBoneIndex = rootBoneIndex;
    // A null mask array counts as one with every flag cleared.
    for (int axis = 0; axis < 3; axis++) {
        rootMotion.TranslationMask[axis] = rootTranslationMask && rootTranslationMask[axis];
        rootMotion.RotationMask[axis] = rootRotationMask && rootRotationMask[axis];
    }
    rootMotion.Discard = discardRootMotion;

    ExtractedTracks extracted = AnimationTracks::Extract(animation, *skeleton, rootMotion);
    const uint32_t samples = AnimationTracks::Resample(extracted.Tracks);
    // A rate of zero or close to it cannot serve as a divisor; one tick then counts as one second,
    // so a clip of 30 ticks lasts 30 seconds.
    const double ticksPerSecond = animation.mTicksPerSecond < 1e-4 ? 1.0 : animation.mTicksPerSecond;
    CompressionSettings settings;
    // N samples span N - 1 intervals: 31 samples over 30 ticks at 30 ticks per second give 30 * 30
    // / 30 = 30 samples per second, for a clip of 1 second. Resample returns at least 2, so the
    // rate does not drop to zero.
    settings.SampleRate = float(double(samples - 1) * ticksPerSecond / extracted.Duration);
    CompressionResult result = CompressTransformTracks(CompressionInput(extracted.Tracks, *skeleton, samples), settings);
    if (!result.Error.empty()) {
        Log::Write(Log::Type::Client, LogSeverity::Error,
                   fmt::format("Failed to compress animation '{0}' with error code {1}", animation.mName.C_Str(),
                               result.Error));
        return nullptr;
    }
    return std::make_unique<Animation>(skeleton, float(extracted.Duration / ticksPerSecond),
                                       skeleton->GetBoneCount() + 1, result.Tracks);
}

} // namespace Tovin
