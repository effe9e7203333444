/*
 * Turns listener and source movement into per-channel gains and a Doppler pitch for the graph node
 * of each source. Initialize must come first, since the other calls do nothing without the spatial
 * manager. InitSource then puts a node into the sound's chain and registers a matching source with
 * the manager. UpdateListener and UpdateSourcePosition only record movement and pitch; Update has
 * the manager evaluate what changed and passes each result to PublishGains, which writes the
 * node's matrix and starts the node on its first gains. The ID, source and index tables must
 * change together, because Find trusts them to agree.
 */
#include "Tovin/Audio/DSP/Spatializer.h"

#include <algorithm>
#include <cmath>
#include <memory_resource>

#include <glm/geometric.hpp>

#include "Tovin/Asset/SoundConfig.h"
#include "Tovin/Audio/AudioEnsure.h"
#include "Tovin/Audio/Spatial/PmrMallocResource.h"

namespace Tovin::Audio::DSP {

namespace {
// Any type without a case of its own maps to None instead of failing.
JPL::AttenuationBaseModel::EModel ModelOf(AttenuationModelType type)
{
    switch (type) {
    case AttenuationModelType::Inverse:
        return JPL::AttenuationBaseModel::EModel::Inverse;
    case AttenuationModelType::Linear:
        return JPL::AttenuationBaseModel::EModel::Linear;
    case AttenuationModelType::Exponential:
        return JPL::AttenuationBaseModel::EModel::Exponential;
    default:
        return JPL::AttenuationBaseModel::EModel::None;
    }
}

// The OpenAL Doppler factor; velocities towards the other side limited to SS / DF. A source that reaches
// that speed would divide by zero, so the factor is kept within 1/16 .. 16 and a NaN is 1.
float DopplerPitch(const glm::vec3& listener, const glm::vec3& listenerVelocity, const glm::vec3& source,
                   const glm::vec3& sourceVelocity, float factor)
{
    // The factor must be above 0 because it divides below; InitSource stores one only in that
    // case. For example, with factor 1 and a resting listener, a source approaching at 34.33 gives
    // 343.3 / (343.3 - 34.33), about 1.11.
    constexpr float SS = Spatializer::SpeedOfSound;
    const glm::vec3 sl = listener - source;
    const float d = glm::length(sl);
    // At the same spot there is no direction to project the velocities on, and the division by d
    // would fail.
    if (d == 0.0f)
        return 1.0f;
    const float limit = SS / factor;
    // The vector runs from source to listener, so a positive value means the listener is moving
    // away, which lowers the pitch, or the source is approaching, which raises it.
    const float vls = std::min(glm::dot(listenerVelocity, sl) / d, limit);
    const float vss = std::min(glm::dot(sourceVelocity, sl) / d, limit);
    const float pitch = (SS - factor * vls) / (SS - factor * vss);
    // With both speeds at the limit the quotient can be 0 / 0. This test has to precede the clamp,
    // which would pass a NaN through.
    if (std::isnan(pitch))
        return 1.0f;
    return std::clamp(pitch, 1.0f / 16.0f, 16.0f);
}
} // namespace

Spatializer::~Spatializer()
{
    Uninitialize();
}

bool Spatializer::Initialize()
{
    // This default is process-wide. It is set before the manager is made because a pmr container
    // picks up the default resource when it is constructed; containers built earlier keep theirs.
    std::pmr::set_default_resource(&JPL::PmrMallocResource::Get());
    m_Manager = std::make_unique<JPL::SpatialManager>();
    JPL::PanningService& panning = m_Manager->GetPanningService();
    static constexpr uint32_t Targets[] = {3, 771, 783, 831};
    static constexpr uint32_t Sources[] = {4, 3, 771};
    for (uint32_t target : Targets)
        panning.GetOrCreatePanner(JPL::ChannelMap(target));
    // Three sources by four targets ask for twelve layouts here, ahead of the first InitSource.
    for (uint32_t source : Sources)
        for (uint32_t target : Targets)
            panning.GetOrCreateSourceLayout(JPL::ChannelMap(source), JPL::ChannelMap(target));
    return true;
}

int64_t Spatializer::Find(int32_t sourceID) const
{
    // Callers mostly go through the sources in table order: the one after the last found comes first.
    if (m_Cursor < m_IDs.size() && m_IDs[m_Cursor] == sourceID)
        return int64_t(m_Cursor++);
    // A hit here moves the cursor, so with IDs 7, 9, 12 a lookup of 7 makes the following lookup
    // of 9 skip the map. A miss leaves the cursor alone. A cursor left stale by a removal does no
    // harm, since the ID at its position is compared before use. Even const lookups write the
    // cursor, so they must not run on two threads at once.
    auto found = m_Index.find(sourceID);
    if (found == m_Index.end())
        return -1;
    m_Cursor = found->second + 1;
    return int64_t(found->second);
}

const SourceData* Spatializer::GetSource(int32_t sourceID) const
{
    const int64_t index = Find(sourceID);
    return index < 0 ? nullptr : m_Sources[size_t(index)].get();
}

// An ID that is already in the table keeps its entry and gets a new node and spatial source; an
// unknown one is appended.
bool Spatializer::InitSource(int32_t sourceID, const SpatializerAttach& attach, Graph::EngineNode* playback,
                             const SpatializationConfig& config)
{
    if (!m_Manager)
        return false;
    int64_t index = Find(sourceID);
    if (index < 0) {
        m_IDs.push_back(sourceID);
        // Each source is allocated on its own so that its address survives growth of the vector;
        // m_ByHandle keeps raw pointers to it.
        m_Sources.push_back(std::make_unique<SourceData>());
        index = int64_t(m_IDs.size()) - 1;
        m_Index[sourceID] = size_t(index);
    }
    SourceData& source = *m_Sources[size_t(index)];

    const uint32_t sourceChannels = attach.Upstream ? attach.Upstream->GetOutputChannels(attach.UpstreamBus) : 0;
    const uint32_t outputChannels = attach.Downstream ? attach.Downstream->GetInputChannels(attach.DownstreamBus) : 0;
    TV_AUDIO_ENSURE(CreateSpatializerNode(source.Node, sourceChannels, outputChannels),
                    "Failed to initialize spatializer node.");
    // The node and the spatial source are given the same target map, so the panning gains have the
    // same columns as the node's matrix.
    const JPL::ChannelMap targetMap = JPL::ChannelMap::FromChannelCount(outputChannels);
    source.Node->Playback = playback;
    source.Node->OutputChannelMap = targetMap.GetMask();

    source.AttenuationModel = std::make_shared<JPL::AttenuationBaseModel>(
        ModelOf(config.AttenuationMod), config.MinDistance, config.MaxDistance, config.Rolloff);

    JPL::SourceInitParameters parameters;
    parameters.SourceMap = JPL::ChannelMap::FromChannelCount(sourceChannels);
    parameters.TargetMap = targetMap;
    parameters.Listener = m_Manager->GetDefaultListener();
    // Just one attenuation model is registered, which is why PublishGains reads only the first
    // attenuation.
    parameters.Attenuations = {source.AttenuationModel};
    parameters.Cone = {config.ConeInnerAngleInRadians, config.ConeOuterAngleInRadians};
    parameters.Panning = {config.Focus, config.Spread};
    if (config.SpreadFromSourceSize)
        parameters.SourceSize = config.SourceSize;
    source.SpatialHandle = m_Manager->CreateSource(parameters);
    // An invalid handle must not be used as an index. A valid one grows the table as needed:
    // handle 5 with three slots makes six, and the slots between stay null.
    if (source.SpatialHandle != JPL::InvalidSource) {
        if (size_t(source.SpatialHandle) >= m_ByHandle.size())
            m_ByHandle.resize(size_t(source.SpatialHandle) + 1, nullptr);
        m_ByHandle[size_t(source.SpatialHandle)] = &source;
    }
    source.ConeOuterGain = config.ConeOuterGain;
    // A factor of 0, below 0 or NaN leaves this empty, and the pitch then stays 1.
    source.DopplerFactor = config.DopplerFactor > 0.0f ? std::optional<float>(config.DopplerFactor) : std::nullopt;
    TV_AUDIO_ENSURE(source.SpatialHandle != JPL::InvalidSource, "Failed to initialize JPL Spatial source.");

    // The output side is attached first, and the upstream side only if that succeeded.
    TV_AUDIO_ENSURE(MiniAudio::AttachBus(source.Node.GetBus(0), {attach.Downstream, attach.DownstreamBus}) &&
                        MiniAudio::AttachBus({attach.Upstream, attach.UpstreamBus}, source.Node.GetBus(0)),
                    "Node attach failed");
    return true;
}

bool Spatializer::ReleaseSource(int32_t sourceID)
{
    const int64_t index = m_Manager ? Find(sourceID) : -1;
    if (index < 0)
        return false;
    SourceData& source = *m_Sources[size_t(index)];
    if (source.Node) {
        source.Node->SetState(Graph::NodeState::Stopped);
        DestroySpatializerNode(source.Node);
    }
    if (source.SpatialHandle != JPL::InvalidSource) {
        m_Manager->ReleaseSource(source.SpatialHandle);
        // The slot is cleared only while it still points to this source, so an entry belonging to
        // another one is kept.
        if (size_t(source.SpatialHandle) < m_ByHandle.size() && m_ByHandle[size_t(source.SpatialHandle)] == &source)
            m_ByHandle[size_t(source.SpatialHandle)] = nullptr;
    }
    source.Started = false;
    m_Index.erase(sourceID);
    // Every later entry moves down by one. Releasing 9 from 7, 9, 12 changes the index of 12 from
    // 2 to 1. The loop reads the old positions, so it has to run before the erase.
    for (size_t i = size_t(index) + 1; i < m_IDs.size(); ++i)
        m_Index[m_IDs[i]] = i - 1;
    m_IDs.erase(m_IDs.begin() + index);
    m_Sources.erase(m_Sources.begin() + index);
    return true;
}

void Spatializer::UpdateListener(const JPL::Position& transform, const glm::vec3& velocity)
{
    if (!m_Manager)
        return;
    const JPL::ListenerId listener = m_Manager->GetDefaultListener();
    // An unchanged transform is not set again, so a resting listener gives the manager no reason
    // to evaluate sources anew.
    if (const JPL::Position* stored = m_Manager->GetListenerTransform(listener); stored && !(*stored == transform))
        m_Manager->SetListenerTransform(listener, transform);
    m_ListenerVelocity = velocity;
}

void Spatializer::UpdateSourcePosition(int32_t sourceID, const JPL::Position& transform, const glm::vec3& velocity)
{
    const int64_t index = m_Manager ? Find(sourceID) : -1;
    if (index < 0)
        return;
    SourceData& source = *m_Sources[size_t(index)];
    if (!source.Node) [[unlikely]] {
        Log::PrintVerifyMessage(Log::Type::Core, "Ensure Failed");
        FatalError();
    }
    m_Manager->MoveSource(source.SpatialHandle, transform);
    source.Velocity = velocity;

    float pitch = 1.0f;
    // The listener location used here is the one copied at the end of the last Update, whereas the
    // listener velocity is the latest one given to UpdateListener.
    if (source.DopplerFactor)
        pitch = DopplerPitch(m_Listener.Location, m_ListenerVelocity, transform.Location, velocity, *source.DopplerFactor);
    // The pitch only waits in the node here; Process hands it to the playback object when it next
    // takes gains.
    source.Node->DopplerPitch.store(pitch, std::memory_order_release);
}

void Spatializer::Update()
{
    if (!m_Manager)
        return;
    // Each source's gains go out as soon as it is evaluated, while its data is at hand.
    m_Manager->EvaluateDirtySources(
        [](void* self, JPL::SourceId handle, const JPL::SpatialManager::Evaluation& evaluation) {
            auto& spatializer = *static_cast<Spatializer*>(self);
            if (SourceData* source = spatializer.SourceOf(handle)) {
                // An evaluated source has a usable position again, so a later bad one may warn
                // once more.
                source->WarnedNonFinite = false;
                spatializer.PublishGains(*source, evaluation);
            }
        },
        this);
    for (JPL::SourceId handle : m_Manager->GetSkippedSources()) {
        SourceData* source = SourceOf(handle);
        if (!source || source->WarnedNonFinite)
            continue;
        // The source does not store its ID, so its place in the table is searched for. This
        // happens only once per stretch of bad positions.
        const auto position = std::find_if(m_Sources.begin(), m_Sources.end(),
                                           [source](const std::unique_ptr<SourceData>& s) { return s.get() == source; });
        TV_CORE_WARN_TAG("Audio", "Audio source {} has a non-finite position; keeping its last gains",
                         m_IDs[size_t(position - m_Sources.begin())]);
        source->WarnedNonFinite = true;
    }
    // Copied after the evaluation, this becomes the listener position for the Doppler pitch until
    // the next Update.
    if (const JPL::Position* listener = m_Manager->GetListenerTransform(m_Manager->GetDefaultListener()))
        m_Listener = *listener;
}

SourceData* Spatializer::SourceOf(JPL::SourceId handle) const
{
    // A slot may still point to a source that has since been given another handle; comparing the
    // handles rejects it.
    SourceData* source = size_t(handle) < m_ByHandle.size() ? m_ByHandle[size_t(handle)] : nullptr;
    return source && source->SpatialHandle == handle ? source : nullptr;
}

void Spatializer::PublishGains(SourceData& source, const JPL::SpatialManager::Evaluation& evaluation)
{
    spatializer_node& node = *source.Node.Get();
    // The source was made for the node's output map, with its one attenuation model.
    const JPL::PanningGains* panning = evaluation.Panning;
    if (!panning)
        return;
    const float distanceGain = evaluation.Attenuations.empty() ? 1.0f : evaluation.Attenuations[0];
    // The cone factor blends from 1 at factor 0 to the outer gain at factor 1. With distance gain
    // 0.5, outer gain 0.2 and factor 0.5 the result is 0.5 * (1 - 0.8 * 0.5) = 0.3.
    const float gain = distanceGain * (1.0f + (source.ConeOuterGain - 1.0f) * evaluation.ConeFactor);

    // The reader slot stays empty from here to Publish, so no path between them may return early.
    // The matrix may hold older gains, and the loop therefore assigns instead of scaling in place.
    GainMatrix& working = node.BeginWrite(panning->Rows(), panning->Columns());
    const size_t rows = std::min<size_t>(working.size(), panning->Rows());
    for (size_t row = 0; row < rows; ++row) {
        const float* from = panning->Row(uint32_t(row));
        GainRow& written = working[row];
        const size_t columns = std::min<size_t>(written.size(), panning->Columns());
        float* to = written.data();
        for (size_t column = 0; column < columns; ++column)
            to[column] = from[column] * gain;
    }
    node.Publish();

    // Current and Target belong to the device thread once the node runs, so they are written here
    // only before the first start. The first block then does not ramp up from the zeros of
    // SizeGains.
    if (!source.Started) {
        for (size_t row = 0; row < node.Current.size() && row < panning->Rows(); ++row) {
            const float* gains = panning->Row(uint32_t(row));
            for (size_t column = 0; column < node.Current[row].size() && column < panning->Columns(); ++column) {
                node.Current[row][column] = gains[column];
                node.Target[row][column] = gains[column];
            }
        }
        node.SetState(Graph::NodeState::Started);
        source.Started = true;
    }
    // This must follow Publish. Set earlier, the callback could use up the flag on the old matrix
    // and miss the new one.
    node.NewGains.store(0, std::memory_order_release);
}

void Spatializer::Uninitialize()
{
    // Sources go before the manager, because ReleaseSource returns false without one. A second
    // call finds an empty table and does nothing, so the destructor may follow an explicit call.
    while (!m_IDs.empty() && ReleaseSource(m_IDs.front())) {
    }
    m_Manager.reset();
}

} // namespace Tovin::Audio::DSP
