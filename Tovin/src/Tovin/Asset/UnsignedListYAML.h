#pragma once

#include <cstdint>
#include <vector>

#include <yaml-cpp/yaml.h>

// A list of 32-bit unsigned integers in YAML (the mesh serializers' submesh index lists).
namespace Tovin::Utils {

// One-line flow sequence, elements in order; an empty list gives [].
YAML::Emitter& EmitUnsignedList(YAML::Emitter& out, const std::vector<uint32_t>& list);
// Exactly as many elements as the sequence has entries, each read as an unsigned integer. A node that is no
// sequence, or an entry that is not a plain unsigned number, throws the YAML library's conversion error.
std::vector<uint32_t> ReadUnsignedList(const YAML::Node& node);

} // namespace Tovin::Utils
