#pragma once

#include "Tovin/RHI/Device.h"

namespace rhi::validation {

// A device that checks each call's arguments before it forwards the call to the inner device, and keeps
// the inner device alive for as long as it lives.
DeviceHandle CreateValidationLayer(IDevice* inner);

} // namespace rhi::validation
