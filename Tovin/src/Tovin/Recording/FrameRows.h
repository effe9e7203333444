#pragma once

#include <cstddef>
#include <cstdint>

namespace Tovin {

// Copies height rows of rowBytes each from a mapped image whose rows lie pitch bytes apart into tight rows.
void CopyMappedRows(const uint8_t* mapped, size_t pitch, uint8_t* out, size_t rowBytes, uint32_t height);

} // namespace Tovin
