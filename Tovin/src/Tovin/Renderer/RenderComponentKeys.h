#pragma once

namespace Tovin {

// The scene file's rendering blocks (camera, lights, sprites, tiles, text), which the systems' start-up
// installs.
struct RenderComponentKeys {
    static void Install();
};

} // namespace Tovin
