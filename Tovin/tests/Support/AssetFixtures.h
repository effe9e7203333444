#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetSerializer.h"

namespace Tovin {
class EditorAssetManager;
class Project;
}

namespace Tovin::Testing {

// An asset of any type, as the test serializers build them.
class TestAsset : public Asset {
public:
    explicit TestAsset(AssetType type, std::string text = {}) : Text(std::move(text)), m_Type(type) {}
    AssetType GetAssetType() const override { return m_Type; }
    void OnDependencyUpdated(AssetHandle handle) override { DependencyUpdates.push_back(handle); }

    std::string Text;                         // the file's text, for assets read from files
    std::vector<AssetHandle> DependencyUpdates; // main thread

private:
    AssetType m_Type;
};

// What the test serializers saw; shared by every serializer of one test.
struct SerializerLog {
    std::atomic<int> Loads = 0;
    std::atomic<int> DependencyQueries = 0; // RegisterDependencies calls of the file serializers

    // While Blocked, every load waits (after counting itself in Waiting) until Release.
    std::mutex Mutex;
    std::condition_variable Condition;
    bool Blocked = false;
    int Waiting = 0;
    std::vector<std::string> ThreadNames; // the name of the thread of every load

    // Called by a serializer at the start of each load: records the thread, waits while blocked, counts.
    void Enter();
    void Block();
    void Release();
    // True once `count` loads are waiting, within two seconds.
    bool WaitForWaiting(int count);
    // True once `count` loads have started (passed Enter), within the limit.
    bool WaitForLoads(int count, std::chrono::milliseconds limit = std::chrono::seconds(2));
    std::vector<std::string> GetThreadNames();
};

// Reads the asset's file (confined to the asset directory): a text starting with 'F', an empty or
// unreadable file fail; 'I' fails with a TestAsset flagged Invalid left behind; anything else gives a
// TestAsset of the serializer's type holding the text (for MeshSource an empty MeshSource).
class FileTestSerializer : public PendingAssetSerializer {
public:
    FileTestSerializer(AssetType type, SerializerLog& log) : m_Type(type), m_Log(log) {}
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    // Counted, then the default: no dependencies.
    void RegisterDependencies(const AssetMetadata& metadata) const override;

private:
    AssetType m_Type;
    SerializerLog& m_Log;
};

// Installs FileTestSerializer for these types; after the manager was built, since its constructor rebuilds
// the table.
void InstallFileSerializers(SerializerLog& log, const std::vector<AssetType>& types);

// Polls the condition until it holds, for at most the limit; whether it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(2));

// Main thread: syncs the manager each time its asset thread files a result, until the record's status is
// no longer Loading; false when two seconds pass without a result.
bool SyncUntilTaken(EditorAssetManager& manager, AssetHandle handle);

struct RegistryEntry {
    uint64_t Handle = 0;
    std::string FilePath;
    std::string Type;
};

// A project in a temporary directory: <dir>/Assets with the registry file at Assets/AssetRegistry.tvr.
class TestProject {
public:
    TestProject();

    const std::filesystem::path& Directory() const { return m_Directory.Path(); }
    std::filesystem::path AssetDirectory() const { return Directory() / "Assets"; }
    std::filesystem::path RegistryPath() const { return AssetDirectory() / "AssetRegistry.tvr"; }

    // Writes a file below Assets, making its folders; the absolute path.
    std::filesystem::path Write(const std::filesystem::path& relative, const std::string& text = "A") const;
    void WriteRegistry(const std::vector<RegistryEntry>& entries) const;
    void WriteRegistryText(const std::string& text) const;
    std::string ReadRegistry() const;
    // Sets the file's last write time `seconds` whole seconds away from what it was.
    void MoveFileTime(const std::filesystem::path& relative, int seconds = 10) const;

    Ref<Project> MakeProject() const;

private:
    TempDirectory m_Directory;
};

// The project active with a real editor manager for the object's lifetime, without the project services
// (physics, audio, scripts). The manager is shut down (registry written) and the serializer table emptied
// at the end.
class ActiveEditorProject {
public:
    explicit ActiveEditorProject(const TestProject& project);
    ~ActiveEditorProject();
    ActiveEditorProject(const ActiveEditorProject&) = delete;
    ActiveEditorProject& operator=(const ActiveEditorProject&) = delete;

    EditorAssetManager* operator->() const { return m_Manager.Raw(); }
    const Ref<EditorAssetManager>& Manager() const { return m_Manager; }
    // Shuts the manager down now (the destructor then only clears).
    void Shutdown();

private:
    Ref<EditorAssetManager> m_Manager;
    bool m_ShutDown = false;
};

} // namespace Tovin::Testing
