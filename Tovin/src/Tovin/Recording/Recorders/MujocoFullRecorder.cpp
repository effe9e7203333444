/*
 * Turns the generated name of an undriven joint back into the name of the entity it was made from,
 * and keeps the joint's own name where the prefix, the number or the lookup does not fit.
 */
#include "Tovin/Recording/Recorders/MujocoFullRecorder.h"

#include <cerrno>
#include <cstdlib>

#include "Tovin/Scene/Scene.h"

namespace Tovin::Data {

std::string MujocoFullRecorder::UndrivenJointLabel(const std::string& jointName) const
{
    static constexpr std::string_view Prefix = "mirel_joint_";
    if (jointName.size() < Prefix.size() || !jointName.starts_with(Prefix) || !m_OwnerScene)
        return jointName;
    const char* digits = jointName.c_str() + Prefix.size();
    char* end = nullptr;
    errno = 0;
    const unsigned long long id = std::strtoull(digits, &end, 10);
    // strtoull returns 0 when there are no digits and the largest value on overflow, so neither
    // case can be told from the result alone.
    if (end == digits || errno == ERANGE)
        return jointName;
    const Entity entity = m_OwnerScene->TryGetEntityWithUUID(UUID(uint64_t(id)));
    return entity.IsValid() ? entity.Name() : jointName;
}

} // namespace Tovin::Data
