#pragma once

// A broken invariant of the host library: the expression and its place go to standard error, then the
// process stops at once through a debug trap (no log, no message box).
#define BRENN_VERIFY(expression)                                                                         \
    do {                                                                                                 \
        if (!(expression)) [[unlikely]]                                                                  \
            ::Brenn::AssertFailed(#expression, __FILE__, __LINE__);                                      \
    } while (false)

namespace Brenn {

[[noreturn]] void AssertFailed(const char* expression, const char* file, int line);

}
