#pragma once

#include <cstdint>

#include "Tovin/RHI/Format.h"
#include "Tovin/RHI/States.h"

namespace rhi::null {

// The bytes of one texel of `format` holding a clear colour as a GPU writes it: normalized formats clamp
// and round (sRGB formats encode the linear value), integer formats take the values as integers, 32-bit
// float formats the floats. False, with `texel` untouched, for the formats the null device keeps as they
// are (16-bit and packed floats, depth).
bool EncodeClearColor(Format format, const Color& color, uint8_t* texel);

} // namespace rhi::null
