/*
 * Turns the text of environment variables into launch settings: a renderer choice, a frame limit
 * and a start scene. The FromEnvironment methods only read the variables and pass the text on, so
 * the rules can be exercised with plain strings. An empty variable counts the same as an unset one
 * throughout.
 */
#include "Tovin/Application/LaunchSwitches.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "Tovin/Core/Log.h"

namespace Tovin {

namespace {
    bool IsSet(const char* value) { return value && value[0] != '\0'; }

    // The whole text as a decimal count; false for anything else.
    bool ParseCount(const char* text, uint64_t& value)
    {
        // from_chars accepts no leading space or plus sign, and the end check rejects trailing
        // text: "12a" stops at the a and fails, as does a number too large for 64 bits.
        const char* end = text + std::strlen(text);
        auto [ptr, error] = std::from_chars(text, end, value, 10);
        return error == std::errc() && ptr == end;
    }
}

RendererAPIType LaunchSwitches::SelectRendererAPI(const char* display, const char* waylandDisplay, const char* headless)
{
    // Tested first, so "1" wins over a present display; other text such as "true" has no effect.
    if (headless && std::strcmp(headless, "1") == 0)
        return RendererAPIType::None;
    if (!IsSet(display) && !IsSet(waylandDisplay))
        return RendererAPIType::None;
    return RendererAPIType::Vulkan;
}

uint64_t LaunchSwitches::ParseMaxFrames(const char* text)
{
    if (!IsSet(text))
        return 0;
    uint64_t frames = 0;
    if (!ParseCount(text, frames)) {
        TV_CORE_WARN_TAG("Core", "TV_MAX_FRAMES '{}' is not a positive whole number; running without a frame limit", text);
        return 0;
    }
    return frames;
}

uint64_t LaunchSwitches::ParseStartScene(const char* text)
{
    if (!IsSet(text))
        return 0;
    uint64_t handle = 0;
    // A literal 0 parses but is refused, because 0 is the result that means no scene was chosen.
    if (!ParseCount(text, handle) || handle == 0) {
        TV_CORE_WARN_TAG("Core", "TV_START_SCENE '{}' is not a scene handle; playing the start scene", text);
        return 0;
    }
    return handle;
}

RendererAPIType LaunchSwitches::RendererAPIFromEnvironment()
{
    return SelectRendererAPI(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("TV_HEADLESS"));
}

uint64_t LaunchSwitches::MaxFramesFromEnvironment() { return ParseMaxFrames(std::getenv("TV_MAX_FRAMES")); }

uint64_t LaunchSwitches::StartSceneFromEnvironment() { return ParseStartScene(std::getenv("TV_START_SCENE")); }

} // namespace Tovin
