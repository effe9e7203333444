#pragma once

#include "Tovin/Core/Log.h"

// A broken invariant of the audio nodes: "Ensure Failed: {message}" on the core logger, then the
// fatal-error exit.
#define TV_AUDIO_ENSURE(condition, message)                                                              \
    do {                                                                                                 \
        if (!(condition)) [[unlikely]] {                                                                 \
            ::Tovin::Log::PrintVerifyMessage(::Tovin::Log::Type::Core, "Ensure Failed", "{}", message);  \
            ::Tovin::FatalError();                                                                       \
        }                                                                                                \
    } while (false)
