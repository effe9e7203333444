#include "Tovin/Asset/UnsignedListYAML.h"

namespace Tovin::Utils {

YAML::Emitter& EmitUnsignedList(YAML::Emitter& out, const std::vector<uint32_t>& list)
{
    out << YAML::Flow << YAML::BeginSeq;
    for (uint32_t value : list)
        out << value;
    return out << YAML::EndSeq;
}

std::vector<uint32_t> ReadUnsignedList(const YAML::Node& node)
{
    // The library's own sequence conversion: one element per entry, each by its unsigned conversion.
    return node.as<std::vector<uint32_t>>();
}

} // namespace Tovin::Utils
