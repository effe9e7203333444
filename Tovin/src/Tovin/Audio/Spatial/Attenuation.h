#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace JPL {

// A gain by distance from the listener.
class AttenuationFunction {
public:
    virtual ~AttenuationFunction() = default;
    virtual float Evaluate(float distance) const = 0;
};

// The clamped inverse, linear and exponential distance models (distance clamped to [min, max]). No model,
// or a minimum not below the maximum, gives 1.
class AttenuationBaseModel final : public AttenuationFunction {
public:
    enum class EModel : uint8_t { None = 0, Inverse = 1, Linear = 2, Exponential = 3 };

    AttenuationBaseModel(EModel model, float minDistance, float maxDistance, float rolloff)
        : m_Model(model), m_MinDistance(minDistance), m_MaxDistance(maxDistance), m_Rolloff(rolloff)
    {
    }

    float Evaluate(float distance) const override { return EvaluateModel(distance); }
    // The same, for a caller that knows the type: no virtual call.
    float EvaluateModel(float distance) const
    {
        if (m_Model == EModel::None || !(m_MinDistance < m_MaxDistance))
            return 1.0f;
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
    EModel GetModel() const { return m_Model; }

private:
    EModel m_Model;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Rolloff;
};

} // namespace JPL
