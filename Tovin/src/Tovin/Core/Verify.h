#pragma once

#include "Tovin/Core/Log.h"

// A failed Verify is a broken invariant: the text names this source file and line, is logged and
// the process ends through FatalError (exit code 1). Active in every build.
#define TV_VERIFY_IMPL_(type, condition, ...)                                                            \
    do {                                                                                                 \
        if (!(condition)) [[unlikely]] {                                                                 \
            ::Tovin::Log::PrintVerifyMessage(::Tovin::Log::Type::type,                                   \
                                             ::Tovin::Log::MakeVerifyPrefix(__FILE__, __LINE__)          \
                                                 __VA_OPT__(, ) __VA_ARGS__);                            \
            ::Tovin::FatalError();                                                                       \
        }                                                                                                \
    } while (false)

#define TV_CORE_VERIFY(condition, ...) TV_VERIFY_IMPL_(Core, condition __VA_OPT__(, ) __VA_ARGS__)
#define TV_VERIFY(condition, ...) TV_VERIFY_IMPL_(Client, condition __VA_OPT__(, ) __VA_ARGS__)
