#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/GraphValue/Value.h"
#include "Tovin/NodeGraph/ProcessorBase.h"

struct mjModel_;
struct mjData_;

namespace Tovin::MotionGraph {

class StreamWriter;

// The base of every motion-graph processor. A processor declares its pins in its constructor by member
// name ("in_Speed", "out_Value"), the factory binds the in-streams to what drives them, and Init points the
// input members at the bound data; from then on Process reads through those pointers and copies nothing.
// Main thread only.
class NodeProcessor : public NodeGraph::ProcessorBase {
public:
    explicit NodeProcessor(UUID id) : ProcessorBase(id) {}
    NodeProcessor(const NodeProcessor&) = default;

    virtual void Init(const mjModel_* model, const mjData_* data);
    // Returns the part of the timestep not consumed (0 except in state machines).
    virtual float Process(float timestep);
    virtual float GetMotionDuration();
    virtual float GetMotionTime();
    virtual void SetTime(float time);
};

// Owns a value that in-streams view: a graph input or a local variable.
// Writers are found by name, never by ID, so they all take ID 0 rather than a draw of the locked
// process-wide generator (a graph makes one per default value).
class StreamWriter : public NodeProcessor {
public:
    StreamWriter(Identifier name, const GraphValue::Value& value) : NodeProcessor(UUID(0)), Name(name), Value(value) {}
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    Identifier Name;
    GraphValue::Value Value;
};

} // namespace Tovin::MotionGraph
