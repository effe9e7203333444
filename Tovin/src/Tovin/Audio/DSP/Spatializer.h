#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "Tovin/Audio/DSP/SpatializerNode.h"
#include "Tovin/Audio/Spatial/SpatialManager.h"
#include "Tovin/Math/JPLPosition.h"

namespace Tovin {
class SpatializationConfig;
}

namespace Tovin::Audio::DSP {

// Where a source's spatializer node goes: between upstream's output bus and downstream's input bus.
struct SpatializerAttach {
    Graph::Node* Downstream = nullptr;
    uint32_t DownstreamBus = 0;
    Graph::Node* Upstream = nullptr;
    uint32_t UpstreamBus = 0;
};

// One spatialized source.
struct SourceData {
    JPL::SourceId SpatialHandle = JPL::InvalidSource;
    bool Started = false; // set once the node has its first gains
    SpatializerNodeResource Node;
    std::shared_ptr<JPL::AttenuationBaseModel> AttenuationModel;
    float ConeOuterGain = 0.0f;
    std::optional<float> DopplerFactor; // only when the config's is above 0
    glm::vec3 Velocity{0.0f};
    bool WarnedNonFinite = false; // the non-finite position warning was given and the position is still bad
};

// Places every spatialized source around the listener: per source a spatializer node in the sound's chain,
// fed with panning gains times distance and cone attenuation, and a Doppler pitch. Audio thread, except
// Uninitialize and the destructor, which run after it has stopped.
class Spatializer {
public:
    static constexpr float SpeedOfSound = 343.3f;

    Spatializer() = default;
    ~Spatializer();
    Spatializer(const Spatializer&) = delete;
    Spatializer& operator=(const Spatializer&) = delete;

    // Makes a new spatial manager (dropping the old) and the panners of the common layouts; always true.
    bool Initialize();
    // False before Initialize. A node or a kit source that cannot be made, or an attach refused, is fatal.
    bool InitSource(int32_t sourceID, const SpatializerAttach& attach, Graph::EngineNode* playback,
                    const SpatializationConfig& config);
    // False before Initialize or for an unknown source.
    bool ReleaseSource(int32_t sourceID);
    void UpdateListener(const JPL::Position& transform, const glm::vec3& velocity);
    void UpdateSourcePosition(int32_t sourceID, const JPL::Position& transform, const glm::vec3& velocity);
    // Publishes new gains to the node of every source whose transform or listener changed.
    void Update();
    void Uninitialize();

    bool IsInitialized() const { return m_Manager != nullptr; }
    JPL::SpatialManager* GetSpatialManager() const { return m_Manager.get(); }
    // Null for an unknown source.
    const SourceData* GetSource(int32_t sourceID) const;
    size_t GetSourceCount() const { return m_IDs.size(); }
    const JPL::Position& GetListenerTransform() const { return m_Listener; }
    const glm::vec3& GetListenerVelocity() const { return m_ListenerVelocity; }

private:
    // Index in the table, or -1.
    int64_t Find(int32_t sourceID) const;
    void PublishGains(SourceData& source, const JPL::SpatialManager::Evaluation& evaluation);
    // The source behind a spatial handle, while it still holds that handle; null otherwise.
    SourceData* SourceOf(JPL::SourceId handle) const;

    std::unique_ptr<JPL::SpatialManager> m_Manager;
    std::vector<int32_t> m_IDs; // parallel to m_Sources, in insertion order
    std::vector<std::unique_ptr<SourceData>> m_Sources;
    std::unordered_map<int32_t, size_t> m_Index; // source ID -> index in the table
    std::vector<SourceData*> m_ByHandle;          // spatial handle -> source; null: none
    mutable size_t m_Cursor = 0;                  // the index after the last one found
    JPL::Position m_Listener;
    glm::vec3 m_ListenerVelocity{0.0f};
};

} // namespace Tovin::Audio::DSP
