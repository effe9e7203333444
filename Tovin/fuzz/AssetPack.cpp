// The player's asset pack: header and index, then every scene record, every asset record and the app binary.
#include "Support/FuzzScene.h"
#include "Support/FuzzTarget.h"
#include "Support/FileFixtures.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"
#include "Tovin/Asset/AssetPack.h"
#include "Tovin/Serialization/FileStream.h"

namespace Tovin::Fuzzing {

void Setup()
{
    AssetImporter::Init();
    SetUpSceneReads();
}

void Run(std::span<const uint8_t> input)
{
    Ref<AssetPack> pack = AssetPack::Load(WriteScratchFile("AssetPack.tap", input));
    if (!pack)
        return;
    // A few records each keep one input fast; the index reader already saw every entry.
    constexpr int RecordsPerInput = 8;
    int scenes = 0;
    for (const auto& [handle, info] : pack->GetFile().Index.Scenes) {
        if (scenes++ == RecordsPerInput)
            break;
        Ref<Scene> scene = NewFuzzScene();
        FileStreamReader stream(pack->GetPath());
        SceneSerializer(scene).DeserializeFromAssetPack(stream, info);
        int assets = 0;
        for (const auto& [assetHandle, assetInfo] : info.Assets) {
            if (assets++ == RecordsPerInput)
                break;
            pack->LoadAsset(handle, assetHandle);
        }
    }
    pack->ReadAppBinary().Release();
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.Add("golden.tap", Testing::GoldenPack().Bytes());
    seeds.Add("canonical.tap", CanonicalScenePack());
}

} // namespace Tovin::Fuzzing
