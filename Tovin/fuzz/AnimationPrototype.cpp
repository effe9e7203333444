// An animation graph prototype record as a pack holds it, instantiated on a 3-bone mesh and run for three
// frames: whatever the bytes say, the graph is built (or refused with its message) and runs without reading
// past what it owns. The chain's clips ("Turn" 7001, "Lift" 7002, "TurnOther" 7003 of a 4-bone chain) are
// there for clip and blend nodes to play.
#include <limits>
#include <memory>

#include "Support/AnimationGraphFixtures.h"
#include "Support/FuzzAssets.h"
#include "Support/FuzzTarget.h"
#include "Tovin/AnimationGraph/AnimationGraph.h"
#include "Tovin/NodeGraph/AnimationGraphAsset.h"
#include "Tovin/NodeGraph/GraphPrototypeSerializer.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

namespace Tovin::Fuzzing {

namespace {
    constexpr AssetHandle FirstClip = 7001;

    Testing::RiggedMesh& Mesh()
    {
        static Testing::RiggedMesh s_Mesh = Testing::ThreeBoneMesh();
        return s_Mesh;
    }

    const Testing::ChainClips& Clips()
    {
        static Testing::RiggedMesh s_Four = Testing::FourBoneMesh();
        static const Testing::ChainClips s_Clips = Testing::AddChainClips(Mesh(), s_Four, FirstClip);
        return s_Clips;
    }

    std::vector<uint8_t> Write(const GraphPrototype& prototype)
    {
        Buffer buffer;
        const uint64_t size = GraphPrototypeSerializer::GetSerializedSize(prototype);
        MemoryStreamWriter writer(buffer, size);
        GraphPrototypeSerializer::Serialize(writer, prototype);
        std::vector<uint8_t> bytes(buffer.Data, buffer.Data + size);
        buffer.Release();
        return bytes;
    }

    PrototypeEndpoint Endpoint(const char* name, GraphValue::Value value) { return {Identifier(name), std::move(value)}; }

    PrototypeNode Node(const char* key, UUID id, std::vector<PrototypeEndpoint> defaults = {})
    {
        PrototypeNode node;
        node.NodeTypeID = Identifier(key);
        node.ID = id;
        node.DefaultValues = std::move(defaults);
        return node;
    }

    PrototypeConnection Connection(uint8_t kind, UUID source, const char* from, UUID destination, const char* to)
    {
        return {{source, Identifier(from)}, {destination, Identifier(to)}, ConnectionType(kind)};
    }
}

void Setup()
{
    UseShadersAndMemoryAssets();
    Mesh();
    Clips();
}

void Run(std::span<const uint8_t> input)
{
    MemoryStreamReader stream(input);
    auto asset = Ref<AnimationGraphAsset>::Create();
    asset->Prototype = std::make_unique<GraphPrototype>();
    if (!GraphPrototypeSerializer::Deserialize(stream, *asset->Prototype))
        return;
    Ref<AnimationGraph::AnimationGraph> graph = asset->CreateInstance(Mesh().MeshHandle, nullptr);
    if (!graph)
        return;
    for (int frame = 0; frame < 3; frame++) {
        graph->Process(1.0f / 60.0f);
        // The scene writes every slot of the pose into the bone entities; touch the last one as it would.
        if (Pose* pose = graph->GetPose())
            pose->GetBoneTransforms()[pose->NumBones - 1].Scale += 0.0f;
        graph->HandleOutgoingEvents(nullptr, nullptr);
    }
}

void WriteSeeds(SeedWriter& seeds)
{
    const AssetHandle mesh = Mesh().MeshHandle;
    // The end-to-end graph: "Speed" -> Multiply (Float) by 2 -> "Scaled", "Pose" unfed.
    GraphPrototype scaled(mesh);
    scaled.Inputs = {Endpoint("Speed", 1.5f)};
    scaled.Outputs = {Endpoint("Pose", int64_t(0)), Endpoint("Scaled", 0.0f)};
    scaled.Nodes.push_back(Node("Multiply (Float)", 2, {Endpoint("Multiplier", 2.0f)}));
    scaled.Connections = {Connection(2, 0, "Speed", 2, "Value"), Connection(6, 2, "Out", 0, "Scaled")};
    seeds.Add("scaled.bin", Write(scaled));

    // Bones, arrays, events and vectors.
    GraphPrototype mixed(mesh);
    GraphValue::Value bone = GraphValue::CreateObject("Bone");
    bone.AddMember("Index", int32_t(2));
    mixed.Inputs = {Endpoint("Target", bone), Endpoint("Seed", int32_t(4321))};
    mixed.Outputs = {Endpoint("Pose", int64_t(0)), Endpoint("Element", int64_t(0))};
    mixed.Nodes.push_back(Node("Get Random (Animation)", 1,
                               {Endpoint("Array", GraphValue::CreateArray(3, [](uint32_t i) { return GraphValue::Value(int64_t(i)); }))}));
    mixed.Nodes.push_back(Node("Make Vec3", 2, {Endpoint("X", 1.0f)}));
    mixed.Nodes.push_back(Node("Split Vec3", 3));
    mixed.Nodes.push_back(Node("Map Range (Int)", 4));
    mixed.Connections = {Connection(2, 0, "Seed", 1, "Seed"), Connection(5, 0, "Go", 1, "Next"), Connection(8, 0, "Go", 0, "Done"),
                         Connection(0, 2, "Value", 3, "Value"), Connection(6, 1, "Element", 0, "Element")};
    seeds.Add("mixed.bin", Write(mixed));

    // A blend space under a one shot, once with a speed that is no number.
    std::unique_ptr<GraphPrototype> wave = Testing::WaveBlendPrototype(mesh, Clips());
    seeds.Add("wave.bin", Write(*wave));
    wave->Inputs[0].DefaultValue = GraphValue::Value(std::numeric_limits<float>::quiet_NaN());
    seeds.Add("wave-nan.bin", Write(*wave));

    // A ranged blend of a clip of the chain and one of the other chain, looping A but not B, and a pose blend
    // adding it onto a sampled clip.
    GraphPrototype ranged(mesh);
    ranged.Inputs = {Endpoint("Value", 0.5f)};
    ranged.Outputs = {Endpoint("Pose", int64_t(0))};
    ranged.Nodes.push_back(Node("Ranged Blend", 1,
                                {Endpoint("AnimationA", int64_t(uint64_t(Clips().Turn))),
                                 Endpoint("AnimationB", int64_t(uint64_t(Clips().TurnOther))),
                                 Endpoint("PlaybackSpeedA", 1.0f), Endpoint("OffsetA", 0.25f), Endpoint("LoopA", true),
                                 Endpoint("PlaybackSpeedB", -2.0f), Endpoint("OffsetB", 0.0f), Endpoint("LoopB", false),
                                 Endpoint("Synchronize", false), Endpoint("RangeA", 0.0f), Endpoint("RangeB", 1.0f),
                                 Endpoint("Value", 0.0f)}));
    ranged.Nodes.push_back(Node("Sample Animation", 2,
                                {Endpoint("Animation", int64_t(uint64_t(Clips().Lift))), Endpoint("Ratio", 0.5f)}));
    ranged.Nodes.push_back(Node("Pose Blend", 3, {Endpoint("Alpha", 0.5f), Endpoint("Additive", true), Endpoint("Bone", bone)}));
    ranged.Connections = {Connection(2, 0, "Value", 1, "Value"), Connection(0, 2, "Pose", 3, "PoseA"),
                          Connection(0, 1, "Pose", 3, "PoseB"), Connection(6, 3, "Pose", 0, "Pose")};
    seeds.Add("ranged.bin", Write(ranged));

    // A state machine whose entry state is a machine of two quick states, left through a transition that
    // a bool trigger requests; its pose bent by a limb IK on the arm.
    auto transition = [&](UUID id, float duration) {
        PrototypeNode node = Node("Transition", id);
        node.Subgraph = std::make_unique<GraphPrototype>(mesh);
        node.Subgraph->Outputs = {Endpoint("Auto", true), Endpoint("Synchronize", true), Endpoint("Duration", duration)};
        node.Subgraph->Nodes.push_back(Node("Bool Trigger", id + 1, {Endpoint("Value", true)}));
        node.Subgraph->Connections = {Connection(13, id + 1, "OnTrigger", 0, "Transition")};
        return node;
    };
    auto quick = [&](UUID id, AssetHandle clip) { return Node("Quick State", id, {Endpoint("Animation", int64_t(uint64_t(clip)))}); };
    PrototypeNode inner = Node("State Machine", 10);
    inner.Subgraph = std::make_unique<GraphPrototype>(mesh);
    inner.Subgraph->Nodes.push_back(quick(20, Clips().Turn));
    inner.Subgraph->Nodes.push_back(quick(21, Clips().Lift));
    inner.Subgraph->Nodes.push_back(transition(30, 0.2f));
    inner.Subgraph->Connections = {Connection(0, 20, "", 30, ""), Connection(0, 30, "", 21, "")};
    PrototypeNode outer = Node("State Machine", 1);
    outer.Subgraph = std::make_unique<GraphPrototype>(mesh);
    outer.Subgraph->Nodes.push_back(std::move(inner));
    outer.Subgraph->Nodes.push_back(quick(11, Clips().TurnOther));
    outer.Subgraph->Nodes.push_back(transition(40, 0.0f));
    outer.Subgraph->Connections = {Connection(0, 10, "", 40, ""), Connection(0, 40, "", 11, "")};
    GraphPrototype machine(mesh);
    machine.Inputs = {Endpoint("Reach", Utils::MakeVec3Value({1.0f, 2.0f, 0.0f}))};
    machine.Outputs = {Endpoint("Pose", int64_t(0))};
    machine.Nodes.push_back(std::move(outer));
    machine.Nodes.push_back(Node("LimbIK", 2, {Endpoint("Bone", bone), Endpoint("ChainLength", int32_t(2))}));
    machine.Connections = {Connection(0, 1, "Pose", 2, "Pose"), Connection(2, 0, "Reach", 2, "Target"),
                           Connection(6, 2, "Pose", 0, "Pose")};
    seeds.Add("machine.bin", Write(machine));
    // The same with the outer transition leading nowhere.
    machine.Nodes[0].Subgraph->Connections.pop_back();
    seeds.Add("machine-dangling.bin", Write(machine));
}

} // namespace Tovin::Fuzzing
