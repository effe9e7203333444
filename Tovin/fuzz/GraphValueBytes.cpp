// The byte form of a graph value, as prototype records and the sound-graph cache carry it. What decodes is
// encoded again; those bytes (canonical: shortest varints, merged groups) must decode to an equal value and
// encode to themselves.
#include <cstdlib>
#include <sstream>

#include "Support/FuzzTarget.h"
#include "Tovin/GraphValue/ByteForm.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    GraphValue::Value value;
    try {
        value = GraphValue::Deserialize(input);
    } catch (const GraphValue::Error&) {
        return;
    }
    std::vector<uint8_t> bytes = GraphValue::Serialize(value);
    if (GraphValue::GetSerializedSize(value) != bytes.size())
        std::abort();
    GraphValue::Value again = GraphValue::Deserialize(bytes);
    if (!(again == value) || GraphValue::Serialize(again) != bytes)
        std::abort();
}

void WriteSeeds(SeedWriter& seeds)
{
    std::istringstream goldens(ReadFixture("Tovin/tests/GraphValue/data/ByteGoldens.txt"));
    std::string line;
    int index = 0;
    while (std::getline(goldens, line)) {
        size_t colon = line.find(':');
        if (line.empty() || line[0] == '#' || colon == std::string::npos)
            continue;
        std::vector<uint8_t> bytes;
        std::istringstream hex(line.substr(colon + 1));
        std::string byte;
        while (hex >> byte)
            bytes.push_back(uint8_t(std::stoul(byte, nullptr, 16)));
        seeds.Add("golden-" + std::to_string(index++) + ".bin", bytes);
    }
}

} // namespace Tovin::Fuzzing
