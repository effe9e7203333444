#include "Tovin/Core/RepeatLimiter.h"

namespace Tovin {

RepeatLimiter::RepeatLimiter(Clock clock, std::chrono::steady_clock::duration interval)
    : m_Clock(std::move(clock)), m_Interval(interval)
{
}

RepeatLimiter::Verdict RepeatLimiter::Occur(std::string_view key)
{
    const std::chrono::steady_clock::time_point now = m_Clock();
    std::lock_guard lock(m_Mutex);
    auto it = m_Entries.find(key);
    if (it == m_Entries.end()) {
        m_Entries.emplace(std::string(key), Entry{now, 0});
        return {true, 0};
    }
    Entry& entry = it->second;
    entry.Pending++;
    if (now - entry.LastLine < m_Interval)
        return {};
    const uint64_t repeats = entry.Pending;
    entry.Pending = 0;
    entry.LastLine = now;
    return {false, repeats};
}

std::vector<std::pair<std::string, uint64_t>> RepeatLimiter::TakePending()
{
    std::lock_guard lock(m_Mutex);
    std::vector<std::pair<std::string, uint64_t>> pending;
    for (auto& [key, entry] : m_Entries) {
        if (entry.Pending == 0)
            continue;
        pending.emplace_back(key, entry.Pending);
        entry.Pending = 0;
    }
    return pending;
}

void RepeatLimiter::Clear()
{
    std::lock_guard lock(m_Mutex);
    m_Entries.clear();
}

} // namespace Tovin
