#pragma once

#include <glm/vec3.hpp>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/NodeGraph/EventQueue.h"
#include "Tovin/MotionGraph/Graph.h"
#include "Tovin/Scene/JointStates.h"

namespace Tovin::MotionGraph {

using EventQueue = NodeGraph::EventQueue;

inline constexpr Identifier JointStatesOutput = Identifier("JointStates");

// A live motion graph on one MuJoCo model and its data (neither owned). Its "JointStates" output is the
// robot's target each frame; the events that reach its output event "Event" wait in OutgoingEvents until the
// host drains them. Main thread, except that one other thread may drain the queue.
class MotionGraph : public Graph {
public:
    static constexpr Identifier GraphEventID = Identifier("Event");

    MotionGraph(UUID id, AssetHandle modelHandle, const mjModel_* model, const mjData_* data);
    ~MotionGraph() override;

    // Inits every processor with the graph's model and data, gives an undriven "JointStates" output the
    // model's rest pose, then takes over the inputs of the instance this one replaces (may be null).
    // std::out_of_range when the graph has no "JointStates" output.
    void Initialize(Ref<MotionGraph> source);

    void SetTime(float time) override;
    float GetMotionDuration() override;
    float GetMotionTime() override;

    AssetHandle GetModelHandle() const { return ModelHandle; }
    const mjModel_* GetModel() const { return Model; }
    const mjData_* GetData() const { return Data; }

    // The record the "JointStates" output views; null while that output holds no joint states (a graph
    // without a model). std::out_of_range when the graph has no such output.
    JointStates* GetJointStates();

    // Drains OutgoingEvents oldest first, also what the callback pushes; a null callback discards them.
    using OutgoingEventHandler = void (*)(void* context, const ::Tovin::GraphEvent& event);
    void HandleOutgoingEvents(void* context, OutgoingEventHandler callback);
    template <typename F>
    void HandleOutgoingEvents(F&& callback)
    {
        HandleOutgoingEvents(&callback, [](void* context, const ::Tovin::GraphEvent& event) { (*static_cast<F*>(context))(event); });
    }

    // The graph input of that id, or null; writing through its data changes what nodes read next Process.
    GraphValue::ValueView* FindInput(Identifier id) { return FindInStream(id); }

    // The graph keeps what owns its prototype (the values of undriven outputs are viewed there).
    void KeepAlive(Ref<RefCounted> owner) { m_PrototypeOwner = std::move(owner); }

    AssetHandle ModelHandle;
    const mjModel_* Model;
    const mjData_* Data;
    OutputEvent GraphEvent;
    EventQueue OutgoingEvents;
    JointStates DefaultJointStates; // what an undriven "JointStates" output views, after Initialize

private:
    Ref<RefCounted> m_PrototypeOwner;
};

// Graph inputs of from copied into the inputs of to with the same id and kind: bool, int32, int64, float32
// and float64 by value, strings by text, "vec<3,float,0>" objects by x, y and z. Others are left alone.
void CopyGraphInputs(MotionGraph& from, MotionGraph& to);

} // namespace Tovin::MotionGraph
