// A graph value in its YAML form, as graph asset files hold it; what decodes is encoded and decoded again.
#include <cstdlib>

#include "Support/FuzzTarget.h"
#include "Tovin/Asset/GraphValueYAML.h"

namespace Tovin::Fuzzing {

// Run parses the input, decodes a value from it, encodes that value and decodes the emitted text,
// aborting if this last decode returns false. The whole chain sits in one try, so a YAML or graph
// value exception ends the run quietly at whichever step it comes.
void Setup() {}

void Run(std::span<const uint8_t> input)
{
    try {
        YAML::Node node = YAML::Load(std::string(AsText(input)));
        GraphValue::Value value;
        if (!YAML::convert<GraphValue::Value>::decode(node, value))
            return;
        // The encoded node is emitted as text and parsed again, not handed straight to decode, so
        // the emitter's quoting and layout are exercised too.
        YAML::Emitter out;
        out << YAML::convert<GraphValue::Value>::encode(value);
        GraphValue::Value again;
        if (!YAML::convert<GraphValue::Value>::decode(YAML::Load(out.c_str()), again))
            std::abort();
    } catch (const YAML::Exception&) {
    } catch (const GraphValue::Error&) {
    }
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.Add("int.yaml", "{Type: int, Value: 7}");
    seeds.Add("float.yaml", "{Type: float, Value: .nan}");
    // The largest unsigned 64-bit number, which a signed read could not hold.
    seeds.Add("handle.yaml", "Type: Object\nValue:\n  ClassName: UUID\n  Value: 18446744073709551615\n");
    seeds.Add("vec3.yaml", "Type: Object\nValue:\n  ClassName: vec<3,float,0>\n  Members:\n    x: {Type: float, Value: 1}\n"
                           "    y: {Type: float, Value: 2}\n    z: {Type: float, Value: 3}\n");
    seeds.Add("array.yaml", "Type: Array\nValue:\n  - {Type: int, Value: 1}\n  - {Type: string, Value: a}\n"
                            "  - Type: Array\n    Value: ~\n");
    seeds.Add("pin.yaml", "Type: Object\nValue:\n  ClassName: UUID\n  Members:\n    Data:\n      Type: Array\n      Value:\n"
                          "        - {Type: int, Value: 2}\n        - {Type: int, Value: 1}\n");
}

} // namespace Tovin::Fuzzing
