/*
 * Stamps each change of the slot map with the next number of one process-wide counter, so versions
 * compare across tables.
 */
#include "Tovin/Asset/MaterialTable.h"

#include <algorithm>
#include <atomic>

#include "Tovin/Core/Verify.h"

namespace Tovin {

uint64_t MaterialTable::NextVersion()
{
    static std::atomic<uint64_t> s_Versions = 1;
    return s_Versions.fetch_add(1, std::memory_order_relaxed);
}

// The count is copied first because slots without an entry have to count too, and SetMaterial only
// raises it.
MaterialTable::MaterialTable(const Ref<MaterialTable>& other) : m_MaterialCount(other->m_MaterialCount), m_Version(NextVersion())
{
    for (const auto& [index, material] : other->m_Materials)
        SetMaterial(index, material);
}

void MaterialTable::SetMaterial(uint32_t index, AssetHandle material)
{
    m_Materials[index] = material;
    m_Version = NextVersion();
    // Setting index 4 on a count of 2 gives 5, while index 0 leaves the 2.
    m_MaterialCount = std::max(m_MaterialCount, index + 1);
}

AssetHandle MaterialTable::GetMaterial(uint32_t index) const
{
    auto it = m_Materials.find(index);
    TV_CORE_VERIFY(it != m_Materials.end());
    return it->second;
}

} // namespace Tovin
