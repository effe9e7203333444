#pragma once

#include <memory>

#include "Tovin/Platform/Vulkan/DeviceManager.h"

namespace Tovin::Testing {

// A headless Vulkan device (lavapipe under CTest) with the validation layer and its report callback on, as
// the GPU tests make it; null when it cannot be made.
inline std::unique_ptr<DeviceManager> CreateValidatedHeadlessDevice(DeviceSpecification spec = {})
{
    spec.headless = true;
    spec.debugRuntime = true;
    std::unique_ptr<DeviceManager> manager = DeviceManager::Create(2, nullptr);
    if (!manager || !manager->CreateInstanceAndDevice(spec))
        return nullptr;
    return manager;
}

} // namespace Tovin::Testing
