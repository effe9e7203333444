/*
 * Joins the audio classes to the graph layer: it keeps the graph engine in a holder, builds nodes
 * into resource holders, connects their buses and turns the layer's log into printed lines. Node
 * creation runs through CreateInto, which asks the GetEngine hook for the current engine,
 * initialises a fresh node against it and gives it to the holder only on success. The hooks,
 * allocation callbacks and log record are process-wide state, so a change to them reaches every
 * user of this layer.
 */
#include "Tovin/Audio/MiniAudio/MiniAudioBinding.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <fmt/format.h>

namespace Tovin::MiniAudio {

Engine& DefaultEngine()
{
    // Built on the first call, so it does not depend on the order in which static objects of other
    // source files are constructed.
    static Engine engine;
    return engine;
}

void DefaultPrint(const char* text)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Both hooks start from constant addresses, so code that runs during static construction already
// finds them set.
EngineHook GetEngine = &DefaultEngine;
PrintHook Print = &DefaultPrint;

Audio::Graph::AllocationCallbacks& GetAllocationCallbacks()
{
    static Audio::Graph::AllocationCallbacks callbacks;
    return callbacks;
}

Audio::Graph::GraphLog& GetLog()
{
    static Audio::Graph::GraphLog log;
    return log;
}

// Level and message are joined first and filtered afterwards, so the prefix added last is
// untouched. The message "a{b}" prints as "ab", and a null message counts as empty text.
void LogCallback(void*, uint32_t level, const char* message)
{
    std::string text = fmt::format("{0}: {1}", Audio::Graph::LogLevelName(level), message ? message : "");
    std::erase_if(text, [](char c) { return c == '\n' || c == '{' || c == '}'; });
    const std::string line = fmt::format("[{}]: Trace: {}", "miniaudio", text);
    Print(line.c_str());
}

Engine::~Engine()
{
    Uninit();
}

bool Engine::Init(uint32_t channels, Audio::Graph::VfsCallbacks* vfs, Audio::Graph::DeviceKind device)
{
    Audio::Graph::GraphLog& log = GetLog();
    log.OnLog = &LogCallback;
    log.UserData = nullptr;
    // The old engine goes before the new one is built, so a failed Init leaves the holder empty
    // rather than on the previous engine.
    Uninit();
    auto engine = std::make_unique<Audio::Graph::Engine>();
    Audio::Graph::EngineConfig config;
    config.Channels = channels;
    config.Device = device;
    config.Allocation = &GetAllocationCallbacks();
    config.Log = &log;
    config.Vfs = vfs;
    if (engine->Init(config) != Audio::Graph::Result::Success)
        return false;
    // Get and GetEndpoint see the new engine only from here on, once its Init has succeeded.
    m_Engine = std::move(engine);
    return true;
}

void Engine::Uninit()
{
    if (m_Engine)
        m_Engine->Uninit();
    m_Engine.reset();
}

NodeBus Engine::GetEndpoint() const
{
    return m_Engine ? NodeBus{&m_Engine->GetEndpoint(), 0} : NodeBus{};
}

uint32_t Engine::GetSampleRate() const
{
    return m_Engine ? m_Engine->GetSampleRate() : 0;
}

// The config points into the caller's lists instead of copying them. Input channels {2, 1} give
// InputBusCount 2, with two channels on bus 0 and one on bus 1.
Audio::Graph::NodeConfig MakeNodeConfig(const NodeBusConfig& busConfig, bool started)
{
    Audio::Graph::NodeConfig config;
    config.InitialState = started ? Audio::Graph::NodeState::Started : Audio::Graph::NodeState::Stopped;
    config.InputBusCount = uint32_t(busConfig.InputChannels.size());
    config.OutputBusCount = uint32_t(busConfig.OutputChannels.size());
    config.InputChannels = busConfig.InputChannels.data();
    config.OutputChannels = busConfig.OutputChannels.data();
    return config;
}

namespace {
template <typename Holder, typename Create>
bool CreateInto(Holder& holder, Create&& create)
{
    // Released before the engine is looked up, so both failure returns below leave the holder
    // empty.
    holder.Release();
    Audio::Graph::Engine* engine = GetEngine().Get();
    if (!engine)
        return false;
    using NodeType = std::remove_reference_t<decltype(*holder.Get())>;
    // Owned locally until Init succeeds; on failure the node is destroyed here and never reaches
    // the holder.
    auto node = std::make_unique<NodeType>();
    if (create(*engine, *node) != Audio::Graph::Result::Success)
        return false;
    holder.Reset(std::move(node));
    return true;
}

template <typename Holder>
bool CreateFilter(Holder& holder, uint32_t channels, double cutoff, uint32_t order, uint32_t sampleRate)
{
    // An order of 0 becomes 1, and one above MaxOrder becomes MaxOrder. The holder later records
    // this clamped number, not the requested one.
    const uint32_t clamped = std::clamp<uint32_t>(order, 1, Audio::Graph::ButterworthFilter::MaxOrder);
    const bool made = CreateInto(holder, [&](Audio::Graph::Engine& engine, auto& node) {
        return node.Init(engine, channels, sampleRate ? sampleRate : engine.GetSampleRate(), cutoff, clamped);
    });
    if (made) {
        holder.Order = clamped;
        holder.Cutoff = cutoff;
    }
    return made;
}
} // namespace

bool CreateSplitter(Resource<Audio::Graph::SplitterNode>& holder, uint32_t channels, uint32_t outputBusCount)
{
    // This return comes before CreateInto, so it has to release the holder itself to keep the rule
    // that failure empties it.
    if (channels == 0 || outputBusCount == 0) {
        holder.Release();
        return false;
    }
    return CreateInto(holder, [&](Audio::Graph::Engine& engine, Audio::Graph::SplitterNode& node) {
        return node.Init(engine, channels, outputBusCount);
    });
}

bool CreateLowPassNode(FilterResource<Audio::Graph::LowPassNode>& holder, uint32_t channels, double cutoff,
                       uint32_t order, uint32_t sampleRate)
{
    return CreateFilter(holder, channels, cutoff, order, sampleRate);
}

bool CreateHighPassNode(FilterResource<Audio::Graph::HighPassNode>& holder, uint32_t channels, double cutoff,
                        uint32_t order, uint32_t sampleRate)
{
    return CreateFilter(holder, channels, cutoff, order, sampleRate);
}

bool CreateProcessingNode(Resource<Audio::Graph::EngineNode>& holder, const EngineNodeDescription& description)
{
    if (description.InputChannels == 0 || description.OutputChannels == 0) {
        holder.Release();
        return false;
    }
    return CreateInto(holder, [&](Audio::Graph::Engine& engine, Audio::Graph::EngineNode& node) {
        Audio::Graph::EngineNodeConfig config;
        config.InputChannels = description.InputChannels;
        config.OutputChannels = description.OutputChannels;
        config.VolumeSmoothTimeInFrames = description.VolumeSmoothTimeInFrames;
        config.PitchDisabled = description.PitchDisabled;
        return node.Init(engine, config);
    });
}

bool AttachBus(NodeBus output, NodeBus input)
{
    if (!output.Node || !input.Node || output.Node == input.Node)
        return false;
    // Zero is refused on its own, since two counts of 0 would otherwise pass as equal. An output
    // with 2 channels is not attached to an input with 1.
    const uint32_t channels = output.Node->GetOutputChannels(output.Bus);
    if (channels == 0 || channels != input.Node->GetInputChannels(input.Bus))
        return false;
    return output.Node->AttachOutputBus(output.Bus, *input.Node, input.Bus) == Audio::Graph::Result::Success;
}

void SetEngineNodePitch(Resource<Audio::Graph::EngineNode>& holder, float pitch)
{
    // A pitch of 0, a negative one or NaN fails this comparison and leaves the current pitch
    // alone.
    if (holder && pitch > 0.0f)
        holder->SetPitch(pitch);
}

float GetEngineNodePitch(const Resource<Audio::Graph::EngineNode>& holder)
{
    return holder ? holder->GetPitch() : 0.0f;
}

void SetLowPassCutoff(FilterResource<Audio::Graph::LowPassNode>& holder, double cutoff)
{
    if (!holder)
        return;
    holder.Cutoff = cutoff;
    holder->Reinit(cutoff);
}

} // namespace Tovin::MiniAudio
