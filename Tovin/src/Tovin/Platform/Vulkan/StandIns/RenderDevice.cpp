/*
 * Passes the call's name to StandInRecorder and does no clean-up of its own.
 */
#include "Tovin/Platform/Vulkan/StandIns/RenderDevice.h"

#include "Tovin/Core/StandIns/StandInRecorder.h"

namespace Tovin::StandIns {

void RenderDevice::RunGarbageCollection() { StandInRecorder::Record("RenderDevice::RunGarbageCollection"); }

} // namespace Tovin::StandIns
