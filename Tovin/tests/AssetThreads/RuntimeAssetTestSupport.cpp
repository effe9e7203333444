/*
 * Builds small asset packs and puts serializers into the importer that read them back, so pack
 * loading can be tested without real asset data. WriteTestPack stores one tag byte per asset, and
 * TestSerializer turns that byte into a TestAsset or a failed load. Writer and reader must agree
 * on the tag: 'A' loads and 'F' fails.
 */
#include "AssetThreads/RuntimeAssetTestSupport.h"

#include <gtest/gtest.h>
#include <thread>

#include "PackTools/PackWriter.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/StreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin::Testing {

Ref<Asset> TestSerializer::DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const
{
    // Comes before the stream is touched, so loads that fail pass through the log too.
    m_Log.Enter();

    stream.SetStreamPosition(info.PackedOffset);
    char tag = 0;
    stream.ReadData(&tag, 1);
    // The stream check matters because tag stays 0 after a failed read, which would otherwise
    // count as a good record.
    if (!stream.IsStreamGood() || tag == 'F')
        return nullptr;
    return Ref<TestAsset>::Create(m_Type);
}

Ref<Asset> TestSceneSerializer::DeserializeSceneFromAssetPack(StreamReader& stream, const AssetPackSceneInfo& sceneInfo) const
{
    stream.SetStreamPosition(sceneInfo.PackedOffset);
    std::string document;
    stream.ReadString(document);
    return Ref<Scene>::Create(document, false, false);
}

void InstallTestSerializers(SerializerLog& log)
{
    // Each serializer keeps a reference to the one log, so the log must outlive them.
    for (AssetType type : { AssetType::Texture, AssetType::Mesh })
        AssetImporter::SetSerializerForTesting(type, std::make_unique<TestSerializer>(type, log));
    AssetImporter::SetSerializerForTesting(AssetType::Scene, std::make_unique<TestSceneSerializer>());
}

Ref<AssetPack> WriteTestPack(const std::filesystem::path& path, const std::vector<uint64_t>& scenes,
                             const std::vector<PackAsset>& assets)
{
    PackWriter writer;
    for (uint64_t scene : scenes)
        writer.AddScene(scene, "Scene: " + std::to_string(scene));
    for (const PackAsset& asset : assets) {
        std::vector<AssetHandle> sceneHandles(asset.Scenes.begin(), asset.Scenes.end());
        char tag = asset.Fails ? 'F' : 'A';
        // The tag is captured by value, so the callback does not depend on this iteration's
        // variables if the writer runs it later.
        writer.AddAsset(sceneHandles, asset.Handle, asset.Type, 0, [tag](StreamWriter& stream, AssetSerializationInfo& info) {
            info.Offset = stream.GetStreamPosition();
            stream.WriteData(&tag, 1);
            info.Size = 1;
            return true;
        });
    }
    EXPECT_TRUE(writer.Write(path, 1)) << writer.GetError();
    Ref<AssetPack> pack = AssetPack::Load(path);
    EXPECT_TRUE(pack);
    return pack;
}


} // namespace Tovin::Testing
