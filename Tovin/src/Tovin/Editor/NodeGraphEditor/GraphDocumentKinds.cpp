/*
 * Builds one constant table per document kind, which the shared reading and writing code consults
 * instead of branching on the asset class. Each accessor's using-directive makes the same
 * unqualified names, such as CreatePinOfType, resolve to that kind's own namespace. The tables are
 * function-local statics, made on the first call, so references to them can be kept by long-lived
 * callbacks.
 */
#include "Tovin/Editor/NodeGraphEditor/GraphDocumentKinds.h"

#include "Tovin/NodeGraph/AnimationGraphAsset.h"
#include "Tovin/NodeGraph/MotionGraphAsset.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/PinTypes.h"
#include "Tovin/NodeGraph/Registry/AnimationGraphRegistry.h"
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"
#include "Tovin/NodeGraph/SpecialNodes.h"

namespace Tovin {

namespace {
    // Each name sits at the index of its enum value, so the enum has to cover 0 to 9 in order.
    // DeserializePin relies on this: a name found at index 3 is taken as pin type 3.
    template <typename TEnum>
    constexpr std::array<std::string_view, 10> PinTypeNames()
    {
        std::array<std::string_view, 10> names;
        for (int i = 0; i < 10; ++i)
            names[size_t(i)] = GetPinTypeName(TEnum(i));
        return names;
    }
}

const GraphDocumentKind& AnimationDocumentKind()
{
    using namespace AnimationGraph;
    // Initialized by position, so the values must follow the field order of GraphDocumentKind.
    // Several neighbouring fields share one type, and swapping them would still compile.
    static const GraphDocumentKind s_Kind {
        false, "Mesh", PinTypeNames<Types::EPinType>(), &AnimationGraphNodeRegistry, &StateMachineNodeRegistry, &TransitionGraphNodeRegistry,
        &BlendSpaceNodeRegistry, &CreatePinOfType, &CreateStateTransitionNode,
        [](const GraphAssetBase& asset, std::string_view name, PropertyKind kind, std::optional<bool> isGetter) {
            return SpawnGraphPropertyNode(static_cast<const AnimationGraphAsset&>(asset), name, kind, isGetter);
        },
    };
    return s_Kind;
}

const GraphDocumentKind& MotionDocumentKind()
{
    using namespace MotionGraph;
    static const GraphDocumentKind s_Kind {
        true, "Model", PinTypeNames<Types::EPinType>(), &GraphNodeRegistry, &StateMachineNodeRegistry, &TransitionGraphNodeRegistry,
        &BlendSpaceNodeRegistry, &CreatePinOfType, &CreateStateTransitionNode,
        [](const GraphAssetBase& asset, std::string_view name, PropertyKind kind, std::optional<bool> isGetter) {
            // The cast is unchecked: this callback may only be given a MotionGraphAsset.
            return SpawnGraphPropertyNode(static_cast<const MotionGraphAsset&>(asset), name, kind, isGetter);
        },
    };
    return s_Kind;
}

} // namespace Tovin
