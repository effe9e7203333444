/*
 * Hands out voice slots by ID, fills them with a file or graph sound, and takes them back. A
 * caller draws an ID from the free list, initializes that slot with a config, and returns the ID
 * through ReleaseSource. Both kinds of sound end in AttachSound, which connects them to the
 * spatializer and the master reverb. The free list and the slots are shared by all these steps, so
 * an ID must be in the list only while its slot is unused.
 */
#include "Tovin/Audio/SourceManager.h"

#include <algorithm>

#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/SoundConfig.h"
#include "Tovin/Audio/DSP/EffectBus.h"
#include "Tovin/Audio/DSP/Reverb.h"
#include "Tovin/Audio/ResourceManager.h"
#include "Tovin/Audio/Sound.h"
#include "Tovin/Audio/SoundGraphSound.h"
#include "Tovin/Audio/SoundGraphSource.h"
#include "Tovin/Audio/SoundObject.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Project/Project.h"
#include "Tovin/SoundGraph/SoundGraph.h"
#include "Tovin/SoundGraph/SoundGraphAsset.h"

namespace Tovin::Audio {

SourceManager::SourceManager(SlotList& slots, ResourceManager& resources)
    : m_Slots(slots), m_Resources(resources), m_Cache(Ref<SoundGraphCache>::Create(CacheCapacity))
{
}

SourceManager::~SourceManager() { m_Spatializer.Uninitialize(); }

bool SourceManager::Initialize() { return m_Spatializer.Initialize(); }

bool SourceManager::GetFreeSourceId(uint32_t& sourceID)
{
    // When no slot is free, sourceID is left unchanged. IDs leave at the front and return at the
    // back, so the slot released last is reused last.
    if (m_FreeSourceIDs.empty())
        return false;
    sourceID = m_FreeSourceIDs.front();
    m_FreeSourceIDs.pop_front();
    return true;
}

bool SourceManager::InitializeSource(uint32_t sourceID, const Ref<SoundConfig>& config)
{
    SoundObject& slot = *m_Slots.at(sourceID);
    Ref<AssetManagerBase> assets = Project::GetAssetManager();
    // Without an asset manager the type is None, and the config is treated as a plain sound.
    const AssetType type = assets ? assets->GetAssetType(config->DataSourceAsset) : AssetType::None;
    if (type == AssetType::SoundGraphSound)
        return InitializeGraphSource(slot, sourceID, config);

    // The slot's previous sound is destroyed here, before the new one is known to work. After a
    // failure the slot holds the new sound and the ID is still the caller's to release.
    auto* sound = static_cast<Sound*>(slot.SetSound(std::make_unique<Sound>()));
    if (!sound->Initialize(config, m_Resources))
        return false;
    AttachSound(sourceID, *sound, sound->GetNodeChain(), sound->GetPlayback(), *config);
    return true;
}

Ref<SoundGraph::Prototype> SourceManager::FindPrototype(SoundGraphAsset& asset)
{
    // The asset keeps the prototype once it is found, so later voices skip the cache. A failed
    // read leaves it null, and the next call tries again.
    if (asset.Prototype)
        return asset.Prototype;
    if (Ref<Project> project = Project::GetActive()) {
        // Set before each read so that the entry comes from the folder of the project active now.
        m_Cache->SetCacheDirectory(project->Config.ProjectDirectory / "Cache" / "SoundGraph");
        asset.Prototype = m_Cache->ReadPrototype(SoundGraphCache::EntryName(asset.CachedPrototype));
    }
    return asset.Prototype;
}

bool SourceManager::InitializeGraphSource(SoundObject& slot, uint32_t sourceID, const Ref<SoundConfig>& config)
{
    Ref<SoundGraphAsset> asset = AssetManager::GetAsset<SoundGraphAsset>(config->DataSourceAsset);
    Ref<SoundGraph::Prototype> prototype = asset ? FindPrototype(*asset) : nullptr;
    if (!prototype) {
        TV_CONSOLE_LOG_ERROR("SourceManager::InitializeSource. Failed to initialize source, SoundGraph has to be built.");
        return false;
    }
    Ref<SoundGraph::SoundGraph> graph = SoundGraph::SoundGraph::CreateFromPrototype(prototype);
    if (!graph) {
        // A sound whose graph does not build would never sound.
        TV_CONSOLE_LOG_ERROR("SourceManager::InitializeSource. Failed to initialize source, SoundGraph '{}' could not be built.",
                             prototype->DebugName);
        return false;
    }
    // Reached only with a built graph, so the failures above leave the slot's previous sound in
    // place.
    auto* sound = static_cast<SoundGraphSound*>(slot.SetSound(std::make_unique<SoundGraphSound>()));
    if (!sound->Initialize(config, graph) || !sound->GetPlaybackNode())
        return false;
    AttachSound(sourceID, *sound, sound->GetNodeChain(), sound->GetPlaybackNode(), *config);
    return true;
}

// Runs after the sound's Initialize, because it uses the effect bus, the splitter and the playback
// node made there.
void SourceManager::AttachSound(uint32_t sourceID, ISound& sound, const SoundNodeChain& chain,
                                Graph::EngineNode* playback, const SoundConfig& config)
{
    DSP::EffectBus& bus = *sound.GetEffectBus();
    if (config.SpatializationEnabled && config.Spatialization) {
        const DSP::SpatializerAttach attach{bus.GetInputNode(), 0, chain.Splitter.Get(), 0};
        m_Spatializer.InitSource(int32_t(sourceID), attach, playback, *config.Spatialization);
    }
    // Without a master reverb node the sound gets no send and plays without it.
    if (m_MasterReverb && m_MasterReverb->GetNode()) {
        DSP::EffectBus::Send* send = bus.AddSend({m_MasterReverb->GetNode(), 0}, config.MasterReverbSend);
        // ISound has no SetReverbSend, so the concrete type has to be found first.
        if (auto* plain = dynamic_cast<Sound*>(&sound))
            plain->SetReverbSend(send);
        else if (auto* graphSound = dynamic_cast<SoundGraphSound*>(&sound))
            graphSound->SetReverbSend(send);
    }
}

void SourceManager::ReleaseSlot(uint32_t sourceID)
{
    // The spatializer lets go first, since it was attached to the effect bus and splitter that the
    // sound is about to release.
    m_Spatializer.ReleaseSource(int32_t(sourceID));
    SoundObject& slot = *m_Slots.at(sourceID);
    if (ISound* sound = slot.GetSound())
        sound->ReleaseResources();
}

void SourceManager::ReleaseSource(uint32_t sourceID)
{
    ReleaseSlot(sourceID);
    // Nothing checks for duplicates here, so call this once per ID taken; an ID queued twice would
    // give two voices the same slot.
    m_FreeSourceIDs.push_back(sourceID);
}

void SourceManager::ReleaseAllSources()
{
    for (uint32_t index = 0; index < uint32_t(m_Slots.size()); ++index) {
        ReleaseSlot(index);
        // Slots that were already free must not be queued again. With four slots and only 2 free,
        // the list becomes 2, 0, 1, 3.
        if (std::find(m_FreeSourceIDs.begin(), m_FreeSourceIDs.end(), index) == m_FreeSourceIDs.end())
            m_FreeSourceIDs.push_back(index);
    }
    // Comes after the loop because ReleaseSlot still uses the spatializer.
    m_Spatializer.Uninitialize();
    m_SourceBuses.clear();
}

void SourceManager::ClearSourceTables() { m_SourceBuses.clear(); }

} // namespace Tovin::Audio
