#pragma once

#include "Tovin/Core/MainThread.h"
#include "Tovin/Core/Verify.h"

// Checks beside the fatal Verify, compiled in by the TV_ASSERTS switch (CMake option TV_ASSERTS: Debug builds
// and every test build): a failed assert then logs and ends the process exactly as a Verify does; without
// it the condition is not evaluated at all.
#ifdef TV_ASSERTS
    #define TV_CORE_ASSERT(condition, ...) TV_CORE_VERIFY(condition __VA_OPT__(, ) __VA_ARGS__)
#else
    #define TV_CORE_ASSERT(condition, ...) ((void)0)
#endif

// For functions whose class comment reserves them to the main thread.
#define TV_ASSERT_MAIN_THREAD() TV_CORE_ASSERT(::Tovin::IsMainThread(), "Called off the main thread")
// For render-thread code (the RT_ functions): see IsRenderCommandThread.
#define TV_ASSERT_RENDER_THREAD() TV_CORE_ASSERT(::Tovin::IsRenderCommandThread(), "Called off the render thread")
