#pragma once

#include "Tovin/Core/MainThread.h"
#include "Tovin/Core/Verify.h"

// Debug-only checks beside the fatal Verify: in builds without NDEBUG a failed assert logs and ends the
// process exactly as a Verify does; with NDEBUG the condition is not evaluated at all.
#ifdef NDEBUG
    #define TV_CORE_ASSERT(condition, ...) ((void)0)
#else
    #define TV_CORE_ASSERT(condition, ...) TV_CORE_VERIFY(condition __VA_OPT__(, ) __VA_ARGS__)
#endif

// For functions whose class comment reserves them to the main thread.
#define TV_ASSERT_MAIN_THREAD() TV_CORE_ASSERT(::Tovin::IsMainThread(), "Called off the main thread")
// For render-thread code (the RT_ functions): see IsRenderCommandThread.
#define TV_ASSERT_RENDER_THREAD() TV_CORE_ASSERT(::Tovin::IsRenderCommandThread(), "Called off the render thread")
