/*
 * Strips row padding from a mapped image, with a single memcpy when the rows are already tight.
 */
#include "Tovin/Recording/FrameRows.h"

#include <cstring>

namespace Tovin {

void CopyMappedRows(const uint8_t* mapped, size_t pitch, uint8_t* out, size_t rowBytes, uint32_t height)
{
    if (pitch == rowBytes) {
        std::memcpy(out, mapped, rowBytes * height);
        return;
    }
    // With rowBytes 12 and pitch 16, row 2 is read at byte 32 and written at byte 24.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(out + y * rowBytes, mapped + y * pitch, rowBytes);
}

} // namespace Tovin
