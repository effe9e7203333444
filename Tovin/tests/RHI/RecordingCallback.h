/*
 * Collects messages under a mutex, so they can arrive on one thread while a test takes the list on
 * another.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Tovin/RHI/MessageCallback.h"

namespace Tovin::Testing {

// Keeps every RHI message for the test to look at.
class RecordingCallback final : public rhi::IMessageCallback {
public:
    void message(rhi::MessageSeverity severity, const char* text) override
    {
        std::lock_guard lock(m_Mutex);
        m_Messages.push_back({severity, text});
    }

    struct Entry {
        rhi::MessageSeverity severity;
        // A copy, so the entry outlives the caller's buffer.
        std::string text;
    };

    // Empties the list, so messages come back once.
    std::vector<Entry> Take()
    {
        std::lock_guard lock(m_Mutex);
        return std::move(m_Messages);
    }

private:
    std::mutex m_Mutex;
    std::vector<Entry> m_Messages;
};

} // namespace Tovin::Testing
