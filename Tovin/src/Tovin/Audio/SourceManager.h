#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Tovin/Audio/DSP/Spatializer.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/SoundGraph/SoundGraphCache.h"

namespace Tovin {
class SoundConfig;
class SoundGraphAsset;
namespace SoundGraph {
    class Prototype;
}
} // namespace Tovin

namespace Tovin::Audio {

namespace DSP {
    class EffectBus;
    class Reverb;
} // namespace DSP
namespace Graph {
    class EngineNode;
}
class ISound;
class ResourceManager;
class SoundObject;
struct SoundNodeChain;

// Hands out the engine's voice slots, prepares a slot for a sound config and gives it back. The engine owns
// the slot list and queues every slot index once when it creates the slots. Audio thread only.
class SourceManager {
public:
    using SlotList = std::vector<std::unique_ptr<SoundObject>>;
    static constexpr uint32_t CacheCapacity = 256;

    SourceManager(SlotList& slots, ResourceManager& resources);
    ~SourceManager();
    SourceManager(const SourceManager&) = delete;
    SourceManager& operator=(const SourceManager&) = delete;

    // Initializes the spatializer; its result.
    bool Initialize();
    // The reverb every new source sends to; the engine sets it once it has made it. Null: no send.
    void SetMasterReverb(DSP::Reverb* reverb) { m_MasterReverb = reverb; }

    // Queues a slot index at the back (the engine, once per slot as it creates them).
    void AddFreeSourceId(uint32_t sourceID) { m_FreeSourceIDs.push_back(sourceID); }
    // The index at the front of the free queue; false when none is free.
    bool GetFreeSourceId(uint32_t& sourceID);
    // Puts a new sound for config into the slot and initializes it; spatialized when the config asks, with
    // a send to the master reverb. A sound graph plays its asset's compiled graph, read from the project's
    // cache of compiled graphs when the asset holds none. False when the sound cannot be made or initialized
    // (a sound graph without a compiled graph, or one that builds no graph). An index beyond the slot list
    // throws std::out_of_range.
    bool InitializeSource(uint32_t sourceID, const Ref<SoundConfig>& config);
    // Takes the slot out of the spatializer, frees its sound's resources (the sound stays in the slot) and
    // queues the index at the back. An index beyond the slot list throws std::out_of_range.
    void ReleaseSource(uint32_t sourceID);
    // Engine shutdown: releases every slot (queueing only the indices not free already), then the
    // spatializer, then the per-source tables.
    void ReleaseAllSources();
    // Project reset: empties the per-source tables.
    void ClearSourceTables();

    DSP::Spatializer& GetSpatializer() { return m_Spatializer; }
    SoundGraphCache& GetCache() { return *m_Cache; }
    ResourceManager& GetResourceManager() const { return m_Resources; }
    const std::deque<uint32_t>& GetFreeSourceIDs() const { return m_FreeSourceIDs; }

private:
    void ReleaseSlot(uint32_t sourceID);
    bool InitializeGraphSource(SoundObject& slot, uint32_t sourceID, const Ref<SoundConfig>& config);
    // The asset's compiled graph, read from the cache when it holds none.
    Ref<SoundGraph::Prototype> FindPrototype(SoundGraphAsset& asset);
    void AttachSound(uint32_t sourceID, ISound& sound, const SoundNodeChain& chain, Graph::EngineNode* playback,
                     const SoundConfig& config);

    SlotList& m_Slots;
    ResourceManager& m_Resources;
    std::deque<uint32_t> m_FreeSourceIDs;
    DSP::Spatializer m_Spatializer;
    Ref<SoundGraphCache> m_Cache;
    DSP::Reverb* m_MasterReverb = nullptr;
    // Effect buses kept per source; plain sounds own theirs, so nothing fills it yet.
    std::unordered_map<uint32_t, std::unique_ptr<DSP::EffectBus>> m_SourceBuses;
};

} // namespace Tovin::Audio
