#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Tovin {

// Keeps a report that recurs (every frame, say) from flooding the log: per key, the first occurrence is
// reported in full, the later ones only as a count, at most one count line per interval. Any thread.
class RepeatLimiter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // What the caller writes for one occurrence.
    struct Verdict {
        bool First = false;   // the key's first occurrence: report it in full
        uint64_t Repeats = 0; // not 0: report "repeated {Repeats} times", the occurrences since the key's last line
    };

    explicit RepeatLimiter(Clock clock = &std::chrono::steady_clock::now,
                           std::chrono::steady_clock::duration interval = std::chrono::seconds(1));

    Verdict Occur(std::string_view key);

    // The repeats not yet reported, by key, in no set order; their counts start again from 0. For a last
    // line when the reports end (a run stops).
    std::vector<std::pair<std::string, uint64_t>> TakePending();

    // Forgets every key: the next occurrence of each is a first one again.
    void Clear();

private:
    struct Entry {
        std::chrono::steady_clock::time_point LastLine;
        uint64_t Pending = 0;
    };

    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    Clock m_Clock;
    std::chrono::steady_clock::duration m_Interval;
    std::mutex m_Mutex;
    std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>> m_Entries;
};

} // namespace Tovin
