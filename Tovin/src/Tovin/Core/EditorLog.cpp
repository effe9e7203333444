#include "Tovin/Core/EditorLog.h"

namespace Tovin {

EditorLog::EditorLog()
{
    for (int32_t kind : { 0, 1 })
        m_Messages[kind].reserve(500);
}

EditorLog& EditorLog::Get()
{
    static EditorLog* s_Instance = new EditorLog(); // lives until process exit
    return *s_Instance;
}

void EditorLog::AddMessage(int32_t kind, const ConsoleLogEntry& message)
{
    EditorLog& log = Get();
    {
        std::lock_guard lock(log.m_MessageMutex);
        auto& messages = log.m_Messages[kind];
        if (messages.size() < MaxMessagesPerKind) {
            messages.push_back(message);
        } else {
            size_t& oldest = log.m_Oldest[kind];
            messages[oldest] = message;
            oldest = (oldest + 1) % MaxMessagesPerKind;
        }
    }
    std::lock_guard lock(log.m_ListenerMutex);
    for (auto& [id, listener] : log.m_Listeners)
        listener(message);
}

std::vector<ConsoleLogEntry> EditorLog::GetMessages(int32_t kind) const
{
    std::lock_guard lock(m_MessageMutex);
    auto it = m_Messages.find(kind);
    if (it == m_Messages.end())
        return {};
    auto oldestIt = m_Oldest.find(kind);
    size_t oldest = oldestIt == m_Oldest.end() ? 0 : oldestIt->second;
    std::vector<ConsoleLogEntry> result;
    result.reserve(it->second.size());
    result.insert(result.end(), it->second.begin() + oldest, it->second.end());
    result.insert(result.end(), it->second.begin(), it->second.begin() + oldest);
    return result;
}

void EditorLog::Clear()
{
    std::lock_guard lock(m_MessageMutex);
    for (auto& [kind, messages] : m_Messages)
        messages.clear();
    m_Oldest.clear();
}

uint64_t EditorLog::AddListener(Listener listener)
{
    std::lock_guard lock(m_ListenerMutex);
    uint64_t id = m_NextListenerID++;
    m_Listeners.emplace_back(id, std::move(listener));
    return id;
}

void EditorLog::RemoveListener(uint64_t id)
{
    std::lock_guard lock(m_ListenerMutex);
    std::erase_if(m_Listeners, [id](const auto& entry) { return entry.first == id; });
}

} // namespace Tovin
