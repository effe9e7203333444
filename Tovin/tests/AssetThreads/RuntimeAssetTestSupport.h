#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Serialization/AssetPack.h"

namespace Tovin::Testing {

// An asset of any type, as the test serializers build them.
class TestAsset : public Asset {
public:
    explicit TestAsset(AssetType type) : m_Type(type) {}
    AssetType GetAssetType() const override { return m_Type; }

private:
    AssetType m_Type;
};

// What the test serializers saw; shared by every serializer of one test.
struct SerializerLog {
    std::atomic<int> Loads = 0;

    // While Blocked, every load waits (after counting itself in Waiting) until Release.
    std::mutex Mutex;
    std::condition_variable Condition;
    bool Blocked = false;
    int Waiting = 0;
    std::vector<std::string> ThreadNames; // the name of the thread of every load

    void Block();
    void Release();
    // True once `count` loads are waiting, within two seconds.
    bool WaitForWaiting(int count);
    std::vector<std::string> GetThreadNames();
};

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
