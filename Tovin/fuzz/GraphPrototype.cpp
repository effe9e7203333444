// A graph prototype record inside a pack entry: the input is the entry, read through a window that ends
// with it. What reads is written again and must come back equal, with the size the writer predicts.
#include <cstdlib>

#include "Support/FuzzTarget.h"
#include "Tovin/NodeGraph/Base64.h"
#include "Tovin/NodeGraph/GraphPrototypeSerializer.h"
#include "Tovin/Serialization/BoundedStreamReader.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

namespace Tovin::Fuzzing {

namespace {
    // Bytes after the entry, which a bounded read must never consume.
    constexpr size_t Trailer = 16;

    // Gives the record as a vector of exactly the predicted size. The writer must stand at that
    // size once Serialize is done, so writing too little or too much aborts. WriteSeeds goes
    // through here too, which puts the seeds under the same test.
    std::vector<uint8_t> Write(const GraphPrototype& prototype)
    {
        Buffer buffer;
        uint64_t size = GraphPrototypeSerializer::GetSerializedSize(prototype);
        MemoryStreamWriter writer(buffer, size);
        GraphPrototypeSerializer::Serialize(writer, prototype);
        if (writer.GetStreamPosition() != size)
            std::abort();
        // The bytes are copied out first, because the buffer is released on the next line.
        std::vector<uint8_t> bytes(buffer.Data, buffer.Data + size);
        buffer.Release();
        return bytes;
    }
}

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    std::vector<uint8_t> pack(input.begin(), input.end());
    // An entry of 10 bytes gives a pack of 26 with the window over the first 10. A read beyond the
    // window would meet real bytes here and not the end of the pack, so the position test below
    // has to notice it.
    pack.insert(pack.end(), Trailer, 0);
    MemoryStreamReader file(pack);
    BoundedStreamReader entry(file, 0, input.size());
    GraphPrototype prototype;
    if (!GraphPrototypeSerializer::Deserialize(entry, prototype))
        return;
    // A record may stop short of the end of its entry; only going beyond it is an error.
    if (entry.GetStreamPosition() > input.size())
        std::abort();
    std::vector<uint8_t> bytes = Write(prototype);
    MemoryStreamReader again(bytes);
    GraphPrototype back;
    // The prototypes are compared, not the bytes: the rewritten record may differ from the input
    // that produced it.
    if (!GraphPrototypeSerializer::Deserialize(again, back) || !(back == prototype))
        std::abort();
    std::optional<std::vector<uint8_t>> decoded = Base64::Decode(Base64::Encode(bytes));
    if (!decoded || *decoded != bytes)
        std::abort();
}

void WriteSeeds(SeedWriter& seeds)
{
    GraphPrototype empty;
    seeds.Add("empty.bin", Write(empty));

    GraphPrototype graph(AssetHandle(77));
    graph.DebugName = "Walk";
    graph.Inputs.push_back({ Identifier("Speed"), GraphValue::Value(1.5f) });
    graph.Outputs.push_back({ Identifier("Name"), GraphValue::Value("out") });
    GraphValue::Value vector = GraphValue::CreateObject("vec<3,float,0>");
    vector.AddMember("x", 1.0f);
    vector.AddMember("y", 2.0f);
    vector.AddMember("z", 3.0f);
    graph.LocalVariables.push_back({ Identifier("Offset"), vector });
    // The reference stays valid because graph.Nodes gets no further element; the later
    // emplace_back goes into the subgraph's own list.
    PrototypeNode& node = graph.Nodes.emplace_back();
    node.NodeTypeID = Identifier("StateMachine");
    node.ID = 5;
    node.DefaultValues.push_back({ Identifier("in_Bone"), GraphValue::CreateArray(2, [](uint32_t i) { return GraphValue::Value(int32_t(i)); }) });
    node.Subgraph = GraphPrototype::Create();
    node.Subgraph->Nodes.emplace_back().NodeTypeID = Identifier("Leaf");
    graph.Connections.push_back({ { 5, Identifier("out") }, { 0, Identifier("Name") }, ConnectionType::NodeValue_GraphValue });
    seeds.Add("graph.bin", Write(graph));
}

} // namespace Tovin::Fuzzing
