#pragma once

#include <cstdint>

#include "Tovin/Core/Ref.h"

namespace Tovin::SceneStandIns {

// They live in their own namespace so the real class can arrive beside them.
// Slot count only, until the material system provides the table of slot -> material handle.
class MaterialTable : public RefCounted {
public:
    explicit MaterialTable(uint32_t materialCount = 1) : m_MaterialCount(materialCount) {}

    uint32_t GetMaterialCount() const { return m_MaterialCount; }
    void SetMaterialCount(uint32_t count) { m_MaterialCount = count; }

private:
    uint32_t m_MaterialCount;
};

} // namespace Tovin::SceneStandIns
