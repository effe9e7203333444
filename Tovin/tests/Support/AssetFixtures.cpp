/*
 * Lets a test hold, count and observe asset loads that run on other threads, and sets up a project
 * directory with an active editor manager around them. Each load by a FileTestSerializer first
 * passes the gate in the shared SerializerLog, then reads the asset's file and decides the outcome
 * from its first character. A test blocks the gate before a load is queued, waits for the count it
 * needs, releases the gate and syncs the manager to take the result. Both sides of the gate sleep
 * on one condition variable under one mutex.
 */
#include "Support/AssetFixtures.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Asset/EditorAssetSystem.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/Mesh.h"

namespace Tovin::Testing {

void SerializerLog::Enter()
{
    std::string name = CurrentThreadName();
    {
        std::unique_lock lock(Mutex);
        ThreadNames.push_back(name);
        Waiting++;
        // Wakes WaitForWaiting, which can check the count once the wait below gives up the mutex.
        // When nothing is blocked, Waiting rises and falls within one hold of the lock, so
        // WaitForWaiting never sees such a load.
        Condition.notify_all();
        Condition.wait(lock, [&] { return !Blocked; });
        Waiting--;
        Loads++;
    }
    // Loads has changed, so WaitForLoads must look again; notifying after the scope ends lets it
    // take the mutex at once.
    Condition.notify_all();
}

void SerializerLog::Block()
{
    std::scoped_lock lock(Mutex);
    Blocked = true;
}

void SerializerLog::Release()
{
    {
        std::scoped_lock lock(Mutex);
        Blocked = false;
    }
    // Test threads and held loads share the condition, so waking just one could pick a waiter
    // whose predicate is still false.
    Condition.notify_all();
}

bool SerializerLog::WaitForWaiting(int count)
{
    std::unique_lock lock(Mutex);
    return Condition.wait_for(lock, std::chrono::seconds(2), [&] { return Waiting >= count; });
}

bool SerializerLog::WaitForLoads(int count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(Mutex);
    return Condition.wait_for(lock, limit, [&] { return Loads >= count; });
}

std::vector<std::string> SerializerLog::GetThreadNames()
{
    std::scoped_lock lock(Mutex);
    return ThreadNames;
}

bool FileTestSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    m_Log.Enter();
    // A path that cannot be confined skips the read and ends in the same failure as a missing
    // text.
    const std::optional<std::filesystem::path> path = ConfineAssetPath(Project::GetAssetDirectory(), metadata);
    const std::optional<std::string> text = path ? ReadNonEmptyFile(*path) : std::nullopt;
    if (!text || text->front() == 'F')
        return false;
    // Mesh sources are real ones: meshes read their submeshes and materials from them.
    Ref<Asset> loaded = m_Type == AssetType::MeshSource ? Ref<Asset>(Ref<MeshSource>::Create())
                                                        : Ref<Asset>(Ref<TestAsset>::Create(m_Type, *text));
    // The asset is handed back although the load fails, so a caller can tell a flagged asset from
    // no asset. Its Handle is not set on this path.
    if (text->front() == 'I') {
        loaded->SetFlag(AssetFlag::Invalid);
        asset = loaded;
        return false;
    }
    loaded->Handle = metadata.Handle;
    asset = loaded;
    return true;
}

void FileTestSerializer::RegisterDependencies(const AssetMetadata& metadata) const
{
    m_Log.DependencyQueries++;
    AssetSerializer::RegisterDependencies(metadata);
}

void InstallFileSerializers(SerializerLog& log, const std::vector<AssetType>& types)
{
    for (AssetType type : types)
        AssetImporter::SetSerializerForTesting(type, std::make_unique<FileTestSerializer>(type, log));
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        // The condition is tested before the clock, so it gets at least one try even with a zero
        // limit.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool SyncUntilTaken(EditorAssetManager& manager, AssetHandle handle)
{
    // Takes a result filed before this call. After that, each wait has its own two seconds, so
    // results of other assets can stretch the total time.
    manager.SyncWithAssetThread();
    while (manager.GetMetadata(handle).Status == AssetStatus::Loading) {
        if (!manager.GetAssetThread()->WaitForResults(std::chrono::seconds(2)))
            return false;
        manager.SyncWithAssetThread();
    }
    return true;
}

TestProject::TestProject() { std::filesystem::create_directories(AssetDirectory()); }

std::filesystem::path TestProject::Write(const std::filesystem::path& relative, const std::string& text) const
{
    const std::filesystem::path path = AssetDirectory() / relative;
    std::filesystem::create_directories(path.parent_path());
    WriteTextFile(path, text);
    return path;
}

void TestProject::WriteRegistry(const std::vector<RegistryEntry>& entries) const
{
    std::string text = "Assets:\n";
    for (const RegistryEntry& entry : entries)
        text += "  - Handle: " + std::to_string(entry.Handle) + "\n    FilePath: " + entry.FilePath +
                "\n    Type: " + entry.Type + "\n";
    // An empty list is spelled out because a bare "Assets:" key would read as a YAML null, not as
    // a sequence.
    if (entries.empty())
        text = "Assets: []\n";
    WriteRegistryText(text);
}

void TestProject::WriteRegistryText(const std::string& text) const { WriteTextFile(RegistryPath(), text); }

std::string TestProject::ReadRegistry() const { return ReadTextFile(RegistryPath()); }

void TestProject::MoveFileTime(const std::filesystem::path& relative, int seconds) const
{
    const std::filesystem::path path = AssetDirectory() / relative;
    // Shifting the stored time makes the change visible without sleeping past the file system's
    // time resolution; negative seconds move it back.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(seconds));
}

Ref<Project> TestProject::MakeProject() const
{
    Ref<Project> project = Ref<Project>::Create();
    project->Config.ProjectDirectory = Directory();
    return project;
}

ActiveEditorProject::ActiveEditorProject(const TestProject& project)
{
    Project::SetActiveProject(project.MakeProject());
    m_Manager = Ref<EditorAssetManager>::Create();
    Project::SetActiveAssetManager(m_Manager);
}

ActiveEditorProject::~ActiveEditorProject()
{
    // Comes first because the shutdown writes the registry, so the project and the manager must
    // still be the active ones.
    Shutdown();
    Project::SetActiveAssetManager(nullptr);
    Project::SetActiveProject(nullptr);
    AssetImporter::Shutdown();
}

void ActiveEditorProject::Shutdown()
{
    // A test may shut down early to inspect the registry; the flag keeps the destructor from doing
    // it twice.
    if (m_ShutDown)
        return;
    m_ShutDown = true;
    m_Manager->Shutdown();
}

} // namespace Tovin::Testing
