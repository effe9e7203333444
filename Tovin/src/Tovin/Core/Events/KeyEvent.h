#pragma once

#include <sstream>

#include "Tovin/Core/Events/Event.h"
#include "Tovin/Core/KeyCodes.h"

namespace Tovin {

class KeyEvent : public Event {
public:
    KeyCode GetKeyCode() const { return m_KeyCode; }

    TV_EVENT_CLASS_CATEGORY(EventCategoryKeyboard | EventCategoryInput)

protected:
    explicit KeyEvent(KeyCode keycode) : m_KeyCode(keycode) {}

    KeyCode m_KeyCode;
};

// RepeatCount is 0 for the first press and 1 for every repeat the system sends while the key is held.
class KeyPressedEvent : public KeyEvent {
public:
    KeyPressedEvent(KeyCode keycode, int32_t repeatCount) : KeyEvent(keycode), m_RepeatCount(repeatCount) {}

    int32_t GetRepeatCount() const { return m_RepeatCount; }

    std::string ToString() const override
    {
        std::stringstream ss;
        ss << "KeyPressedEvent: " << m_KeyCode << " (" << m_RepeatCount << " repeats)";
        return ss.str();
    }

    TV_EVENT_CLASS_TYPE(KeyPressed)

private:
    int32_t m_RepeatCount;
};

class KeyReleasedEvent : public KeyEvent {
public:
    explicit KeyReleasedEvent(KeyCode keycode) : KeyEvent(keycode) {}

    std::string ToString() const override
    {
        std::stringstream ss;
        ss << "KeyReleasedEvent: " << m_KeyCode;
        return ss.str();
    }

    TV_EVENT_CLASS_TYPE(KeyReleased)
};

// The key code is the typed Unicode code point cut to 16 bits.
class KeyTypedEvent : public KeyEvent {
public:
    explicit KeyTypedEvent(KeyCode keycode) : KeyEvent(keycode) {}

    std::string ToString() const override
    {
        std::stringstream ss;
        ss << "KeyTypedEvent: " << m_KeyCode;
        return ss.str();
    }

    TV_EVENT_CLASS_TYPE(KeyTyped)
};

} // namespace Tovin
