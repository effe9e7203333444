#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "Tovin/Audio/Graph/GraphTypes.h"
#include "Tovin/Audio/Graph/Retirable.h"

namespace Tovin::Audio::Graph {

class Engine;
class Node;

// A node type: its processing routine, its bus counts (UnknownBusCount: taken from the config) and flags.
// The routine runs on the device thread: every input pointer (or null, see AllowNullInput) holds
// frameCountIn[i] frames, every output buffer must be written for frameCountOut[i] frames.
constexpr uint32_t UnknownBusCount = 255;
struct NodeVTable {
    void (*OnProcess)(Node* node, const float** framesIn, uint32_t* frameCountIn, float** framesOut,
                      uint32_t* frameCountOut) = nullptr;
    uint32_t InputBusCount = UnknownBusCount;
    uint32_t OutputBusCount = UnknownBusCount;
    uint32_t Flags = 0;
};

struct NodeConfig {
    const NodeVTable* VTable = nullptr;
    NodeState InitialState = NodeState::Started;
    uint32_t InputBusCount = 0;
    uint32_t OutputBusCount = 0;
    const uint32_t* InputChannels = nullptr;  // InputBusCount entries
    const uint32_t* OutputChannels = nullptr; // OutputBusCount entries
};

// One node of an engine's graph. Custom node types derive from it and keep their own fields after it.
// Edits (Init, Attach, Detach, Uninit) run on one control thread (the audio thread); the device thread
// only reads through atomics. An output bus goes to at most one input bus; an input bus sums every
// output attached to it, each scaled by that output bus's volume.
class Node : public Retirable {
public:
    Node() = default;
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Result Init(Engine& engine, const NodeConfig& config);
    // Detaches every connection of the node; its memory must then go through Engine::Retire.
    void Uninit();
    bool IsInitialized() const { return m_Engine != nullptr; }

    // Attaching an output bus that is attached already moves it. Refused (InvalidArgs): a bus index out of
    // range, the node itself, channel counts that are zero or differ, nodes of different engines.
    Result AttachOutputBus(uint32_t outputBus, Node& destination, uint32_t inputBus);
    Result DetachOutputBus(uint32_t outputBus);
    Result DetachAllOutputBuses();

    uint32_t GetInputBusCount() const { return m_InputBusCount; }
    uint32_t GetOutputBusCount() const { return m_OutputBusCount; }
    // 0 for a bus that does not exist.
    uint32_t GetInputChannels(uint32_t bus) const;
    uint32_t GetOutputChannels(uint32_t bus) const;
    // The node and input bus an output bus goes to (null when unattached).
    Node* GetOutputDestination(uint32_t bus, uint32_t* inputBus = nullptr) const;

    Result SetState(NodeState state);
    NodeState GetState() const { return m_State.load(std::memory_order_relaxed); }
    Result SetOutputBusVolume(uint32_t bus, float volume);
    float GetOutputBusVolume(uint32_t bus) const;

    // Null once the engine was uninitialised or destroyed: a node released after it touches nothing of it.
    Engine* GetEngine() const { return m_EngineAlive.expired() ? nullptr : m_Engine; }
    const NodeVTable* GetVTable() const { return m_VTable; }

    // Device thread: processes the node for the period unless it already was, then its output buffers hold
    // the period's frames.
    void Pull(uint64_t period, uint32_t frames);
    const float* GetOutputBuffer(uint32_t bus) const { return m_Outputs[bus].View; }
    // Device thread, inside the processing routine: the period's output of the bus is these frames instead
    // of what the routine was handed (valid until the period ends; nothing need be written then).
    void SetOutputView(uint32_t bus, const float* frames) { m_Outputs[bus].View = frames; }

protected:
    // Device thread, inside the routine of a PullsOwnInput node: pulls the nodes attached to the input bus
    // for frames (at most MaxPeriodFrames) and returns their sum, silence when nothing is attached. Every
    // call moves the attached nodes on by frames; valid until the next call or the end of the period.
    const float* PullInput(uint32_t bus, uint32_t frames);

private:
    struct Connection {
        Node* Source;
        uint32_t OutputBus;
    };
    // Immutable once published; replaced as a whole by every edit.
    struct ConnectionList : Retirable {
        uint32_t Count = 0;
        std::unique_ptr<Connection[]> Items;
    };
    struct InputBus {
        uint32_t Channels = 0;
        std::atomic<const ConnectionList*> Connections{nullptr};
        float* Buffer = nullptr;
    };
    struct OutputBus {
        uint32_t Channels = 0;
        std::atomic<float> Volume{1.0f};
        Node* Destination = nullptr;
        uint32_t DestinationBus = 0;
        float* Buffer = nullptr;
        const float* View = nullptr; // device thread: Buffer, or what the routine pointed it at
    };

    // The sum of what is attached to the bus after pulling it for the period; null when nothing is.
    const float* GatherInput(InputBus& bus, uint64_t period, uint32_t frames);
    void Publish(InputBus& bus, std::unique_ptr<ConnectionList> list);
    void RemoveConnection(InputBus& bus, Node* source, uint32_t outputBus);
    void FreeBuffers();

    Engine* m_Engine = nullptr;
    std::weak_ptr<const void> m_EngineAlive; // the engine's lifetime token (Engine::GetLifetime)
    const AllocationCallbacks* m_Allocation = nullptr;
    const NodeVTable* m_VTable = nullptr;
    uint32_t m_Flags = 0;
    uint32_t m_InputBusCount = 0;
    uint32_t m_OutputBusCount = 0;
    std::unique_ptr<InputBus[]> m_Inputs;
    std::unique_ptr<OutputBus[]> m_Outputs;
    std::atomic<NodeState> m_State{NodeState::Stopped};
    uint64_t m_LastPeriod = 0; // device thread only
};

} // namespace Tovin::Audio::Graph
