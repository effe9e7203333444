#include "Tovin/Asset/MaterialTable.h"

#include <algorithm>

#include "Tovin/Core/Verify.h"

namespace Tovin {

MaterialTable::MaterialTable(const Ref<MaterialTable>& other) : m_MaterialCount(other->m_MaterialCount)
{
    for (const auto& [index, material] : other->m_Materials)
        SetMaterial(index, material);
}

void MaterialTable::SetMaterial(uint32_t index, AssetHandle material)
{
    m_Materials[index] = material;
    m_MaterialCount = std::max(m_MaterialCount, index + 1);
}

AssetHandle MaterialTable::GetMaterial(uint32_t index) const
{
    auto it = m_Materials.find(index);
    TV_CORE_VERIFY(it != m_Materials.end());
    return it->second;
}

} // namespace Tovin
