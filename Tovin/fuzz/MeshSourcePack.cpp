// A mesh source pack record ("TVMS"): read into a source, its clips sampled, its materials dropped again.
#include <vector>

#include "Support/ClipFixtures.h"
#include "Support/FuzzAssets.h"
#include "Support/FuzzTarget.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Renderer/AnimationKey.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/MeshSourcePack.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Serialization/MemoryStreamReader.h"

namespace Tovin::Fuzzing {

namespace {

// Takes the values the decoder hands over for a track and drops them, so a clip can be
// decompressed in full without a pose to hold the result.
struct NoWrites : TrackWriter {
    void Write(uint32_t, const glm::quat&, const glm::vec3&, const glm::vec3&) override {}
};

} // namespace

void Setup() { UseShadersAndMemoryAssets(); }

void Run(std::span<const uint8_t> input)
{
    MemoryStreamReader reader(input);
    AssetPackAssetInfo info;
    // The record is taken to span the whole input, so its packed size is the input's length.
    info.PackedSize = input.size();
    Ref<MeshSource> source = MeshSourcePack::Read(reader, info);
    if (!source)
        return;
    for (const auto& [key, clip] : source->GetAnimations()) {
        DecompressionContext context;
        // A null clip, or one whose tracks the context refuses to bind, is skipped, so Seek and
        // DecompressTracks run only on a bound context.
        if (clip && context.Initialize(clip->GetCompressedTracks())) {
            context.Seek(clip->GetDuration());
            NoWrites writer;
            context.DecompressTracks(writer);
        }
    }
    // The asset manager outlives this call, so materials left registered would carry over into the
    // next input.
    for (AssetHandle material : source->GetMaterials())
        AssetManager::RemoveAsset(material);
}

void WriteSeeds(SeedWriter& seeds)
{
    // Has to come first: the painted seed below fetches a shader from the library and registers a
    // memory-only asset.
    Setup();
    seeds.Add("triangle.tvms",
              Testing::MeshSourceRecord(Ref<MeshSource>::Create(Testing::TriangleVertices(), std::vector<Index>{{0, 1, 2}},
                                                                glm::mat4(1.0f))));
    Ref<MeshSource> rigged = Testing::RiggedTriangleSource();
    // Set before the record is built, so that the rigged seed carries a clip for Run's sampling
    // loop.
    rigged->SetAnimation(MakeAnimationKey("Wave", false, 0, {}, {}, false),
                         std::make_unique<Animation>(rigged->GetSkeleton(), 1.0f, 3, Testing::LinearClip(3, 4, 4.0f)));
    seeds.Add("rigged.tvms", Testing::MeshSourceRecord(rigged));

    Ref<MeshSource> painted =
        Ref<MeshSource>::Create(Testing::TriangleVertices(), std::vector<Index>{{0, 1, 2}}, glm::mat4(1.0f));
    Ref<MaterialAsset> material =
        Ref<MaterialAsset>::Create(Ref<Material>::Create(Renderer::GetShaderLibrary()->Get("TovinPBR_Static"), "Red"));
    material->SetAlbedoColor({1, 0, 0});
    const AssetHandle materialHandle = AssetManager::AddMemoryOnlyAsset(material);
    // The source is given the handle, not the material itself, which is why the asset stays
    // registered until the record is built.
    painted->GetMaterials().push_back(materialHandle);
    seeds.Add("material.tvms", Testing::MeshSourceRecord(painted));
    AssetManager::RemoveAsset(materialHandle);
}

} // namespace Tovin::Fuzzing
