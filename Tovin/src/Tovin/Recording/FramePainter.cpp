#include "Tovin/Recording/FramePainter.h"

namespace Tovin {

namespace {
FramePainter::Paint& Painter()
{
    static FramePainter::Paint s_Paint;
    return s_Paint;
}
} // namespace

void FramePainter::SetFramePainterForTesting(Paint paint) { Painter() = std::move(paint); }

bool FramePainter::PaintAfterFlush(Image2D& finalImage, uint32_t frameIndex)
{
    return !Painter() || Painter()(finalImage, frameIndex);
}

} // namespace Tovin
