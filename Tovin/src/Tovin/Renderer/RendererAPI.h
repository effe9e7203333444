#pragma once

#include <cstdint>

namespace Tovin {

enum class RendererAPIType : int32_t {
    None = 0,   // headless
    Vulkan = 1,
};

// The renderer API of this run, read by Window::Create. Set once at start-up, before the application
// is constructed; Vulkan until then.
class RendererAPI {
public:
    static RendererAPIType Current();
    static void SetCurrent(RendererAPIType api);
};

} // namespace Tovin
