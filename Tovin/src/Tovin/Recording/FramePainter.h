#pragma once

#include <cstdint>
#include <functional>

namespace Tovin {

class Entity;
class Image2D;

// Test seam of the recording renderers: after each flush, before the final image is copied out, the
// painter may fill that image (CopyFromHostBuffer) with known pixels for frame frameIndex, so the capture
// path carries real bytes before the scene renderer draws anything; returning false stands for a renderer
// that had no final image for that frame. Set while no writer runs.
class FramePainter {
public:
    using Paint = std::function<bool(Image2D& finalImage, uint32_t frameIndex)>;
    // Null removes it.
    static void SetFramePainterForTesting(Paint paint);
    // The recording threads call this after each flush; true without a painter.
    static bool PaintAfterFlush(Image2D& finalImage, uint32_t frameIndex);

    // The same seam for the on-demand captures, which know the camera they render from rather than a frame.
    using CameraPaint = std::function<bool(Image2D& finalImage, Entity camera)>;
    static void SetCameraPainterForTesting(CameraPaint paint);
    static bool PaintCameraAfterFlush(Image2D& finalImage, Entity camera);
};

} // namespace Tovin
