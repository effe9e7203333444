/*
 * Builds the fixed nodes of the animation, motion and sound graphs with plain new and hands them
 * back as raw pointers. The animation and motion functions are thin wrappers over one template,
 * Special, which takes the node class and the pin factory as parameters. The sound functions use
 * their own two helpers, SoundNode and SoundPin, because their pins have a separate type
 * enumeration.
 */
#include "Tovin/NodeGraph/SpecialNodes.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "Tovin/Core/StringUtils.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/Registry/AnimationGraphRegistry.h"
#include "Tovin/NodeGraph/Registry/MotionNodeBuilding.h"

namespace Tovin {

namespace {
    constexpr glm::vec4 EventColour { 1.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f };
    // Pin type numbers passed to either graph kind's CreatePinOfType, so each number must suit
    // both factories.
    constexpr int Flow = 0, Bool = 1, Float = 3, String = 6, Pose = 8;

    using PinList = std::initializer_list<std::pair<int, std::string_view>>;

    // Adds the pins in list order and only to Inputs; none of the nodes made through it gets an
    // output here.
    template <typename TNode>
    Node* MakeNode(std::string_view name, const glm::vec4& colour, Pin* (*createPin)(int, std::string_view), PinList inputs)
    {
        Node* node = new TNode(name, colour);
        for (const auto& [type, pinName] : inputs)
            node->Inputs.push_back(createPin(type, pinName));
        return node;
    }

    // The two kinds share every special node but the node class, the pin factory, the output's pin name
    // and the registry's transition node type.
    template <typename TNode, Pin* (*CreatePin)(int, std::string_view)>
    struct Special {
        // One of two functions in Special that do not go through MakeNode: it needs a type and a
        // size, and has no pins. The alpha of 20/255, about 0.08, keeps the box nearly
        // transparent.
        static Node* Comment()
        {
            Node* node = new TNode("Comment", glm::vec4(1.0f, 1.0f, 1.0f, 20.0f / 255.0f));
            node->Type = NodeType::Comment;
            node->Size = { 300.0f, 200.0f };
            return node;
        }
        // Made as the base Node and not as TNode, like the two output nodes below.
        static Node* Event() { return MakeNode<Tovin::Node>("Event", EventColour, CreatePin, { { Flow, "Trigger" }, { String, "Event ID" } }); }
        // Both graph kinds use pin type 8 and differ in the name alone: "Pose" for animation,
        // "Joint States" for motion.
        static Node* Output(std::string_view pinName) { return MakeNode<Tovin::Node>("Output", EventColour, CreatePin, { { Pose, pinName } }); }
        static Node* TransitionOutput()
        {
            return MakeNode<Tovin::Node>("Output", EventColour, CreatePin,
                                         { { Bool, "Auto" }, { Flow, "Transition" }, { Bool, "Synchronize" }, { Float, "Duration" } });
        }
        // Rewrites a node that has already been built and returns the same pointer, so its pins
        // and its ownership carry over. The node must not be null.
        static Node* StateTransition(Node* node)
        {
            node->Name = "Transition";
            node->Description = "Transition";
            node->Color = glm::vec4(0.0f);
            node->Type = NodeType::Subroutine;
            return node;
        }
    };

    using AG = Special<AnimationGraph::Types::Node, &AnimationGraph::CreatePinOfType>;
    using MG = Special<MotionGraph::Types::Node, &MotionGraph::CreatePinOfType>;
}

Node* AnimationGraph::CreateCommentNode() { return AG::Comment(); }
Node* AnimationGraph::CreateEventNode() { return AG::Event(); }
Node* AnimationGraph::CreateOutputNode() { return AG::Output("Pose"); }
Node* AnimationGraph::CreateTransitionOutputNode() { return AG::TransitionOutput(); }
Node* AnimationGraph::CreateStateTransitionNode() { return AG::StateTransition(CreateTransitionNode()); }

Node* MotionGraph::CreateCommentNode() { return MG::Comment(); }
Node* MotionGraph::CreateEventNode() { return MG::Event(); }
Node* MotionGraph::CreateOutputNode() { return MG::Output("Joint States"); }
Node* MotionGraph::CreateTransitionOutputNode() { return MG::TransitionOutput(); }
// Starts from the registry's reflected transition type, where the animation graph starts from its
// CreateTransitionNode; StateTransition then gives both the same look.
Node* MotionGraph::CreateStateTransitionNode() { return MG::StateTransition(DescribeNode<Reflected::TransitionNode>()); }

namespace {
    using SoundGraph::SGTypes::ESGPinType;

    Node* SoundNode(std::string_view identifier)
    {
        // Underscores become spaces, so "Input_Action" is shown as "Input Action".
        return new SoundGraph::SGTypes::SGNode(Utils::ReplaceAll(std::string(identifier), "_", " "), EventColour);
    }

    Pin* SoundPin(ESGPinType type, std::string_view name, EPinKind kind)
    {
        // The factory is given only a type and a name, so the direction is set afterwards.
        Pin* pin = SoundGraph::CreatePinOfType(int(type), name);
        pin->Kind = kind;
        return pin;
    }
}

Node* SoundGraph::CreateInputActionNode()
{
    Node* node = SoundNode("Input_Action");
    node->Outputs.push_back(SoundPin(ESGPinType::Flow, "Play", EPinKind::Output));
    return node;
}

Node* SoundGraph::CreateOutputAudioNode()
{
    Node* node = SoundNode("Output_Audio");
    node->Inputs.push_back(SoundPin(ESGPinType::Audio, "Left", EPinKind::Input));
    node->Inputs.push_back(SoundPin(ESGPinType::Audio, "Right", EPinKind::Input));
    return node;
}

Node* SoundGraph::CreateOnFinishedNode()
{
    Node* node = SoundNode("On_Finished");
    node->Inputs.push_back(SoundPin(ESGPinType::Flow, "On Finished", EPinKind::Input));
    return node;
}

Node* SoundGraph::CreateCommentNode()
{
    // Does not use SoundNode, which would apply the event colour. The opaque white passed here is
    // replaced on the next line by the same white at low alpha.
    Node* node = new SoundGraph::SGTypes::SGNode("Comment", glm::vec4(1.0f));
    node->Color = glm::vec4(1.0f, 1.0f, 1.0f, 20.0f / 255.0f);
    node->Category = "Utility";
    node->Type = NodeType::Comment;
    node->Size = { 300.0f, 200.0f };
    return node;
}

} // namespace Tovin
