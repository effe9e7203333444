/*
 * Builds small meshes, skeletons and animation clips whose values can be checked by hand, and
 * turns a mesh source into raw pack bytes. RiggedTriangleSource builds on TriangleVertices, and
 * its result can go to MeshSourceRecord, which needs an active asset manager.
 */
#include "Support/ClipFixtures.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Renderer/MeshSourcePack.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

namespace Tovin::Testing {

std::vector<Vertex> TriangleVertices()
{
    std::vector<Vertex> vertices(3);
    vertices[1].Position = {1, 0, 0};
    vertices[2].Position = {0, 1, 0};
    for (Vertex& v : vertices)
        v.Normal = {0, 0, 1};
    return vertices;
}

Ref<MeshSource> RiggedTriangleSource()
{
    Ref<MeshSource> source = Ref<MeshSource>::Create(TriangleVertices(), std::vector<Index>{{0, 1, 2}}, glm::mat4(1.0f));
    auto skeleton = std::make_unique<Skeleton>();
    skeleton->AddBone("Root", Skeleton::NullIndex, BoneTransform{});
    // The parent is given by index, so Root has to be added first to be bone 0.
    skeleton->AddBone("Arm", 0, BoneTransform{{1, 0, 0}, 1.0f, glm::quat(1, 0, 0, 0)});
    // Run once both bones are in and before the skeleton is moved into the source.
    skeleton->CalculateBoneMatrices();
    source->SetSkeleton(std::move(skeleton));
    // Influences point at bone infos and those point at bones, so index 1 below reaches Arm
    // through the second info.
    source->GetBoneInfos().resize(2);
    source->GetBoneInfos()[0].BoneIndex = 0;
    source->GetBoneInfos()[1].BoneIndex = 1;
    source->GetBoneInfluences().resize(3);
    for (BoneInfluence& influence : source->GetBoneInfluences()) {
        influence.BoneInfoIndices[0] = 1;
        influence.Weights[0] = 1.0f;
    }
    MeshNode root;
    root.Name = "Root";
    root.Submeshes = {0};
    source->GetNodes().push_back(root);
    return source;
}

CompressedTracks* LinearClip(uint32_t trackCount, uint32_t samples, float sampleRate)
{
    std::vector<TransformTrack> tracks(trackCount);
    for (uint32_t i = 0; i < trackCount; i++) {
        tracks[i].OutputIndex = i;
        tracks[i].ParentIndex = i == 0 ? TrackCodec::NoParent : 0;
        for (uint32_t k = 0; k < samples; k++) {
            TransformSample sample;
            // Sample 3 of track 2 is at (0.3, 2, 0), so a mixed-up track or sample shows in the
            // value.
            sample.Translation = {0.1f * float(k), float(i), 0};
            tracks[i].Samples.push_back(sample);
        }
    }
    return CompressTransformTracks(tracks, {sampleRate}).Tracks;
}

std::vector<uint8_t> MeshSourceRecord(const Ref<MeshSource>& source)
{
    const AssetHandle handle = AssetManager::AddMemoryOnlyAsset(source);
    Buffer buffer;
    std::vector<uint8_t> bytes;
    {
        // The writer works on `buffer`, so its scope ends before the buffer is released.
        MemoryStreamWriter writer(buffer, 1 << 20);
        AssetSerializationInfo info;
        // Just the info.Size bytes of the record are copied out. A failed write returns an empty
        // vector, and the buffer and the temporary asset are still cleaned up below.
        if (MeshSourcePack::Write(handle, writer, info))
            bytes.assign(buffer.As<uint8_t>(), buffer.As<uint8_t>() + info.Size);
    }
    buffer.Release();
    AssetManager::RemoveAsset(handle);
    return bytes;
}

} // namespace Tovin::Testing
