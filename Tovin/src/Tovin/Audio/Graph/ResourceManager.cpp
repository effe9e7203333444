/*
 * Keeps immutable byte blocks by name and shares their ownership, so a reader's bytes stay valid
 * after the name is replaced or unregistered.
 */
#include "Tovin/Audio/Graph/ResourceManager.h"

namespace Tovin::Audio::Graph {

void ResourceManager::RegisterEncodedData(const std::string& name, const void* data, size_t size)
{
    const auto* begin = static_cast<const uint8_t*>(data);
    // Copied before the lock is taken, so a large file does not hold up Find.
    auto bytes = std::make_shared<const std::vector<uint8_t>>(begin, begin + size);
    std::lock_guard lock(m_Mutex);
    m_Data[name] = std::move(bytes);
}

void ResourceManager::UnregisterData(const std::string& name)
{
    std::lock_guard lock(m_Mutex);
    m_Data.erase(name);
}

ResourceManager::Bytes ResourceManager::Find(const std::string& name) const
{
    std::lock_guard lock(m_Mutex);
    auto it = m_Data.find(name);
    return it == m_Data.end() ? nullptr : it->second;
}

} // namespace Tovin::Audio::Graph
