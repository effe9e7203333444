/*
 * Drives the graph by pulling: Pull gathers a node's inputs by first pulling the nodes attached to
 * them, then runs the node's own routine. Connections live in lists that are not changed once
 * published; attaching and detaching build a new list, swap it in atomically and give the old one
 * to the engine to retire. The device side therefore reads a whole list, old or new. Uninit cuts
 * the connections, while the buffers last until destruction.
 */
#include "Tovin/Audio/Graph/Node.h"

#include "Tovin/Audio/Graph/Engine.h"

namespace Tovin::Audio::Graph {

Node::~Node()
{
    FreeBuffers();
}

Result Node::Init(Engine& engine, const NodeConfig& config)
{
    // A set engine pointer marks the node as initialized, so a second Init is refused.
    if (m_Engine || !config.VTable)
        return Result::InvalidArgs;
    // A table that declares UnknownBusCount leaves the number of buses to the config; otherwise
    // the table's number wins.
    uint32_t inputs = config.VTable->InputBusCount == UnknownBusCount ? config.InputBusCount : config.VTable->InputBusCount;
    uint32_t outputs = config.VTable->OutputBusCount == UnknownBusCount ? config.OutputBusCount : config.VTable->OutputBusCount;
    // Pull keeps its bus pointers in arrays of MaxBusesPerSide entries, which this limit protects.
    if (inputs > MaxBusesPerSide || outputs > MaxBusesPerSide)
        return Result::InvalidArgs;
    if ((inputs && !config.InputChannels) || (outputs && !config.OutputChannels))
        return Result::InvalidArgs;
    // Passthrough may hand input 0 on as output 0, so both need the same layout. The channel
    // arrays are known to be non-null by now.
    if ((config.VTable->Flags & Passthrough) && (inputs == 0 || outputs == 0 || config.InputChannels[0] != config.OutputChannels[0]))
        return Result::InvalidArgs;

    // Set before the allocations, because FreeBuffers does nothing without an engine pointer.
    m_Engine = &engine;
    // Lets Uninit find out whether the engine still exists before it touches other nodes.
    m_EngineAlive = engine.GetLifetime();
    m_Allocation = engine.GetAllocationCallbacks();
    m_VTable = config.VTable;
    m_Flags = config.VTable->Flags;
    m_InputBusCount = inputs;
    m_OutputBusCount = outputs;
    m_Inputs = std::make_unique<InputBus[]>(inputs);
    m_Outputs = std::make_unique<OutputBus[]>(outputs);
    const AllocationCallbacks* allocation = engine.GetAllocationCallbacks();
    bool allocated = true;
    for (uint32_t i = 0; i < inputs; ++i) {
        m_Inputs[i].Channels = config.InputChannels[i];
        // A stereo bus takes 4096 * 2 * 4 = 32768 bytes; a bus with 0 channels gets no buffer and
        // does not count as a failure.
        size_t bytes = size_t(MaxPeriodFrames) * m_Inputs[i].Channels * sizeof(float);
        m_Inputs[i].Buffer = bytes ? static_cast<float*>(Allocate(allocation, bytes)) : nullptr;
        allocated = allocated && (bytes == 0 || m_Inputs[i].Buffer);
    }
    for (uint32_t i = 0; i < outputs; ++i) {
        m_Outputs[i].Channels = config.OutputChannels[i];
        size_t bytes = size_t(MaxPeriodFrames) * m_Outputs[i].Channels * sizeof(float);
        m_Outputs[i].Buffer = bytes ? static_cast<float*>(Allocate(allocation, bytes)) : nullptr;
        // Output read before the node has first run, as in a cycle, is silence.
        if (m_Outputs[i].Buffer)
            SilenceFrames(m_Outputs[i].Buffer, MaxPeriodFrames, m_Outputs[i].Channels);
        m_Outputs[i].View = m_Outputs[i].Buffer;
        allocated = allocated && (bytes == 0 || m_Outputs[i].Buffer);
    }
    if (!allocated) {
        FreeBuffers();
        // Cleared after the buffers are freed, so that Init can be tried again.
        m_Engine = nullptr;
        return Result::Error;
    }
    m_State.store(config.InitialState, std::memory_order_relaxed);
    return Result::Success;
}

// Deletes the connection lists at once instead of retiring them, so the device thread must be done
// with this node.
void Node::FreeBuffers()
{
    if (!m_Engine)
        return;
    const AllocationCallbacks* allocation = m_Allocation;
    for (uint32_t i = 0; i < m_InputBusCount; ++i) {
        Free(allocation, m_Inputs[i].Buffer);
        m_Inputs[i].Buffer = nullptr;
        delete m_Inputs[i].Connections.exchange(nullptr);
    }
    for (uint32_t i = 0; i < m_OutputBusCount; ++i) {
        Free(allocation, m_Outputs[i].Buffer);
        m_Outputs[i].Buffer = nullptr;
    }
}

// Unlinks both directions, since the lists and Destination hold raw pointers. m_Engine stays set:
// FreeBuffers needs it later, and Init refuses the node from here on.
void Node::Uninit()
{
    if (!m_Engine)
        return;
    if (m_EngineAlive.expired()) {
        // The engine went first, and with it every node this one was connected to.
        m_State.store(NodeState::Stopped, std::memory_order_relaxed);
        return;
    }
    DetachAllOutputBuses();
    for (uint32_t i = 0; i < m_InputBusCount; ++i) {
        const ConnectionList* list = m_Inputs[i].Connections.load(std::memory_order_relaxed);
        if (!list)
            continue;
        // Clears each source's back pointer first, then drops the whole list in one publish.
        for (uint32_t c = 0; c < list->Count; ++c)
            list->Items[c].Source->m_Outputs[list->Items[c].OutputBus].Destination = nullptr;
        Publish(m_Inputs[i], nullptr);
    }
    m_State.store(NodeState::Stopped, std::memory_order_relaxed);
    // The buffers stay until the node itself is freed: the device thread may be inside this period.
}

uint32_t Node::GetInputChannels(uint32_t bus) const
{
    return bus < m_InputBusCount ? m_Inputs[bus].Channels : 0;
}

uint32_t Node::GetOutputChannels(uint32_t bus) const
{
    return bus < m_OutputBusCount ? m_Outputs[bus].Channels : 0;
}

// With a valid bus, inputBus is written even when nothing is attached, so check the returned
// pointer before using it.
Node* Node::GetOutputDestination(uint32_t bus, uint32_t* inputBus) const
{
    if (bus >= m_OutputBusCount)
        return nullptr;
    if (inputBus)
        *inputBus = m_Outputs[bus].DestinationBus;
    return m_Outputs[bus].Destination;
}

// The old list is retired, not deleted, because the device thread may still be walking it.
void Node::Publish(InputBus& bus, std::unique_ptr<ConnectionList> list)
{
    const ConnectionList* old = bus.Connections.exchange(list.release());
    if (old)
        m_Engine->Retire(std::unique_ptr<Retirable>(const_cast<ConnectionList*>(old)));
}

// Copies the entries to keep into a new list and leaves the old one untouched. Removing one of
// three gives Count 2 in an array of three; removing the last one publishes null.
void Node::RemoveConnection(InputBus& bus, Node* source, uint32_t outputBus)
{
    const ConnectionList* old = bus.Connections.load(std::memory_order_relaxed);
    if (!old)
        return;
    auto list = std::make_unique<ConnectionList>();
    list->Items = std::make_unique<Connection[]>(old->Count);
    for (uint32_t c = 0; c < old->Count; ++c)
        if (old->Items[c].Source != source || old->Items[c].OutputBus != outputBus)
            list->Items[list->Count++] = old->Items[c];
    Publish(bus, list->Count ? std::move(list) : nullptr);
}

// An output bus has one destination, while an input bus takes many sources. Channel counts must
// match, as mixing does no conversion.
Result Node::AttachOutputBus(uint32_t outputBus, Node& destination, uint32_t inputBus)
{
    if (!m_Engine || m_Engine != destination.m_Engine || &destination == this)
        return Result::InvalidArgs;
    if (outputBus >= m_OutputBusCount || inputBus >= destination.m_InputBusCount)
        return Result::InvalidArgs;
    uint32_t channels = m_Outputs[outputBus].Channels;
    if (channels == 0 || channels != destination.m_Inputs[inputBus].Channels)
        return Result::InvalidArgs;
    // Must come before the load of the destination's list: if this bus was already attached there,
    // detaching replaces that list.
    DetachOutputBus(outputBus);

    InputBus& bus = destination.m_Inputs[inputBus];
    const ConnectionList* old = bus.Connections.load(std::memory_order_relaxed);
    uint32_t count = old ? old->Count : 0;
    auto list = std::make_unique<ConnectionList>();
    list->Items = std::make_unique<Connection[]>(count + 1);
    for (uint32_t c = 0; c < count; ++c)
        list->Items[c] = old->Items[c];
    list->Items[count] = {this, outputBus};
    list->Count = count + 1;
    // From this point the device thread may pull this node, so its setup has to be finished before
    // it is attached.
    destination.Publish(bus, std::move(list));
    m_Outputs[outputBus].Destination = &destination;
    m_Outputs[outputBus].DestinationBus = inputBus;
    m_Engine->CollectRetired();
    return Result::Success;
}

// Detaching a bus that has no destination still succeeds.
Result Node::DetachOutputBus(uint32_t outputBus)
{
    if (!m_Engine || outputBus >= m_OutputBusCount)
        return Result::InvalidArgs;
    OutputBus& out = m_Outputs[outputBus];
    if (out.Destination) {
        out.Destination->RemoveConnection(out.Destination->m_Inputs[out.DestinationBus], this, outputBus);
        out.Destination = nullptr;
    }
    return Result::Success;
}

Result Node::DetachAllOutputBuses()
{
    for (uint32_t i = 0; i < m_OutputBusCount; ++i)
        DetachOutputBus(i);
    return m_Engine ? Result::Success : Result::InvalidArgs;
}

Result Node::SetState(NodeState state)
{
    if (!m_Engine)
        return Result::InvalidArgs;
    m_State.store(state, std::memory_order_relaxed);
    return Result::Success;
}

// The volume is applied by the receiving node in GatherInput; this node's own buffer keeps the
// unscaled samples.
Result Node::SetOutputBusVolume(uint32_t bus, float volume)
{
    if (!m_Engine || bus >= m_OutputBusCount)
        return Result::InvalidArgs;
    m_Outputs[bus].Volume.store(volume, std::memory_order_relaxed);
    return Result::Success;
}

float Node::GetOutputBusVolume(uint32_t bus) const
{
    return bus < m_OutputBusCount ? m_Outputs[bus].Volume.load(std::memory_order_relaxed) : 0.0f;
}

// The period number makes a node with several readers run once per pass. frames must not exceed
// MaxPeriodFrames, the size of the buffers.
void Node::Pull(uint64_t period, uint32_t frames)
{
    if (m_LastPeriod == period)
        return;
    m_LastPeriod = period; // set first: a cycle in the graph reads last period's output instead of recursing

    // A view may still point at another node's memory from the last pass, so it is reset before
    // the inputs are gathered.
    for (uint32_t i = 0; i < m_OutputBusCount; ++i)
        m_Outputs[i].View = m_Outputs[i].Buffer;
    auto silenceOutputs = [&] {
        for (uint32_t i = 0; i < m_OutputBusCount; ++i)
            SilenceFrames(m_Outputs[i].Buffer, frames, m_Outputs[i].Channels);
    };
    // A stopped node returns before pulling its inputs, so nodes that feed nothing else stand
    // still as well.
    if (m_State.load(std::memory_order_relaxed) == NodeState::Stopped) {
        silenceOutputs();
        return;
    }

    const float* in[MaxBusesPerSide] = {};
    float* out[MaxBusesPerSide] = {};
    uint32_t inCount[MaxBusesPerSide] = {};
    uint32_t outCount[MaxBusesPerSide] = {};
    bool anyAttached = false;
    const bool ownInput = (m_Flags & PullsOwnInput) != 0;
    for (uint32_t i = 0; i < m_InputBusCount; ++i) {
        inCount[i] = ownInput ? 0 : frames;
        if (ownInput) {
            // A routine that pulls for itself just needs to know here whether something is
            // attached.
            const ConnectionList* list = m_Inputs[i].Connections.load();
            anyAttached = anyAttached || (list && list->Count > 0);
            continue;
        }
        in[i] = GatherInput(m_Inputs[i], period, frames);
        anyAttached = anyAttached || in[i];
    }
    // Nodes without input buses pass this test and run their routine.
    if (m_InputBusCount > 0 && !anyAttached && !(m_Flags & ContinuousProcessing)) {
        silenceOutputs();
        return;
    }
    const bool nullInputs = (m_Flags & (AllowNullInput | PullsOwnInput)) != 0;
    for (uint32_t i = 0; i < m_InputBusCount; ++i) {
        // With one of two buses attached, the other is given silence, unless the flags let the
        // routine receive null.
        if (!in[i] && !nullInputs) {
            SilenceFrames(m_Inputs[i].Buffer, frames, m_Inputs[i].Channels);
            in[i] = m_Inputs[i].Buffer;
        }
    }
    for (uint32_t i = 0; i < m_OutputBusCount; ++i) {
        out[i] = m_Outputs[i].Buffer;
        outCount[i] = frames;
    }
    if (m_VTable->OnProcess) {
        m_VTable->OnProcess(this, in, inCount, out, outCount);
    } else if (m_Flags & Passthrough) {
        // Without a routine a passthrough node hands its input on as it is.
        if (in[0])
            m_Outputs[0].View = in[0];
        else
            SilenceFrames(out[0], frames, m_Outputs[0].Channels);
    } else {
        silenceOutputs();
    }
}

// Returns null when nothing is attached, otherwise a source's output or the mix in the bus buffer.
// The list is loaded once, so the whole mix uses the same connections.
const float* Node::GatherInput(InputBus& bus, uint64_t period, uint32_t frames)
{
    const ConnectionList* list = bus.Connections.load();
    if (!list || list->Count == 0)
        return nullptr;
    const size_t samples = size_t(frames) * bus.Channels;
    float* dst = bus.Buffer;
    for (uint32_t c = 0; c < list->Count; ++c) {
        Node* source = list->Items[c].Source;
        const uint32_t sourceBus = list->Items[c].OutputBus;
        // Pull comes before the View is read, because running the source may redirect it.
        source->Pull(period, frames);
        const float* src = source->m_Outputs[sourceBus].View;
        const float volume = source->m_Outputs[sourceBus].Volume.load(std::memory_order_relaxed);
        if (c == 0 && list->Count == 1 && volume == 1.0f)
            return src; // one full-volume source: read its output in place
        // The first source overwrites the buffer and later ones add to it, which saves clearing
        // it. Samples 0.4 at volume 0.5 and 0.1 at volume 1 give 0.2, then 0.3.
        if (c == 0) {
            for (size_t s = 0; s < samples; ++s)
                dst[s] = src[s] * volume;
        } else {
            for (size_t s = 0; s < samples; ++s)
                dst[s] += src[s] * volume;
        }
    }
    return dst;
}

const float* Node::PullInput(uint32_t bus, uint32_t frames)
{
    InputBus& input = m_Inputs[bus];
    // A longer request is cut to the buffer size, so callers ask for at most MaxPeriodFrames at a
    // time.
    if (frames > MaxPeriodFrames)
        frames = MaxPeriodFrames;
    // Each pull is a pass of its own through the nodes upstream; this node counts as processed in it, so
    // a cycle back to it reads its last output instead of recursing.
    const uint64_t period = m_LastPeriod;
    m_LastPeriod = m_Engine->NextPullPass();
    const float* sum = GatherInput(input, m_LastPeriod, frames);
    // Restores the device period, so another Pull in that period still finds this node processed.
    m_LastPeriod = period;
    if (sum)
        return sum;
    SilenceFrames(input.Buffer, frames, input.Channels);
    return input.Buffer;
}

} // namespace Tovin::Audio::Graph
