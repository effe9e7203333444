#pragma once

#include <functional>

#include "Tovin/RHI/CommandList.h"

namespace Tovin::GpuUpload {

// Records one-off work (uploads, clears) into a fresh list of the renderer's device and submits it at
// once on the calling thread; false without a device. The device keeps what the list uses alive until
// the GPU is done with it.
bool Submit(const std::function<void(rhi::ICommandList&)>& record);

} // namespace Tovin::GpuUpload
