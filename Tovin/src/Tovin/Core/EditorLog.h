#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Tovin/Core/Ref.h"

namespace Tovin {

struct ConsoleLogEntry {
    enum Category : uint16_t { None = 0, Info = 1, Warning = 2, Error = 4 };

    std::string ShortMessage;
    std::string LongMessage;
    uint16_t Flags = None;
    int64_t Time = 0; // seconds since the Unix epoch
};

// Store of console messages per kind (0 engine side, 1 client side), created on first use and kept
// for the whole process. Only the newest MaxMessagesPerKind of each kind are kept.
class EditorLog : public RefCounted {
public:
    static constexpr size_t MaxMessagesPerKind = 10000;

    using Listener = std::function<void(const ConsoleLogEntry&)>;

    static void AddMessage(int32_t kind, const ConsoleLogEntry& message);
    static EditorLog& Get();

    // Copy of the stored messages of one kind, oldest first.
    std::vector<ConsoleLogEntry> GetMessages(int32_t kind) const;
    void Clear();

    uint64_t AddListener(Listener listener);
    void RemoveListener(uint64_t id);

private:
    EditorLog();

    mutable std::mutex m_MessageMutex;
    std::map<int32_t, std::vector<ConsoleLogEntry>> m_Messages; // ring per kind
    std::map<int32_t, size_t> m_Oldest;                          // index of the oldest entry of a full ring
    std::mutex m_ListenerMutex;
    std::vector<std::pair<uint64_t, Listener>> m_Listeners;
    uint64_t m_NextListenerID = 1;
};

} // namespace Tovin
