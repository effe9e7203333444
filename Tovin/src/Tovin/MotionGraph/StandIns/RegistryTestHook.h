#pragma once

#include <string_view>

// Until the clip, blend-space and state-machine processors are built, compiled fixtures of those node types
// need their keys in the processor catalogue.
namespace Tovin::MotionGraph::StandIns {

// Registers the node type key (its display name) with a creator that makes no processor, so a design graph
// naming it compiles; instantiating one fails. Tests only, before any graph is read on another thread.
void RegisterTypeForTests(std::string_view displayName);

} // namespace Tovin::MotionGraph::StandIns
