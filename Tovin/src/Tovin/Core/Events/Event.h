#pragma once

#include <cstdint>
#include <string>

namespace Tovin {

// Values are stored and compared across subsystems; keep them stable.
enum class EventType : int32_t {
    None = 0,
    WindowClose = 1,
    WindowMinimize = 2,
    WindowResize = 3,
    WindowTitleBarHitTest = 7,
    WindowDpiScaleChanged = 8,
    KeyPressed = 12,
    KeyReleased = 13,
    KeyTyped = 14,
    MouseButtonPressed = 15,
    MouseButtonReleased = 16,
    MouseMoved = 18,
    MouseScrolled = 19,
    ScenePreStart = 20,
    ScenePostStart = 21,
    ScenePreStop = 22,
    ScenePostStop = 23,
    SelectionChanged = 25,
    AssetReloaded = 26,
};

enum EventCategory : int32_t {
    EventCategoryNone = 0,
    EventCategoryApplication = 1,
    EventCategoryInput = 2,
    EventCategoryKeyboard = 4,
    EventCategoryMouse = 8,
    EventCategoryScene = 32, // scene and selection events
    EventCategoryAsset = 64,
};

// Base of every engine event. Handlers mark an event consumed through Handled; dispatch stops there.
class Event {
public:
    virtual ~Event() = default;

    virtual EventType GetEventType() const = 0;
    virtual const char* GetName() const = 0;
    virtual int32_t GetCategoryFlags() const = 0;
    virtual std::string ToString() const { return GetName(); }

    bool IsInCategory(EventCategory category) const { return (GetCategoryFlags() & category) != 0; }

    bool Handled = false;
};

} // namespace Tovin

#define TV_EVENT_CLASS_TYPE(type)                                                                  \
    static ::Tovin::EventType GetStaticType() { return ::Tovin::EventType::type; }                 \
    ::Tovin::EventType GetEventType() const override { return GetStaticType(); }                   \
    const char* GetName() const override { return #type; }

#define TV_EVENT_CLASS_CATEGORY(category) \
    int32_t GetCategoryFlags() const override { return category; }
