#include "Tovin/Audio/SourceManager.h"

#include <algorithm>

#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/SoundConfig.h"
#include "Tovin/Audio/DSP/EffectBus.h"
#include "Tovin/Audio/DSP/Reverb.h"
#include "Tovin/Audio/ResourceManager.h"
#include "Tovin/Audio/Sound.h"
#include "Tovin/Audio/SoundObject.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"

namespace Tovin::Audio {

SourceManager::SourceManager(SlotList& slots, ResourceManager& resources) : m_Slots(slots), m_Resources(resources) {}

SourceManager::~SourceManager() { m_Spatializer.Uninitialize(); }

bool SourceManager::Initialize() { return m_Spatializer.Initialize(); }

bool SourceManager::GetFreeSourceId(uint32_t& sourceID)
{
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
    const AssetType type = assets ? assets->GetAssetType(config->DataSourceAsset) : AssetType::None;
    if (type == AssetType::SoundGraphSound) {
        // Graph sources need a compiled graph, which only the graph build provides.
        TV_CONSOLE_LOG_ERROR("SourceManager::InitializeSource. Failed to initialize source, SoundGraph has to be built.");
        return false;
    }

    auto* sound = static_cast<Sound*>(slot.SetSound(std::make_unique<Sound>()));
    if (!sound->Initialize(config, m_Resources))
        return false;
    AttachSound(sourceID, *sound, *config);
    return true;
}

void SourceManager::AttachSound(uint32_t sourceID, Sound& sound, const SoundConfig& config)
{
    DSP::EffectBus& bus = *sound.GetEffectBus();
    if (config.SpatializationEnabled && config.Spatialization) {
        const DSP::SpatializerAttach attach{bus.GetInputNode(), 0, sound.GetNodeChain().Splitter.Get(), 0};
        m_Spatializer.InitSource(int32_t(sourceID), attach, sound.GetPlayback(), *config.Spatialization);
    }
    if (m_MasterReverb && m_MasterReverb->GetNode())
        sound.SetReverbSend(bus.AddSend({m_MasterReverb->GetNode(), 0}, config.MasterReverbSend));
}

void SourceManager::ReleaseSlot(uint32_t sourceID)
{
    m_Spatializer.ReleaseSource(int32_t(sourceID));
    SoundObject& slot = *m_Slots.at(sourceID);
    if (ISound* sound = slot.GetSound())
        sound->ReleaseResources();
}

void SourceManager::ReleaseSource(uint32_t sourceID)
{
    ReleaseSlot(sourceID);
    m_FreeSourceIDs.push_back(sourceID);
}

void SourceManager::ReleaseAllSources()
{
    for (uint32_t index = 0; index < uint32_t(m_Slots.size()); ++index) {
        ReleaseSlot(index);
        if (std::find(m_FreeSourceIDs.begin(), m_FreeSourceIDs.end(), index) == m_FreeSourceIDs.end())
            m_FreeSourceIDs.push_back(index);
    }
    m_Spatializer.Uninitialize();
    m_SourceBuses.clear();
}

void SourceManager::ClearSourceTables() { m_SourceBuses.clear(); }

} // namespace Tovin::Audio
