/*
 * Pins what other code can observe of the event classes: text, name, type number and category
 * bits, and the result that the title bar hit test writes back. Types and categories are compared
 * as plain numbers, so reordering the enumerators fails here even if everything still compiles.
 */
#include <gtest/gtest.h>

#include "Tovin/Core/Events/ApplicationEvent.h"
#include "Tovin/Core/Events/KeyEvent.h"
#include "Tovin/Core/Events/MouseEvent.h"
#include "Tovin/Scene/SelectionChangedEvent.h"

using namespace Tovin;

namespace {
    struct EventCase {
        // A reference, because a copy would slice the event down to its base and lose the derived
        // text. The event must outlive the case.
        const Event& Subject;
        const char* Text;
        const char* Name;
        int32_t Type;
        int32_t Categories;
    };
}

TEST(EventsTest, TypesNamesCategoriesAndText)
{
    int32_t hit = 0;
    const KeyPressedEvent keyPressed(65, 1);
    const KeyReleasedEvent keyReleased(65);
    // The text shows the code point in decimal: 0x20AC is 8364.
    const KeyTypedEvent keyTyped(0x20AC);
    const WindowResizeEvent resize(1920, 1080);
    const WindowCloseEvent close;
    const WindowMinimizeEvent minimize(true);
    // The event writes its answer through to this variable, which therefore has to outlive the
    // event.
    const WindowTitleBarHitTestEvent hitTest(3, 4, hit);
    const WindowDpiScaleChangedEvent dpi(1.5f);
    // Seven digits, to pin the rounding of floats to six significant ones: 1234567 is printed as
    // 1.23457e+06.
    const MouseMovedEvent moved(1234567.0f, 0.5f);
    const MouseScrolledEvent scrolled(0.0f, -1.0f);
    const MouseButtonPressedEvent buttonPressed(1);
    const MouseButtonReleasedEvent buttonReleased(2);
    const SelectionChangedEvent selection(1, 2, false);

    // The last column is a set of bits. Key events have 6 = 2 + 4 and mouse events 10 = 2 + 8, so
    // both groups share bit 2, while window events have 1 and the selection event 32.
    const EventCase cases[] = {
        { keyPressed, "KeyPressedEvent: 65 (1 repeats)", "KeyPressed", 12, 6 },
        { keyReleased, "KeyReleasedEvent: 65", "KeyReleased", 13, 6 },
        { keyTyped, "KeyTypedEvent: 8364", "KeyTyped", 14, 6 },
        { resize, "WindowResizeEvent: 1920, 1080", "WindowResize", 3, 1 },
        { close, "WindowClose", "WindowClose", 1, 1 },
        { minimize, "WindowMinimize", "WindowMinimize", 2, 1 },
        { hitTest, "WindowTitleBarHitTest", "WindowTitleBarHitTest", 7, 1 },
        { dpi, "WindowDpiScaleChangedEvent: 1.5", "WindowDpiScaleChanged", 8, 1 },
        { moved, "MouseMovedEvent: 1.23457e+06, 0.5", "MouseMoved", 18, 10 },
        { scrolled, "MouseScrolledEvent: 0, -1", "MouseScrolled", 19, 10 },
        { buttonPressed, "MouseButtonPressedEvent: 1", "MouseButtonPressed", 15, 10 },
        { buttonReleased, "MouseButtonReleasedEvent: 2", "MouseButtonReleased", 16, 10 },
        { selection, "EntitySelectionChangedEvent: Context(1), Selection(2), 0", "SelectionChanged", 25, 32 },
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Subject.ToString(), c.Text);
        EXPECT_STREQ(c.Subject.GetName(), c.Name);
        EXPECT_EQ(int32_t(c.Subject.GetEventType()), c.Type);
        EXPECT_EQ(c.Subject.GetCategoryFlags(), c.Categories);
        // A new event has to start unhandled.
        EXPECT_FALSE(c.Subject.Handled);
    }
}

TEST(EventsTest, TitleBarHitTestWritesTheLibrarysResult)
{
    int32_t hit = 0;
    WindowTitleBarHitTestEvent event(10, 20, hit);
    event.SetHit(true);
    // The result is an integer owned by the caller, so true must arrive there as 1.
    EXPECT_EQ(hit, 1);
    EXPECT_EQ(event.GetX(), 10);
    EXPECT_EQ(event.GetY(), 20);
}
