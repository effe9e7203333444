/*
 * Checks three small building blocks without an application: the default layer, the ordering kept
 * by the layer stack, and the values stored by the splash screen.
 */
#include <gtest/gtest.h>

#include "Tovin/Core/Layer.h"
#include "Tovin/Application/LayerStack.h"
#include "Tovin/Application/SplashScreen.h"

using namespace Tovin;

TEST(LayerTest, DefaultNameAndEmptyHooks)
{
    Layer layer;
    EXPECT_EQ(layer.GetName(), "Layer");
    EXPECT_EQ(Layer("SplashScreen").GetName(), "SplashScreen");
    layer.OnAttach();
    layer.OnUpdate(0.016f);
    layer.OnImGuiRender();
    layer.OnDetach();
}

TEST(LayerTest, LayersGoBeforeOverlays)
{
    // Declared before the stack, which refers to them by pointer, so they are destroyed after it.
    Layer a("a"), b("b"), overlay("overlay");
    LayerStack stack;
    // The overlay is pushed first, to show that later layers still go in front of it.
    stack.PushOverlay(&overlay);
    stack.PushLayer(&a);
    stack.PushLayer(&b);
    ASSERT_EQ(stack.Size(), 3u);
    EXPECT_EQ(stack[0], &a);
    EXPECT_EQ(stack[1], &b);
    EXPECT_EQ(stack[2], &overlay);

    // Removing a layer keeps new layers before the overlays.
    Layer c("c");
    stack.Remove(&a);
    // c was never pushed. Removing it must change nothing, above all not the place where the next
    // layer is inserted.
    stack.Remove(&c);
    stack.PushLayer(&c);
    ASSERT_EQ(stack.Size(), 3u);
    EXPECT_EQ(stack[0], &b);
    EXPECT_EQ(stack[1], &c);
    EXPECT_EQ(stack[2], &overlay);
}

TEST(SplashScreenTest, ProgressClampsButKeepsNegativeValues)
{
    SplashScreen splash;
    EXPECT_EQ(splash.GetStatus(), "Starting...");
    EXPECT_EQ(splash.GetProgress(), -1.0f);
    // Only the upper end is clamped: 1.5 becomes 1, while -0.2 is stored as given, like the
    // initial -1.
    const std::pair<float, float> cases[] = { { 1.5f, 1.0f }, { 0.4f, 0.4f }, { -0.2f, -0.2f }, { 0.0f, 0.0f } };
    for (auto [given, stored] : cases) {
        splash.SetProgress(given);
        EXPECT_EQ(splash.GetProgress(), stored) << given;
    }
    splash.SetStatus("Loading");
    EXPECT_EQ(splash.GetStatus(), "Loading");
}
