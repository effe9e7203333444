/*
 * Decides, for each key, whether an occurrence is written in full, held back or reported as a
 * count. Most calls end in the header's fast path; OccurLocked takes over for a new key or an
 * interval that has run out. The mutex guards the key map and the choice of a line, while the
 * counters are atomics that other threads may raise at the same time.
 */
#include "Tovin/Core/RepeatLimiter.h"

namespace Tovin {

RepeatLimiter::RepeatLimiter(Clock clock, std::chrono::steady_clock::duration interval)
    : m_Clock(std::move(clock)), m_Interval(interval)
{
    using Function = std::chrono::steady_clock::time_point (*)();
    // target gives a pointer only when the std::function holds a plain function of exactly this
    // type. With a lambda m_ClockFunction stays null and Now goes through m_Clock.
    if (const Function* function = m_Clock.target<Function>())
        m_ClockFunction = *function;
}

RepeatLimiter::Key& RepeatLimiter::Intern(std::string_view key)
{
    std::lock_guard lock(m_Mutex);
    auto it = m_Keys.find(key);
    if (it == m_Keys.end())
        it = m_Keys.emplace(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple(std::string(key)))
                 .first;
    return it->second;
}

RepeatLimiter::Verdict RepeatLimiter::OccurLocked(Key& key, int64_t now)
{
    const int64_t interval = m_Interval.count();
    std::lock_guard lock(m_Mutex);
    if (!key.m_Seen.load(std::memory_order_relaxed)) {
        key.m_LastLine.store(now, std::memory_order_relaxed);
        // The first occurrence's thread owns the count from now on; counts of a previous owner (before a
        // Clear) are let go, as the shared count is.
        key.m_Owner.store(&s_ThreadToken, std::memory_order_relaxed);
        key.m_Pending.store(0, std::memory_order_relaxed);
        key.m_OwnerTaken = key.m_OwnerCount.load(std::memory_order_relaxed);
        // Stored last with release: a thread that reads true with acquire also sees the m_LastLine
        // set above.
        key.m_Seen.store(true, std::memory_order_release);
        return {true, 0};
    }
    if (now - key.m_LastLine.load(std::memory_order_relaxed) < interval) {
        HoldBack(key);
        return {};
    }
    key.m_LastLine.store(now, std::memory_order_relaxed);
    // The 1 is this occurrence, which was not held back: after 4 held back the line says 5.
    return {false, TakeRepeats(key) + 1};
}

std::vector<std::pair<std::string, uint64_t>> RepeatLimiter::TakePending()
{
    std::lock_guard lock(m_Mutex);
    std::vector<std::pair<std::string, uint64_t>> pending;
    for (auto& [text, key] : m_Keys)
        if (const uint64_t count = TakeRepeats(key); count != 0)
            pending.emplace_back(text, count);
    return pending;
}

void RepeatLimiter::Clear()
{
    std::lock_guard lock(m_Mutex);
    for (auto& [text, key] : m_Keys) {
        key.m_Seen.store(false, std::memory_order_relaxed);
        TakeRepeats(key);
    }
}

} // namespace Tovin
