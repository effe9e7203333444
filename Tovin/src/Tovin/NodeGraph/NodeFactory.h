#pragma once

#include <cstdint>
#include <string>

#include <glm/vec4.hpp>

#include "Tovin/GraphValue/Value.h"
#include "Tovin/NodeGraph/NodeCatalogue.h"
#include "Tovin/NodeGraph/Pin.h"

namespace Tovin::Nodes {

struct ValuePinType {
    int32_t PinType = 0;
    bool IsArray = false;

    bool operator==(const ValuePinType&) const = default;
};

// An editor model's handle on one node catalogue and the pin types of its graph kind. Holds no state.
class AbstractFactory {
public:
    virtual ~AbstractFactory() = default;
    // A new node from the factory's catalogue (Category set), or null after the catalogue's error.
    virtual Node* SpawnNode(const std::string& category, const std::string& name) const = 0;
    // A new unnamed pin of the type, or null for an index outside the kind's types.
    virtual Pin* CreatePin(uint32_t pinType) const = 0;
    virtual glm::vec4 GetPinColour(int32_t pinType) const = 0;
    // A mixed array raises the graph value's error.
    virtual glm::vec4 GetValueColour(const GraphValue::Value& value) const = 0;
    virtual ValuePinType GetValuePinType(const GraphValue::Value& value) const = 0;
};

// TDerived gives Catalogue(), CreatePinOfType and PinTypeOf.
template <typename TDerived>
class Factory : public AbstractFactory {
public:
    Node* SpawnNode(const std::string& category, const std::string& name) const override
    {
        return SpawnNodeStatic(TDerived::Catalogue(), category, name);
    }
    Pin* CreatePin(uint32_t pinType) const override
    {
        return pinType > uint32_t(INT32_MAX) ? nullptr : TDerived::CreatePinOfType(int(pinType), "");
    }
    glm::vec4 GetPinColour(int32_t pinType) const override { return ColourToFloats(GetPinTypeColour(pinType)); }
    glm::vec4 GetValueColour(const GraphValue::Value& value) const override
    {
        return GetPinColour(TDerived::PinTypeOf(value.GetView()));
    }
    ValuePinType GetValuePinType(const GraphValue::Value& value) const override
    {
        return { TDerived::PinTypeOf(value.GetView()), value.IsArray() };
    }
};

} // namespace Tovin::Nodes

namespace Tovin::AnimationGraph {

struct AnimationGraphFactoryKind {
    static Pin* CreatePinOfType(int pinType, std::string_view name);
    static int PinTypeOf(const GraphValue::ValueView& value);
};

class AnimationGraphNodeFactory : public Nodes::Factory<AnimationGraphNodeFactory>, public AnimationGraphFactoryKind {
public:
    static const Nodes::NodeCatalogue& Catalogue();
};
class StateMachineNodeFactory : public Nodes::Factory<StateMachineNodeFactory>, public AnimationGraphFactoryKind {
public:
    static const Nodes::NodeCatalogue& Catalogue();
};
class TransitionGraphNodeFactory : public Nodes::Factory<TransitionGraphNodeFactory>, public AnimationGraphFactoryKind {
public:
    static const Nodes::NodeCatalogue& Catalogue();
};
class BlendSpaceNodeFactory : public Nodes::Factory<BlendSpaceNodeFactory>, public AnimationGraphFactoryKind {
public:
    static const Nodes::NodeCatalogue& Catalogue();
};

} // namespace Tovin::AnimationGraph

namespace Tovin::MotionGraph {

struct MotionGraphFactoryKind {
    static Pin* CreatePinOfType(int pinType, std::string_view name);
    static int PinTypeOf(const GraphValue::ValueView& value);
};

class MotionGraphNodeFactory : public Nodes::Factory<MotionGraphNodeFactory>, public MotionGraphFactoryKind {
public:
    static const Nodes::NodeCatalogue& Catalogue();
};
class StateMachineNodeFactory : public Nodes::Factory<StateMachineNodeFactory>, public MotionGraphFactoryKind {
public:
    static const Nodes::NodeCatalogue& Catalogue();
};
class TransitionGraphNodeFactory : public Nodes::Factory<TransitionGraphNodeFactory>, public MotionGraphFactoryKind {
public:
    static const Nodes::NodeCatalogue& Catalogue();
};
class BlendSpaceNodeFactory : public Nodes::Factory<BlendSpaceNodeFactory>, public MotionGraphFactoryKind {
public:
    static const Nodes::NodeCatalogue& Catalogue();
};

} // namespace Tovin::MotionGraph
