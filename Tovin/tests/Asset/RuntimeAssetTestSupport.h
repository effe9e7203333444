#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Support/AssetFixtures.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Scene/Serialization/SceneAssetSerializer.h"
#include "Tovin/Asset/AssetPack.h"

namespace Tovin::Testing {

// Reads the first byte of the record: 'F' makes the read fail, anything else gives a TestAsset of the
// serializer's type.
class TestSerializer : public PendingAssetSerializer {
public:
    TestSerializer(AssetType type, SerializerLog& log) : m_Type(type), m_Log(log) {}
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;

private:
    AssetType m_Type;
    SerializerLog& m_Log;
};

// Scenes come back as empty scenes named after their document.
class TestSceneSerializer : public SceneAssetSerializer {
public:
    Ref<Asset> DeserializeSceneFromAssetPack(StreamReader& stream, const AssetPackSceneInfo& sceneInfo) const override;
};

// Installs the test serializers for Texture, Mesh and Scene; call after the manager was built, since its
// constructor rebuilds the table.
void InstallTestSerializers(SerializerLog& log);

struct PackAsset {
    uint64_t Handle = 0;
    AssetType Type = AssetType::Texture;
    bool Fails = false;
    std::vector<uint64_t> Scenes = { 100 };
};

// Writes a pack with the given scenes (each "Scene: <handle>") and assets; fails the test on error.
Ref<AssetPack> WriteTestPack(const std::filesystem::path& path, const std::vector<uint64_t>& scenes,
                             const std::vector<PackAsset>& assets);


} // namespace Tovin::Testing
