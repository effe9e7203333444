#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Tovin/GraphValue/Value.h"

namespace Tovin::Testing {

// Values of every kind from a seeded generator: scalars, strings (some repeated), vectors, uniform and
// mixed arrays and objects nested up to `depth` levels.
GraphValue::Value RandomGraphValue(std::mt19937& random, int depth);

std::vector<uint8_t> ParseHex(const std::string& text);
std::string ToHex(const std::vector<uint8_t>& bytes);

} // namespace Tovin::Testing
