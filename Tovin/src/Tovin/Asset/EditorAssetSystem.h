#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetThreadQueue.h"

namespace Tovin {

class EditorAssetManager;

struct EditorAssetLoadResponse {
    AssetMetadata Metadata; // IsDataLoaded and FileLastWriteTime as the load left them
    Ref<::Tovin::Asset> Asset;
};

// A load that found no usable asset, with the file's time at that moment.
struct EditorAssetLoadFailure {
    AssetMetadata Metadata;
    uint64_t FileLastWriteTime = 0;
};

struct EditorAssetResults {
    std::vector<EditorAssetLoadResponse> Ready;
    std::vector<EditorAssetLoadFailure> Failed;

    bool Empty() const { return Ready.empty() && Failed.empty(); }
};

// The editor manager's background worker, "Asset Thread": loads queued records from their files, keeps the
// results until the manager takes them over, and queues the loaded assets again whose files changed
// (checked at least every 100 ms). Its three mutexes (queue, results, loaded copy) are never held together.
// The manager owns it and calls everything from the main thread, except GetAsset, which any thread may call.
class EditorAssetSystem : public RefCounted {
public:
    // Starts the thread; the manager must outlive it (its Shutdown stops the thread).
    EditorAssetSystem(const EditorAssetManager& manager, std::filesystem::path assetDirectory);
    // Stops and joins the thread when StopAndWait did not.
    ~EditorAssetSystem() override;

    void QueueAssetLoad(const AssetMetadata& metadata);
    // Any thread: the asset from the manager's loaded table copy, else from the finished loads, else loaded
    // on the calling thread.
    Ref<Asset> GetAsset(const AssetMetadata& metadata);

    // Swaps the finished loads and failures out into `results`, which must be empty, and lets the
    // application deliver the events queued so far. True when any were there.
    bool RetrieveReadyAssets(EditorAssetResults& results);
    // Blocks until a finished load or a failure is waiting to be retrieved, or the timeout passes; true
    // when one is waiting.
    bool WaitForResults(std::chrono::milliseconds timeout);
    // Replaces the copy of the manager's loaded table.
    void UpdateLoadedAssetList(const AssetMap& loadedAssets);
    // Enters (or replaces) these assets in the copy.
    void AddLoadedAssets(const std::vector<Ref<Asset>>& assets);

    // Lets a load in progress finish; records still queued are dropped.
    void StopAndWait();
    void Clear();
    // The manager's shutdown: StopAndWait, then Clear.
    void Shutdown();
    bool IsRunning() const { return m_Queue.IsRunning(); }

    // Loads on the calling thread; a success is filed with the finished loads (and announced), a failure
    // with the failures. The asset as the importer left it.
    Ref<Asset> TryLoadData(AssetMetadata metadata);

    std::thread::id GetThreadID() const { return m_Queue.GetThreadID(); }

private:
    // The start of every pass of the thread: the loaded assets whose files changed are queued again.
    void CheckLoadedFiles();
    // Queues the loaded asset again when its file's time moved away from the record's.
    void EnsureCurrent(AssetHandle handle);

    const EditorAssetManager& m_Manager;
    const std::filesystem::path m_AssetDirectory;

    std::mutex m_ReadyMutex;
    std::condition_variable m_ReadyCondition; // notified whenever a result is filed
    EditorAssetResults m_ReadyAssets;

    std::mutex m_LoadedMutex;
    AssetMap m_ManagerLoadedAssets;

    AssetThreadQueue<AssetMetadata> m_Queue{"Asset Thread"}; // last: stopped before the members above go
};

} // namespace Tovin
