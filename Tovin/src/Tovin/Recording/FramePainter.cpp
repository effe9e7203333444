/*
 * Holds two replaceable callbacks, one for frames and one for cameras, each in a function-local
 * static that starts out empty. An empty callback counts as success, so captures go on unchanged
 * unless a test has set one. The statics have no lock.
 */
#include "Tovin/Recording/FramePainter.h"

#include "Tovin/Scene/Entity.h"

namespace Tovin {

namespace {
FramePainter::Paint& Painter()
{
    static FramePainter::Paint s_Paint;
    return s_Paint;
}
FramePainter::CameraPaint& CameraPainter()
{
    static FramePainter::CameraPaint s_Paint;
    return s_Paint;
}
} // namespace

void FramePainter::SetFramePainterForTesting(Paint paint) { Painter() = std::move(paint); }

bool FramePainter::PaintAfterFlush(Image2D& finalImage, uint32_t frameIndex)
{
    return !Painter() || Painter()(finalImage, frameIndex);
}

void FramePainter::SetCameraPainterForTesting(CameraPaint paint) { CameraPainter() = std::move(paint); }

bool FramePainter::PaintCameraAfterFlush(Image2D& finalImage, Entity camera)
{
    return !CameraPainter() || CameraPainter()(finalImage, camera);
}

} // namespace Tovin
