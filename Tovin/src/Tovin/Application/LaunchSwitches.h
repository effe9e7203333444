#pragma once

#include <cstdint>

#include "Tovin/Renderer/RendererAPI.h"

namespace Tovin {

// The player's environment switches. Null arguments stand for unset variables.
class LaunchSwitches {
public:
    // Headless when neither DISPLAY nor WAYLAND_DISPLAY names a display, or when TV_HEADLESS is "1".
    static RendererAPIType SelectRendererAPI(const char* display, const char* waylandDisplay, const char* headless);
    // TV_MAX_FRAMES: a positive decimal count, or 0 for no limit. Other text warns and gives no limit.
    static uint64_t ParseMaxFrames(const char* text);

    // TV_START_SCENE: the handle (a positive decimal number) of the scene to play in place of the project's
    // start scene; 0 when unset. Other text warns and gives 0.
    static uint64_t ParseStartScene(const char* text);

    static RendererAPIType RendererAPIFromEnvironment();
    static uint64_t MaxFramesFromEnvironment();
    static uint64_t StartSceneFromEnvironment();
};

} // namespace Tovin
