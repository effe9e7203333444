// A mesh source pack record ("TVMS"): read into a source, its clips sampled, its materials dropped again.
#include <vector>

#include "Support/FuzzTarget.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/AnimationKey.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/MeshSourcePack.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

namespace Tovin::Fuzzing {

namespace {

struct NoWrites : TrackWriter {
    void Write(uint32_t, const glm::quat&, const glm::vec3&, const glm::vec3&) override {}
};

std::vector<uint8_t> Record(const Ref<MeshSource>& source)
{
    const AssetHandle handle = AssetManager::AddMemoryOnlyAsset(source);
    Buffer buffer;
    std::vector<uint8_t> bytes;
    {
        MemoryStreamWriter writer(buffer, 1 << 20);
        AssetSerializationInfo info;
        if (MeshSourcePack::Write(handle, writer, info))
            bytes.assign(buffer.As<uint8_t>(), buffer.As<uint8_t>() + info.Size);
    }
    buffer.Release();
    AssetManager::RemoveAsset(handle);
    return bytes;
}

Ref<MeshSource> Triangle()
{
    std::vector<Vertex> vertices(3);
    vertices[1].Position = {1, 0, 0};
    vertices[2].Position = {0, 1, 0};
    for (Vertex& v : vertices)
        v.Normal = {0, 0, 1};
    return Ref<MeshSource>::Create(vertices, std::vector<Index>{{0, 1, 2}}, glm::mat4(1.0f));
}

} // namespace

void Setup()
{
    static bool s_Ready = false;
    if (s_Ready)
        return;
    s_Ready = true;
    Renderer::GetConfig().ShaderPackPath = TV_SHADER_PACK_PATH;
    Renderer::GetShaderLibrary();
    static Ref<RuntimeAssetManager> s_Manager = Ref<RuntimeAssetManager>::Create();
    Project::SetActiveAssetManager(s_Manager);
}

void Run(std::span<const uint8_t> input)
{
    MemoryStreamReader reader(input);
    AssetPackAssetInfo info;
    info.PackedSize = input.size();
    Ref<MeshSource> source = MeshSourcePack::Read(reader, info);
    if (!source)
        return;
    for (const auto& [key, clip] : source->GetAnimations()) {
        DecompressionContext context;
        if (clip && context.Initialize(clip->GetCompressedTracks())) {
            context.Seek(clip->GetDuration());
            NoWrites writer;
            context.DecompressTracks(writer);
        }
    }
    for (AssetHandle material : source->GetMaterials())
        AssetManager::RemoveAsset(material);
}

void WriteSeeds(SeedWriter& seeds)
{
    Setup();
    seeds.Add("triangle.tvms", Record(Triangle()));

    Ref<MeshSource> rigged = Triangle();
    auto skeleton = std::make_unique<Skeleton>();
    skeleton->AddBone("Root", Skeleton::NullIndex, BoneTransform{});
    skeleton->AddBone("Arm", 0, BoneTransform{{1, 0, 0}, 1.0f, glm::quat(1, 0, 0, 0)});
    skeleton->CalculateBoneMatrices();
    rigged->SetSkeleton(std::move(skeleton));
    rigged->GetBoneInfos().resize(2);
    rigged->GetBoneInfos()[1].BoneIndex = 1;
    rigged->GetBoneInfos()[0].BoneIndex = 0;
    rigged->GetBoneInfluences().resize(3);
    for (BoneInfluence& influence : rigged->GetBoneInfluences())
        influence.Weights[0] = 1.0f;
    MeshNode root;
    root.Name = "Root";
    root.Submeshes = {0};
    rigged->GetNodes().push_back(root);
    std::vector<TransformTrack> tracks(3);
    for (uint32_t i = 0; i < 3; i++) {
        tracks[i].OutputIndex = i;
        tracks[i].ParentIndex = i == 0 ? TrackCodec::NoParent : 0;
        for (int k = 0; k < 4; k++) {
            TransformSample sample;
            sample.Translation = {0.1f * float(k), float(i), 0};
            tracks[i].Samples.push_back(sample);
        }
    }
    rigged->SetAnimation(MakeAnimationKey("Wave", false, 0, {}, {}, false),
                         std::make_unique<Animation>(rigged->GetSkeleton(), 1.0f, 3,
                                                     CompressTransformTracks(tracks, {4.0f}).Tracks));
    seeds.Add("rigged.tvms", Record(rigged));

    Ref<MeshSource> painted = Triangle();
    Ref<MaterialAsset> material =
        Ref<MaterialAsset>::Create(Ref<Material>::Create(Renderer::GetShaderLibrary()->Get("TovinPBR_Static"), "Red"));
    material->SetAlbedoColor({1, 0, 0});
    const AssetHandle materialHandle = AssetManager::AddMemoryOnlyAsset(material);
    painted->GetMaterials().push_back(materialHandle);
    seeds.Add("material.tvms", Record(painted));
    AssetManager::RemoveAsset(materialHandle);
}

} // namespace Tovin::Fuzzing
