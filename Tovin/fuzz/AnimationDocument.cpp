// An animation document (".tanim" text, also the pack payload), read against one mesh source and its mesh and
// written back.
#include "Support/FuzzTarget.h"
#include "Tovin/Renderer/Assets/AnimationAssetSerializer.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshSource.h"

namespace Tovin::Fuzzing {

namespace {
// Both stay 0 until Setup has registered the assets. A nonzero s_Source also marks Setup as done,
// and WriteSeeds prints both handles as decimal numbers into the documents.
AssetHandle s_Source = 0, s_Mesh = 0;
}

void Setup()
{
    // WriteSeeds calls Setup itself because it needs the handles, so a second call has to stop
    // here. Otherwise it would register another source and mesh and change the handles.
    if (s_Source)
        return;
    // The static reference keeps the manager alive after Setup returns. It is made active before
    // the first asset is added through AssetManager.
    static Ref<RuntimeAssetManager> s_Manager = Ref<RuntimeAssetManager>::Create();
    Project::SetActiveAssetManager(s_Manager);
    Ref<MeshSource> source = Ref<MeshSource>::Create();
    source->SetAnimationNames({"Idle", "Walk"});
    s_Source = AssetManager::AddMemoryOnlyAsset(source);
    s_Mesh = AssetManager::AddMemoryOnlyAsset(Ref<Mesh>::Create(s_Source, std::vector<uint32_t>{}));
}

void Run(std::span<const uint8_t> input)
{
    Ref<AnimationAsset> animation;
    // Only text that yields an animation is written back. The text produced is dropped, so the
    // round trip is exercised but its result is not compared.
    if (AnimationAssetSerializer::DeserializeFromText(std::string(AsText(input)), "fuzz", animation))
        AnimationAssetSerializer::SerializeToYAML(animation);
}

void WriteSeeds(SeedWriter& seeds)
{
    Setup();
    const std::string source = std::to_string(uint64_t(s_Source)), mesh = std::to_string(uint64_t(s_Mesh));
    seeds.Add("current.tanim", "Animation:\n  AnimationSource: " + source + "\n  Mesh: " + mesh +
                                   "\n  AnimationName: Walk\n  ExtractRootMotion: true\n  RootBoneIndex: 2\n"
                                   "  RootTranslationMask: [true, false, true]\n  RootRotationMask: [false, true, false]\n"
                                   "  DiscardRootMotion: false\n  PlaybackSpeed: 1.5\n");
    // Gives the clip by index and has no Mesh key; counted from zero, index 1 is "Walk".
    seeds.Add("index.tanim", "Animation: {MeshSource: " + source + ", AnimationIndex: 1}\n");
    seeds.Add("skeleton.tanim", "Animation: {AnimationSource: " + source + ", SkeletonSource: " + source +
                                    ", AnimationName: Idle}\n");
    seeds.Add("filter.tanim", "Animation: {MeshSource: " + source +
                                  ", AnimationName: Walk, FilterRootMotion: true, RootTranslationMask: [1, 0, 1], "
                                  "RootRotationMask: 1}\n");
    // The handles are valid here and only AnimationName has the wrong shape, a sequence in place
    // of a scalar.
    seeds.Add("sequence-name.tanim", "Animation: {AnimationSource: " + source + ", Mesh: " + mesh + ", AnimationName: [a]}\n");
    // The flow sequence never closes, so this is malformed YAML, while the next seed is
    // well-formed YAML without an "Animation" map.
    seeds.Add("unclosed.tanim", "Animation: [unclosed");
    seeds.Add("scalar.tanim", "just text");
}

} // namespace Tovin::Fuzzing
