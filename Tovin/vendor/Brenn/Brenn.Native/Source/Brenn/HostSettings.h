#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Brenn/MessageLevel.h"

namespace Brenn {

using MessageCallbackFn = std::function<void(std::string_view, MessageLevel)>;
using ExceptionCallbackFn = std::function<void(std::string_view)>;

// Both callbacks may be called from any thread that calls into managed code.
struct HostSettings {
    // Holds Brenn.Managed.dll and its runtimeconfig; a relative path is taken from the program's directory.
    std::string Directory;
    MessageCallbackFn MessageCallback; // empty: DefaultMessageCallback
    MessageLevel MessageFilter = MessageLevel::All; // for messages that managed code reports
    ExceptionCallbackFn ExceptionCallback; // empty: exceptions go to the message callback at Error
};

}
