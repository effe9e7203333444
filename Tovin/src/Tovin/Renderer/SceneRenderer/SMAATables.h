#pragma once

#include <cstdint>

// The two constant tables of SMAA 1x (Tovin/vendor/smaa), row 0 first: the area table, red and green bytes per
// texel, and the search table, one byte per texel. The build embeds them and checks their sizes.
namespace Tovin::SMAATables {

inline constexpr uint32_t AreaWidth = 160;
inline constexpr uint32_t AreaHeight = 560;
inline constexpr uint32_t AreaBytes = AreaWidth * AreaHeight * 2;
inline constexpr uint32_t SearchWidth = 64;
inline constexpr uint32_t SearchHeight = 16;
inline constexpr uint32_t SearchBytes = SearchWidth * SearchHeight;

extern const uint8_t Area[AreaBytes];
extern const uint8_t Search[SearchBytes];

} // namespace Tovin::SMAATables
