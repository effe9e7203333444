#pragma once

#include "Tovin/NodeGraph/Node.h"

// The nodes the graph structure itself needs, made by fixed code rather than by a registry's node types.
// Each returns a new node the caller owns; pins carry their type's default and IDs 0.
namespace Tovin::AnimationGraph {
Node* CreateCommentNode();           // "Comment", Size (300, 200), alpha 20/255
Node* CreateEventNode();             // inputs "Trigger" (Flow), "Event ID" (String)
Node* CreateOutputNode();            // input "Pose"
Node* CreateTransitionOutputNode();  // inputs "Auto", "Transition", "Synchronize", "Duration"
Node* CreateStateTransitionNode();   // the transition node type's pins, named "Transition", Subroutine
} // namespace Tovin::AnimationGraph

namespace Tovin::MotionGraph {
Node* CreateCommentNode();
Node* CreateEventNode();
Node* CreateOutputNode();            // input "Joint States"
Node* CreateTransitionOutputNode();
Node* CreateStateTransitionNode();
} // namespace Tovin::MotionGraph

namespace Tovin::SoundGraph {
Node* CreateInputActionNode();       // output "Play" (Flow), where the graph's play event enters
Node* CreateOutputAudioNode();       // inputs "Left", "Right" (Audio)
Node* CreateOnFinishedNode();        // input "On Finished" (Flow)
Node* CreateCommentNode();           // "Comment" in "Utility", Size (300, 200), alpha 20/255
} // namespace Tovin::SoundGraph
