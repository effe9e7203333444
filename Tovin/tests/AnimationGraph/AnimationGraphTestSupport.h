#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Support/PrototypeFixtures.h"
#include "Tovin/AnimationGraph/AnimationGraph.h"
#include "Tovin/AnimationGraph/Factory.h"
#include "Tovin/NodeGraph/AnimationGraphAsset.h"

namespace Tovin::Testing {

// One processor made by the catalogue, with its inputs bound to values the harness owns.
class AnimationNodeHarness {
public:
    explicit AnimationNodeHarness(std::string_view keyText, uint32_t boneCount = 0)
        : Node(AnimationGraph::Factory::Registry.at(Identifier(keyText))(UUID(1), boneCount))
    {
    }
    AnimationNodeHarness& Set(std::string_view pin, GraphValue::Value value)
    {
        m_Values.push_back(std::make_unique<GraphValue::Value>(std::move(value)));
        Node->Streams.InStreams.at(Identifier(pin)) = m_Values.back()->GetView();
        return *this;
    }
    // Writes into the value an input is bound to, so a bound node reads it next Process.
    template <typename T>
    AnimationNodeHarness& Write(std::string_view pin, T value)
    {
        std::memcpy(Node->Streams.InStreams.at(Identifier(pin)).GetRawData(), &value, sizeof(T));
        return *this;
    }
    // Counts the firings of an output event (each its own counter; the identifiers fired go to Fired).
    int& Count(std::string_view event)
    {
        m_Counts.push_back(std::make_unique<int>(0));
        int* count = m_Counts.back().get();
        Node->OutEvents.at(Identifier(event))->Destinations.push_back(
            std::make_shared<NodeGraph::ProcessorBase::InputEvent>([this, count](Identifier id) {
                ++*count;
                Fired.push_back(id);
            }));
        return *count;
    }
    AnimationNodeHarness& Init(const Skeleton* skeleton = nullptr)
    {
        Node->Init(skeleton);
        return *this;
    }
    AnimationNodeHarness& Process(float timestep = 0.0f)
    {
        Node->Process(timestep);
        return *this;
    }
    void Fire(std::string_view event) { Node->InEvents.at(Identifier(event))(Identifier(event)); }
    GraphValue::ValueView Out(std::string_view pin) const { return Node->Streams.OutStreams.at(Identifier(pin)); }

    std::unique_ptr<AnimationGraph::NodeProcessor> Node;
    std::vector<Identifier> Fired;

private:
    std::vector<std::unique_ptr<GraphValue::Value>> m_Values;
    std::vector<std::unique_ptr<int>> m_Counts;
};

// A processor that writes what it is called with into a shared list: "Init <skeleton or null>",
// "Time <t>", "Process <dt>".
class RecordingNode : public AnimationGraph::NodeProcessor {
public:
    RecordingNode(UUID id, std::vector<std::string>& calls) : NodeProcessor(id), m_Calls(calls) {}
    void Init(const Skeleton* skeleton) override { m_Calls.push_back(skeleton ? "Init skeleton" : "Init null"); }
    float Process(float timestep) override
    {
        m_Calls.push_back("Process " + std::to_string(timestep));
        return 0.0f;
    }
    void SetAnimationTime(float time) override { m_Calls.push_back("Time " + std::to_string(time)); }

private:
    std::vector<std::string>& m_Calls;
};

// The asset's instance on that mesh, through the one instantiation path.
inline Ref<AnimationGraph::AnimationGraph> Instantiate(std::unique_ptr<GraphPrototype> prototype, AssetHandle mesh,
                                                       Ref<AnimationGraph::AnimationGraph> previous = nullptr)
{
    Ref<AnimationGraphAsset> asset = Ref<AnimationGraphAsset>::Create();
    asset->Prototype = std::move(prototype);
    return asset->CreateInstance(mesh, std::move(previous));
}

} // namespace Tovin::Testing
