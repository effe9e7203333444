#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

#include "Tovin/NodeGraph/GraphPrototype.h"

namespace Tovin::Testing {

// A prototype with endpoints holding values of every kind, nodes with default values and sub-graphs down
// to `depth` further levels, and connections of several types.
std::unique_ptr<GraphPrototype> RandomPrototype(std::mt19937& random, int depth);
// The record as GraphPrototypeSerializer writes it into memory.
std::vector<uint8_t> WritePrototype(const GraphPrototype& prototype);

// Motion graph prototypes in code. Node types are named by their catalogue key text ("Add (Float)").
PrototypeEndpoint Endpoint(std::string_view name, GraphValue::Value value);
PrototypeNode MotionNode(std::string_view keyText, UUID id, std::vector<PrototypeEndpoint> defaults = {});
// The kind as a byte, so kinds outside the table can be written too.
PrototypeConnection Connection(uint8_t kind, UUID source, std::string_view sourceEndpoint, UUID destination,
                               std::string_view destinationEndpoint);
// Animation graph prototypes in code, as the motion ones.
PrototypeNode AnimationNode(std::string_view keyText, UUID id, std::vector<PrototypeEndpoint> defaults = {});
// An empty prototype compiled for that mesh, with the "Pose" output nothing drives yet (its int64 placeholder).
std::unique_ptr<GraphPrototype> AnimationPrototype(AssetHandle mesh);
// An empty prototype compiled for that model, with the "JointStates" output nothing drives yet (its int64
// placeholder).
std::unique_ptr<GraphPrototype> MotionPrototype(AssetHandle model);

} // namespace Tovin::Testing
