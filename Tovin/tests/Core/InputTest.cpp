/*
 * Drives the static input state the way a frame does, and checks what the queries answer for keys,
 * mouse buttons, lock keys, scrolling and controllers. A frame first ages the old presses, then
 * takes in new events, then polls the controllers. Clearing released states is a separate call
 * that the tests make after their checks. Controllers come from a fake source with a single pad in
 * slot 0.
 */
#include <gtest/gtest.h>

#include <map>

#include "Tovin/Core/Input.h"
#include "Tovin/Core/JoystickSource.h"

using namespace Tovin;

namespace {
    // One joystick in slot 0 whose buttons and axes the test sets before each poll.
    class FakeJoysticks : public JoystickSource {
    public:
        // Cleared to play a disconnect; the next poll then finds slot 0 empty.
        bool Present = true;
        std::vector<bool> Buttons = { false, false };
        std::vector<float> Axes = { 0.0f };
        std::vector<uint8_t> Hats = { 0 };

        bool IsPresent(int slot) override { return slot == 0 && Present; }
        std::string GetName(int slot) override { return "Pad"; }
        std::vector<bool> GetButtons(int slot) override { return Buttons; }
        std::vector<float> GetAxes(int slot) override { return Axes; }
        std::vector<uint8_t> GetHats(int slot) override { return Hats; }
    };

    class InputTest : public testing::Test {
    protected:
        void SetUp() override { Input::ResetForTesting(); }
        void TearDown() override
        {
            // A pad used as the source lives in the body of its test and is gone by now, so the
            // stored pointer has to be replaced before anything polls again.
            Input::SetJoystickSource(nullptr);
            Input::ResetForTesting();
        }

        // One frame as the window and the frame loop drive it; `poll` stands for the library's callbacks.
        template <typename Poll>
        void Frame(Poll poll)
        {
            // Ageing comes before the new events. Done after them, it would turn a fresh press
            // into a held key in the same frame, and no query would ever see it as pressed.
            Input::TransitionPressedKeys();
            Input::TransitionPressedButtons();
            poll();
            Input::UpdateControllers();
        }
    };
}

TEST_F(InputTest, PressAndReleaseInOnePollIsReleasedThenNone)
{
    Frame([] {
        Input::UpdateKeyState(65, KeyState::Pressed);
        Input::UpdateKeyState(65, KeyState::Released);
    });
    // The last event of the poll decides, so a quick tap shows up as a release and never as a
    // press.
    EXPECT_TRUE(Input::IsKeyReleased(65));
    EXPECT_FALSE(Input::IsKeyPressed(65));
    // Without this call the release would still be reported in the next frame.
    Input::ClearReleased();

    Frame([] {});
    EXPECT_FALSE(Input::IsKeyReleased(65));
    EXPECT_FALSE(Input::IsKeyPressed(65));
    EXPECT_FALSE(Input::IsKeyHeld(65));
}

TEST_F(InputTest, HeldKeyAndButtonArePressedOnceThenHeld)
{
    Frame([] {
        Input::UpdateKeyState(87, KeyState::Pressed);
        Input::UpdateButtonState(0, KeyState::Pressed);
    });
    EXPECT_TRUE(Input::IsKeyPressed(87));
    EXPECT_TRUE(Input::IsMouseButtonPressed(0));
    Input::ClearReleased();

    Frame([] { Input::UpdateKeyState(87, KeyState::Held); }); // a library repeat
    EXPECT_TRUE(Input::IsKeyHeld(87));
    EXPECT_FALSE(Input::IsKeyPressed(87));
    // No event arrived for the button in this frame; the ageing step alone turned pressed into
    // held.
    EXPECT_TRUE(Input::IsMouseButtonHeld(0));
    EXPECT_FALSE(Input::IsKeyPressed(1)); // never seen
}

TEST_F(InputTest, ToggleFollowsTheLastModifiers)
{
    EXPECT_FALSE(Input::IsKeyToggledOn(Key::CapsLock));
    // 16 is the bit for CapsLock alone: NumLock stays off, and key 65 has no toggle at all.
    Input::SetKeyModifiers(16);
    EXPECT_TRUE(Input::IsKeyToggledOn(Key::CapsLock));
    EXPECT_FALSE(Input::IsKeyToggledOn(Key::NumLock));
    EXPECT_FALSE(Input::IsKeyToggledOn(65));
    Input::SetKeyModifiers(16 | 32 | 1);
    EXPECT_TRUE(Input::IsKeyToggledOn(Key::NumLock));
    EXPECT_FALSE(Input::IsKeyToggledOn(65));
    // With no modifiers known, a toggle reads as off and the earlier value is forgotten.
    Input::SetKeyModifiers(std::nullopt);
    EXPECT_FALSE(Input::IsKeyToggledOn(Key::CapsLock));
}

TEST_F(InputTest, ScrollLastsUntilClearReleased)
{
    Input::SetScrollDelta(0.0f, 2.5f);
    EXPECT_FLOAT_EQ(Input::GetScrollY(), 2.5f);
    Input::ClearReleased();
    EXPECT_FLOAT_EQ(Input::GetScrollY(), 0.0f);
}

TEST_F(InputTest, AbsentControllerReadsNeutral)
{
    EXPECT_FALSE(Input::IsControllerPresent(3));
    // Released is the neutral answer for an absent controller, so it is true here although no
    // button was ever pressed.
    EXPECT_TRUE(Input::IsControllerButtonReleased(3, 0));
    EXPECT_FALSE(Input::IsControllerButtonPressed(3, 0));
    EXPECT_FALSE(Input::IsControllerButtonHeld(3, 0));
    EXPECT_FALSE(Input::IsControllerButtonDown(3, 0));
    EXPECT_EQ(Input::GetControllerAxis(3, 0), 0.0f);
    EXPECT_EQ(Input::GetControllerDeadzone(3, 0), 0.0f);
    EXPECT_EQ(Input::GetControllerHat(3, 0), 0);
    EXPECT_EQ(Input::GetControllerName(3), "");
    // Setting a deadzone on an empty slot must not bring a controller into being.
    Input::SetControllerDeadzone(3, 0, 0.5f);
    EXPECT_FALSE(Input::IsControllerPresent(3));
}

TEST_F(InputTest, ControllerButtonsAxesAndDisconnect)
{
    FakeJoysticks pad;
    Input::SetJoystickSource(&pad);
    Frame([] {});
    ASSERT_EQ(Input::GetConnectedControllerIDs(), std::vector<int> { 0 });
    EXPECT_EQ(Input::GetControllerName(0), "Pad");
    // Differs from the absent controller, which answers true to the same question.
    EXPECT_FALSE(Input::IsControllerButtonReleased(0, 1)); // present, button never changed

    pad.Buttons[1] = true;
    Frame([] {});
    EXPECT_TRUE(Input::IsControllerButtonPressed(0, 1));
    EXPECT_TRUE(Input::IsControllerButtonDown(0, 1));
    // The pad still reports the button as down; a second poll with the same value moves it from
    // pressed to held.
    Frame([] {});
    EXPECT_TRUE(Input::IsControllerButtonHeld(0, 1));
    pad.Buttons[1] = false;
    Frame([] {});
    EXPECT_TRUE(Input::IsControllerButtonReleased(0, 1));
    Input::ClearReleased();
    EXPECT_FALSE(Input::IsControllerButtonReleased(0, 1));

    Input::SetControllerDeadzone(0, 0, 0.1f);
    // The deadzone includes its edge and works on the magnitude: 0.1 and -0.1 become 0. Beyond it
    // the raw value passes unscaled, so 0.11 stays 0.11.
    const std::pair<float, float> axisCases[] = { { 0.1f, 0.0f }, { 0.11f, 0.11f }, { -0.1f, 0.0f }, { -0.5f, -0.5f } };
    for (auto [raw, expected] : axisCases) {
        pad.Axes[0] = raw;
        Frame([] {});
        EXPECT_FLOAT_EQ(Input::GetControllerAxis(0, 0), expected) << raw;
    }

    pad.Hats[0] = 4;
    Frame([] {});
    EXPECT_EQ(Input::GetControllerHat(0, 0), 4);

    pad.Present = false;
    Frame([] {});
    EXPECT_FALSE(Input::IsControllerPresent(0));
    // The release was cleared earlier, so this true comes from the controller's absence.
    EXPECT_TRUE(Input::IsControllerButtonReleased(0, 1));
}

// The fixture sets up no window, so these queries must cope without one and return fixed defaults.
TEST_F(InputTest, RawQueriesAreNeutralWithoutANativeWindow)
{
    EXPECT_FALSE(Input::IsKeyDown(65));
    EXPECT_FALSE(Input::IsMouseButtonDown(0));
    EXPECT_EQ(Input::GetMousePosition(), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(Input::GetCursorMode(), CursorMode::Normal);
}
