/*
 * Turns a distance into a gain by clamping it and applying the chosen curve.
 */
#include "Tovin/Audio/Spatial/Attenuation.h"

#include <algorithm>
#include <cmath>

namespace JPL {

float AttenuationBaseModel::Evaluate(float distance) const
{
    if (m_Model == EModel::None || !(m_MinDistance < m_MaxDistance))
        return 1.0f;
    // With minimum 1, maximum 10 and rolloff 1, distance 4 gives 0.25 inverse, 0.667 linear and
    // 0.25 exponential; distance 50 is computed as 10.
    const float d = std::clamp(distance, m_MinDistance, m_MaxDistance);
    switch (m_Model) {
    case EModel::Inverse:
        return m_MinDistance / (m_MinDistance + m_Rolloff * (d - m_MinDistance));
    case EModel::Linear:
        return 1.0f - m_Rolloff * (d - m_MinDistance) / (m_MaxDistance - m_MinDistance);
    case EModel::Exponential:
        return std::pow(d / m_MinDistance, -m_Rolloff);
    default:
        return 1.0f;
    }
}

} // namespace JPL
