#pragma once

#include <sstream>

#include "Tovin/Core/Events/Event.h"

namespace Tovin {

class WindowCloseEvent : public Event {
public:
    TV_EVENT_CLASS_TYPE(WindowClose)
    TV_EVENT_CLASS_CATEGORY(EventCategoryApplication)
};

class WindowMinimizeEvent : public Event {
public:
    explicit WindowMinimizeEvent(bool minimized) : m_Minimized(minimized) {}

    bool IsMinimized() const { return m_Minimized; }

    TV_EVENT_CLASS_TYPE(WindowMinimize)
    TV_EVENT_CLASS_CATEGORY(EventCategoryApplication)

private:
    bool m_Minimized;
};

// Carries the framebuffer size, not the window size.
class WindowResizeEvent : public Event {
public:
    WindowResizeEvent(uint32_t width, uint32_t height) : m_Width(width), m_Height(height) {}

    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }

    std::string ToString() const override
    {
        std::stringstream ss;
        ss << "WindowResizeEvent: " << m_Width << ", " << m_Height;
        return ss.str();
    }

    TV_EVENT_CLASS_TYPE(WindowResize)
    TV_EVENT_CLASS_CATEGORY(EventCategoryApplication)

private:
    uint32_t m_Width, m_Height;
};

// Hit points at the windowing library's result, valid only while the event is being dispatched.
class WindowTitleBarHitTestEvent : public Event {
public:
    WindowTitleBarHitTestEvent(int32_t x, int32_t y, int32_t& hit) : m_X(x), m_Y(y), m_Hit(&hit) {}

    int32_t GetX() const { return m_X; }
    int32_t GetY() const { return m_Y; }
    void SetHit(bool hit) { *m_Hit = hit ? 1 : 0; }

    TV_EVENT_CLASS_TYPE(WindowTitleBarHitTest)
    TV_EVENT_CLASS_CATEGORY(EventCategoryApplication)

private:
    int32_t m_X, m_Y;
    int32_t* m_Hit;
};

class WindowDpiScaleChangedEvent : public Event {
public:
    explicit WindowDpiScaleChangedEvent(float scale) : m_Scale(scale) {}

    float GetScale() const { return m_Scale; }

    std::string ToString() const override
    {
        std::stringstream ss;
        ss << "WindowDpiScaleChangedEvent: " << m_Scale;
        return ss.str();
    }

    TV_EVENT_CLASS_TYPE(WindowDpiScaleChanged)
    TV_EVENT_CLASS_CATEGORY(EventCategoryApplication)

private:
    float m_Scale;
};

} // namespace Tovin
