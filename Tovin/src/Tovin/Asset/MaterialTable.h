#pragma once

#include <cstdint>
#include <map>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Ref.h"

namespace Tovin {

// Maps a mesh's material slots to material assets. Slots below MaterialCount may lack an entry.
class MaterialTable : public RefCounted {
public:
    explicit MaterialTable(uint32_t materialCount = 1) : m_MaterialCount(materialCount), m_Version(NextVersion()) {}
    // Same count and entries as the other table.
    explicit MaterialTable(const Ref<MaterialTable>& other);
    ~MaterialTable() override = default;

    // Inserts or replaces the entry; the count grows to cover the index.
    void SetMaterial(uint32_t index, AssetHandle material);
    bool HasMaterial(uint32_t index) const { return m_Materials.contains(index); }
    // The index must have an entry (fatal otherwise).
    AssetHandle GetMaterial(uint32_t index) const;

    const std::map<uint32_t, AssetHandle>& GetMaterials() const { return m_Materials; }
    // Names the entries: a table gets a version no other table had when it is made and whenever an entry
    // changes, so that whoever keeps what the entries resolve to can tell it is still right.
    uint64_t GetVersion() const { return m_Version; }
    uint32_t GetMaterialCount() const { return m_MaterialCount; }
    void SetMaterialCount(uint32_t count) { m_MaterialCount = count; }

private:
    static uint64_t NextVersion();

    std::map<uint32_t, AssetHandle> m_Materials;
    uint32_t m_MaterialCount;
    uint64_t m_Version;
};

} // namespace Tovin
