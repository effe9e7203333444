/*
 * Keeps one mutex-guarded vector of notifications for the whole process. Post drops contradicting
 * messages, then refreshes a match or appends, and Access lends the vector to a caller under the
 * same lock.
 */
#include "Tovin/Script/MessageQueue.h"

#include <algorithm>

namespace Tovin {

namespace {

std::mutex s_Mutex;
std::vector<QueuedMessage> s_Messages;

} // namespace

void MessageQueue::Post(MessageType type, std::string text, float duration, std::function<void()> first,
                        std::function<void()> second)
{
    std::lock_guard lock(s_Mutex);
    if (type == MessageType::Error || type == MessageType::Success) {
        const MessageType opposite = type == MessageType::Error ? MessageType::Success : MessageType::Error;
        std::erase_if(s_Messages, [opposite](const QueuedMessage& message) { return message.Type == opposite; });
    }
    for (QueuedMessage& message : s_Messages) {
        if (message.Type == type && message.Text == text) {
            // The message keeps its place in the list, its Elapsed and its Visible; only the times
            // and callbacks are renewed.
            message.Duration = duration;
            message.TimeLeft = duration;
            message.First = std::move(first);
            message.Second = std::move(second);
            return;
        }
    }
    // Nothing in the player removes messages: the list is capped so that a script cannot grow it forever.
    if (s_Messages.size() >= MaxMessages)
        s_Messages.erase(s_Messages.begin());
    // The second duration fills TimeLeft, so a new message starts with its full time.
    s_Messages.push_back({type, std::move(text), duration, duration, 0.0f, true, std::move(first), std::move(second)});
}

void MessageQueue::Access(const std::function<void(std::vector<QueuedMessage>&)>& fn)
{
    // The mutex is not recursive, so fn must not call Post or Access.
    std::lock_guard lock(s_Mutex);
    fn(s_Messages);
}

} // namespace Tovin
