#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/AssetThreadQueue.h"

namespace Tovin {

class AssetPack;

struct RuntimeAssetLoadRequest {
    AssetHandle SceneHandle = 0; // preferred scene of the pack search; 0 searches every scene
    AssetHandle Handle = 0;
};

// What one pass of the asset thread hands back to the main thread.
struct RuntimeAssetResults {
    std::vector<Ref<Asset>> Ready;
    std::vector<AssetHandle> Failed; // queued loads that found no asset
};

// The player's background loader, "Asset Thread": reads queued requests from the pack and keeps the results
// until the manager takes them over. Its three mutexes (queue, results, loaded copy) are never held together,
// nor during a load. The manager owns it and calls everything from the main thread, except GetAsset, which
// any thread may call.
class RuntimeAssetSystem : public RefCounted {
public:
    // Starts the thread; it waits until the first request.
    RuntimeAssetSystem();
    // Stops and joins the thread when StopAndWait did not.
    ~RuntimeAssetSystem() override;

    // Main thread, before the first request.
    void SetAssetPack(Ref<AssetPack> pack);

    void QueueAssetLoad(const RuntimeAssetLoadRequest& request);
    // Any thread: the loaded copy's entry, else a load on the calling thread.
    Ref<Asset> GetAsset(AssetHandle sceneHandle, AssetHandle handle);

    // Swaps the finished loads out into `results`, which must be empty. True when any were there.
    bool RetrieveReadyAssets(RuntimeAssetResults& results);
    // Blocks until a finished load or a failure is waiting to be retrieved, or the timeout passes; true
    // when one is waiting.
    bool WaitForResults(std::chrono::milliseconds timeout);
    // The manager's loaded table, consulted by GetAsset on other threads.
    void UpdateLoadedAssetList(const AssetMap& loadedAssets);
    // Enters (or replaces) these assets in the copy of the manager's loaded table.
    void AddLoadedAssets(const std::vector<Ref<Asset>>& assets);

    // Lets a load in progress finish; requests still queued are dropped.
    void StopAndWait();
    void Clear();
    // The manager's shutdown: StopAndWait, then Clear.
    void Shutdown();

    // Loads on the calling thread; a found asset also goes to the ready list.
    Ref<Asset> TryLoadData(const RuntimeAssetLoadRequest& request);

    std::thread::id GetThreadID() const { return m_Queue.GetThreadID(); }

private:
    void Serve(const RuntimeAssetLoadRequest& request);
    void ReportFailure(AssetHandle handle);

    Ref<AssetPack> m_AssetPack; // written before the first request, read by every load

    std::mutex m_ReadyMutex;
    std::condition_variable m_ReadyCondition; // notified whenever a result is added
    RuntimeAssetResults m_ReadyAssets;

    std::mutex m_LoadedMutex;
    AssetMap m_ManagerLoadedAssets;

    AssetThreadQueue<RuntimeAssetLoadRequest> m_Queue{"Asset Thread"}; // last: stopped before the members above go
};

} // namespace Tovin
