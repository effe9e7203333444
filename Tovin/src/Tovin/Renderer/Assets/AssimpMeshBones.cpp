/*
 * Gives the vertices of rigged submeshes up to four weighted bones each. Bones with weight are
 * looked up in the skeleton by name and listed once in the source's bone infos; the influences
 * refer to that list, not to the skeleton. Weights are rescaled after all meshes have been read.
 */
#include <algorithm>

#include "Tovin/Renderer/Assets/AssimpMeshImporter.h"
#include "Tovin/Renderer/Assets/AssimpSceneReading.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/MeshSource.h"

namespace Tovin {

namespace {

bool HasWeight(const aiBone& bone)
{
    for (unsigned w = 0; w < bone.mNumWeights; w++)
        if (bone.mWeights[w].mWeight > 1e-6f)
            return true;
    return false;
}

// The entry of the skeleton bone in the source's bone infos, appended on its first use: the first mesh that
// uses a bone sets its inverse bind pose.
uint32_t BoneInfoIndex(MeshSource& source, const aiBone& bone, uint32_t skeletonIndex)
{
    std::vector<BoneInfo>& infos = source.GetBoneInfos();
    for (uint32_t i = 0; i < infos.size(); i++)
        if (infos[i].BoneIndex == skeletonIndex)
            return i;
    infos.push_back({Mat4FromAssimpMatrix(bone.mOffsetMatrix), skeletonIndex});
    return uint32_t(infos.size() - 1);
}

// A weight of 0 marks a free slot, so the caller passes only weights above 0. Slots fill in the
// order the bones are read: a fifth bone is dropped even when it weighs more than the others.
void AddInfluence(BoneInfluence& influence, uint32_t boneInfo, float weight)
{
    for (int slot = 0; slot < 4; slot++) {
        if (influence.Weights[slot] == 0.0f) {
            influence.BoneInfoIndices[slot] = boneInfo;
            influence.Weights[slot] = weight;
            return;
        }
    }
    TV_CORE_WARN("Vertex has more than four bones affecting it, extra bone influences will be discarded "
                 "(BoneID={0}, Weight={1})", boneInfo, weight);
}

// Brings the sum back to 1 after clamping or dropped bones: weights 0.6 and 0.2 become 0.75 and
// 0.25. A vertex without bones keeps its zeros.
void Normalise(BoneInfluence& influence)
{
    const float sum = ((influence.Weights[0] + influence.Weights[1]) + influence.Weights[2]) + influence.Weights[3];
    if (sum > 0.0f)
        for (float& weight : influence.Weights)
            weight /= sum;
}

} // namespace

// Needs the skeleton, the vertices and one submesh per scene mesh in the source, since mesh m is
// matched to submesh m.
void AssimpMeshImporter::ImportBoneInfluences(const aiScene& scene, MeshSource& source) const
{
    const Skeleton& skeleton = *source.GetSkeleton();
    std::vector<BoneInfluence>& influences = source.GetBoneInfluences();
    influences.resize(source.GetVertices().size());
    std::vector<Submesh>& submeshes = source.GetSubmeshes();
    for (unsigned m = 0; m < scene.mNumMeshes && m < submeshes.size(); m++) {
        const aiMesh& mesh = *scene.mMeshes[m];
        if (mesh.mNumBones == 0 || !mesh.mBones)
            continue;
        Submesh& submesh = submeshes[m];
        submesh.IsRigged = true;
        for (unsigned b = 0; b < mesh.mNumBones; b++) {
            const aiBone& bone = *mesh.mBones[b];
            // Skipped before the lookup, so a bone that moves nothing causes no error when the
            // skeleton lacks it.
            if (!HasWeight(bone))
                continue;
            const uint32_t skeletonIndex = skeleton.GetBoneIndex(bone.mName.C_Str());
            if (skeletonIndex == Skeleton::NullIndex) {
                TV_CORE_ERROR_TAG("Animation", "Could not find mesh bone '{}' in skeleton!", bone.mName.C_Str());
                continue;
            }
            const uint32_t boneInfo = BoneInfoIndex(source, bone, skeletonIndex);
            // Vertex ids count from the start of the mesh: id 5 in a submesh with BaseVertex 100
            // is influence 105.
            for (unsigned w = 0; w < bone.mNumWeights; w++) {
                float weight = bone.mWeights[w].mWeight;
                if (weight < 0.0f || weight > 1.0f) {
                    TV_CORE_WARN("Vertex bone weight is out of range. We will clamp it to [0, 1] (BoneID={0}, "
                                 "Weight={1})", boneInfo, weight);
                    weight = std::clamp(weight, 0.0f, 1.0f);
                }
                // A skipped mesh has no vertices of its own: its weights are not stored.
                if (weight > 0.0f && bone.mWeights[w].mVertexId < submesh.VertexCount)
                    AddInfluence(influences[submesh.BaseVertex + bone.mWeights[w].mVertexId], boneInfo, weight);
            }
        }
    }
    for (BoneInfluence& influence : influences)
        Normalise(influence);
}

} // namespace Tovin
