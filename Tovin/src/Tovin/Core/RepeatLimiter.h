#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Tovin/Core/TickClock.h"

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

    // One key's state, for a caller that reports the same key often: found once by Intern and kept for the
    // limiter's life (Clear resets it, never removes it).
    class Key {
    public:
        explicit Key(std::string text) : m_Text(std::move(text)) {}
        Key(const Key&) = delete;
        Key& operator=(const Key&) = delete;

        const std::string& Text() const { return m_Text; }

    private:
        friend class RepeatLimiter;

        std::string m_Text;
        std::atomic<bool> m_Seen{false};
        std::atomic<int64_t> m_LastLine{0}; // clock ticks
        std::atomic<uint64_t> m_Pending{0}; // held back on other threads than the owner
        // The thread of the key's first occurrence counts its own held-back occurrences here without a
        // locked instruction: only it writes the count, which never goes down; what the lines and
        // TakePending have taken of it is m_OwnerTaken (written under the limiter's lock).
        std::atomic<const void*> m_Owner{nullptr};
        std::atomic<uint64_t> m_OwnerCount{0};
        uint64_t m_OwnerTaken = 0;
    };

    explicit RepeatLimiter(Clock clock = &std::chrono::steady_clock::now,
                           std::chrono::steady_clock::duration interval = std::chrono::seconds(1));

    Verdict Occur(std::string_view key) { return Occur(Intern(key)); }
    // An occurrence held back within the interval takes no lock.
    Verdict Occur(Key& key)
    {
        const int64_t now = Now();
        // Held back: only the count grows. A line is decided under the lock, where a second thread that saw
        // the interval end at the same time finds the line already written.
        if (HeldBack(key, now)) [[likely]]
            return {};
        return OccurLocked(key, now);
    }
    // Occur's first step alone, for a caller that keeps the rest out of line: true when the occurrence
    // was held back (counted, nothing to write); false when Occur must decide, and nothing changed.
    bool TryHoldBack(Key& key) { return HeldBack(key, Now()); }
    // The state of that key, made on first use.
    Key& Intern(std::string_view key);

    // For a caller that keeps a key beside a look-up of its own and holds back without asking the limiter:
    // the TickClock value (in ticks) below which the key's occurrences are held back, as the key's last line
    // left it. A line written since on another thread only moves the true bound later, so counting an
    // occurrence (CountHeldBack) while TickClock reads less does what Occur would. The least value, which
    // holds nothing back, for a key without a line and for a limiter on another clock. Clear undoes the
    // bounds taken before it.
    int64_t HeldBackUntil(const Key& key) const
    {
        if (m_ClockFunction != &TickClock::Now || !key.m_Seen.load(std::memory_order_acquire))
            return INT64_MIN;
        return key.m_LastLine.load(std::memory_order_relaxed) + m_Interval.count();
    }
    static void CountHeldBack(Key& key) { HoldBack(key); }

    // The repeats not yet reported, by key, in no set order; their counts start again from 0. For a last
    // line when the reports end (a run stops).
    std::vector<std::pair<std::string, uint64_t>> TakePending();

    // Forgets every key: the next occurrence of each is a first one again.
    void Clear();

private:
    int64_t Now() const
    {
        if (m_ClockFunction == &TickClock::Now) [[likely]]
            return TickClock::Now().time_since_epoch().count(); // a load, without the call
        return (m_ClockFunction ? m_ClockFunction() : m_Clock()).time_since_epoch().count();
    }
    Verdict OccurLocked(Key& key, int64_t now);
    bool HeldBack(Key& key, int64_t now) const
    {
        if (!key.m_Seen.load(std::memory_order_acquire) ||
            now - key.m_LastLine.load(std::memory_order_relaxed) >= m_Interval.count()) [[unlikely]]
            return false;
        HoldBack(key);
        return true;
    }
    static void HoldBack(Key& key)
    {
        if (key.m_Owner.load(std::memory_order_relaxed) == &s_ThreadToken) [[likely]]
            key.m_OwnerCount.store(key.m_OwnerCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        else
            key.m_Pending.fetch_add(1, std::memory_order_relaxed);
    }
    // The repeats held back since the key's last line, taken: the count starts again from 0. Under the lock.
    static uint64_t TakeRepeats(Key& key)
    {
        const uint64_t owned = key.m_OwnerCount.load(std::memory_order_relaxed);
        const uint64_t repeats = key.m_Pending.exchange(0, std::memory_order_relaxed) + (owned - key.m_OwnerTaken);
        key.m_OwnerTaken = owned;
        return repeats;
    }

    // Its address names the calling thread, cheaper to read than its id.
    static inline constinit thread_local char s_ThreadToken = 0;

    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    Clock m_Clock;
    // The clock's function when it is a plain one (the default is): called without the std::function.
    std::chrono::steady_clock::time_point (*m_ClockFunction)() = nullptr;
    std::chrono::steady_clock::duration m_Interval;
    std::mutex m_Mutex;
    // Nodes never move, so a Key stays where Intern found it.
    std::unordered_map<std::string, Key, KeyHash, std::equal_to<>> m_Keys;
};

} // namespace Tovin
