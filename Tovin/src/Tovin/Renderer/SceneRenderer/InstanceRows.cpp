/*
 * Supplies the two slower steps behind the instance buffer: forgetting what its slots kept, and
 * growing its four parallel arrays to one new length.
 */
#include "Tovin/Renderer/SceneRenderer/InstanceRows.h"

namespace Tovin {

void InstanceRows::ForgetKept(uint64_t generation)
{
    std::fill(m_Inputs.begin(), m_Inputs.begin() + ptrdiff_t(m_Size), NoInputs);
    // Slots at or past m_Kept are refused by TakeKept unread, so only those below m_Size needed
    // marking.
    m_Kept = m_Size;
    m_Generation = generation;
}

void InstanceRows::Grow()
{
    const size_t room = std::max<size_t>(64, m_Rows.size() * 2);
    m_Rows.resize(room);
    m_Inputs.resize(room, NoInputs);
    m_Answers.resize(room);
    m_Codes.resize(room);
}

} // namespace Tovin
