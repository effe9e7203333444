#pragma once

#include "Tovin/Renderer/RenderThread.h"
#include "Tovin/Renderer/Renderer.h"

namespace Tovin {

// The main thread's order of one frame, shared by the application loop and everything that drives
// frames by hand: wait for the render thread to finish the previous batch; afterWait (events); swap
// the command queues and kick the render thread; afterKick (the begin-frame submission); run the
// releases filed under this frame index; update (layers, end-of-frame submissions); advance the frame
// index. Commands recorded during this frame run on the render thread during the next one.
template <typename AfterWaitFn, typename AfterKickFn, typename UpdateFn>
void RunFrameOrder(RenderThread& renderThread, AfterWaitFn&& afterWait, AfterKickFn&& afterKick, UpdateFn&& update)
{
    renderThread.BlockUntilRenderComplete();
    afterWait();
    renderThread.NextFrame();
    renderThread.Kick();
    afterKick();
    Renderer::ExecuteReleaseQueue();
    update();
    Renderer::AdvanceCurrentFrameIndex();
}

} // namespace Tovin
