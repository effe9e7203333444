#pragma once

#include <cstdint>

namespace rhi {

enum class MessageSeverity : uint8_t { Info, Warning, Error, Fatal };

// Receives the RHI's messages (refused calls name the call and the object's debug name). Called on
// the thread that made the call.
class IMessageCallback {
public:
    virtual ~IMessageCallback() = default;
    virtual void message(MessageSeverity severity, const char* text) = 0;
};

} // namespace rhi
