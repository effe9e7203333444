/*
 * Keeps Type records in a StableVector and indexes them in two maps that hold only pointers into
 * it, which works because an appended record keeps its address.
 */
#include "Brenn/TypeCache.h"

#include <string>

namespace Brenn {

TypeCache& TypeCache::Get()
{
    static TypeCache s_Cache;
    return s_Cache;
}

Type* TypeCache::CreateType(Type&& type)
{
    Type* stored = m_Types.Insert(std::move(type)).second;
    // The name is copied into the map's key and its block then freed here, as GetFullName leaves
    // that to the caller.
    String fullName = stored->GetFullName();
    m_NameCache[std::string(fullName)] = stored;
    fullName.Free();
    m_IdCache[stored->GetId()] = stored;
    return stored;
}

Type* TypeCache::GetTypeByID(int32_t id) const
{
    const auto found = m_IdCache.find(id);
    return found == m_IdCache.end() ? nullptr : found->second;
}

Type* TypeCache::GetTypeByName(std::string_view name) const
{
    const auto found = m_NameCache.find(std::string(name));
    return found == m_NameCache.end() ? nullptr : found->second;
}

void TypeCache::Clear()
{
    m_Types.Clear();
    m_NameCache.clear();
    m_IdCache.clear();
}

}
