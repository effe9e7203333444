/*
 * Caps the tile cells a scene may hold: opening a budget deducts the cells already present, and
 * Take draws on the innermost open budget, or grants any count when none is open.
 */
#include "Tovin/Scene/Serialization/ComponentKeys.h"

#include <algorithm>

namespace Tovin::ComponentKeys {

namespace {
TileCellBudget* s_OpenBudget = nullptr;
}

TileCellBudget::TileCellBudget(Scene& scene) : m_Previous(s_OpenBudget), m_Left(MaxTiles)
{
    scene.GetAllEntitiesWith<TileRendererComponent>().Each([&](EntityHandle handle) {
        const uint64_t held = Entity(handle, &scene).GetComponent<TileRendererComponent>().MaterialIDs.size();
        // Clamped because the unsigned remainder would otherwise wrap below zero.
        m_Left -= std::min(m_Left, held);
    });
    s_OpenBudget = this;
}

TileCellBudget::~TileCellBudget() { s_OpenBudget = m_Previous; }

bool TileCellBudget::Take(uint64_t cells)
{
    if (!s_OpenBudget)
        return true;
    if (cells > s_OpenBudget->m_Left)
        return false;
    s_OpenBudget->m_Left -= cells;
    return true;
}

} // namespace Tovin::ComponentKeys
