#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Tovin {

enum class MessageType : int32_t { Info = 0, Warning = 1, Error = 2, Success = 3 };

// One on-screen notification a script posted.
struct QueuedMessage {
    MessageType Type = MessageType::Info;
    std::string Text;
    float Duration = 0.0f; // seconds
    float TimeLeft = 0.0f; // set to Duration whenever the message is posted or refreshed
    float Elapsed = 0.0f;
    bool Visible = true;
    std::function<void()> First;
    std::function<void()> Second;
};

// The process-wide list of posted messages, in posting order, for a user interface to show. Posting the same
// type and text again refreshes that message; an Error and a Success never stand side by side. The list
// keeps at most MaxMessages: the oldest goes when a new one would exceed it. Any thread.
class MessageQueue {
public:
    static constexpr size_t MaxMessages = 256;

    static void Post(MessageType type, std::string text, float duration, std::function<void()> first,
                     std::function<void()> second);
    // fn(list) under the list's mutex; a reader may remove what it has shown.
    static void Access(const std::function<void(std::vector<QueuedMessage>&)>& fn);
};

} // namespace Tovin
