#pragma once

#include "Tovin/NodeGraph/DefaultGraphSerializer.h"

namespace Tovin {

class AnimationGraphAsset;
class MotionGraphAsset;

// The callbacks with which animation and motion graph documents rebuild their nodes: property nodes from
// the asset's sets, comments, transition nodes and the catalogues' nodes by category and name, the stored
// pins checked against the catalogue's by type name, and the blend-space keys of a node entry.
namespace AnimationGraph {
    DefaultGraphSerializer::DeserializationFactory MakeDeserializationFactory(const AnimationGraphAsset& asset);
    // "Offset" for a name longer than "Blend Space" that starts with it; all four keys for "Blend Space".
    void SerializeBlendSpaceKeys(YAML::Emitter& out, const Node* node);
}

namespace MotionGraph {
    // Also reads the older files: "SegmentIK" nodes, pins typed "EndEffector" and "TEndEffector" values.
    DefaultGraphSerializer::DeserializationFactory MakeDeserializationFactory(const MotionGraphAsset& asset);
    void SerializeBlendSpaceKeys(YAML::Emitter& out, const Node* node);
}

} // namespace Tovin
