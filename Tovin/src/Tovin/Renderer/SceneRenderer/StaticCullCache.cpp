#include "Tovin/Renderer/SceneRenderer/StaticCullCache.h"

#include <cstring>
#include <span>

#include "Tovin/Core/Assert.h"
#include "Tovin/Renderer/SceneRenderer/ShadowCascades.h"

namespace Tovin {

namespace {

template <typename T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

template <typename T>
bool SameSpan(const std::vector<T>& kept, std::span<const T> now)
{
    return kept.size() == now.size() && (now.empty() || std::memcmp(kept.data(), now.data(), now.size() * sizeof(T)) == 0);
}

} // namespace

bool StaticCullCache::SameVolumes(const CullVolumes& volumes) const
{
    if (m_HasCamera != (volumes.Camera != nullptr) || (volumes.Camera && !SameBytes(m_Camera, *volumes.Camera)))
        return false;
    const ShadowCulling& shadows = volumes.Shadows;
    if (m_ShadowsEnabled != shadows.Enabled || !SameSpan(m_Cascades, shadows.Cascades) ||
        !SameSpan(m_PackedCascades, shadows.PackedCascades) || m_Spots.size() != shadows.Spots.size())
        return false;
    for (size_t s = 0; s < m_Spots.size(); s++)
        if (!SameBytes(m_Spots[s], shadows.Spots[s].Planes))
            return false;
    return true;
}

void StaticCullCache::KeepVolumes(const CullVolumes& volumes)
{
    m_HasCamera = volumes.Camera != nullptr;
    m_Camera = volumes.Camera ? *volumes.Camera : PackedPlanes();
    const ShadowCulling& shadows = volumes.Shadows;
    m_ShadowsEnabled = shadows.Enabled;
    m_Cascades.assign(shadows.Cascades.begin(), shadows.Cascades.end());
    m_PackedCascades.assign(shadows.PackedCascades.begin(), shadows.PackedCascades.end());
    m_Spots.clear();
    for (const SpotShadowCandidate& spot : shadows.Spots)
        m_Spots.push_back(spot.Planes);
}

void StaticCullCache::BeginFrame(const CullVolumes& volumes)
{
    if (!SameVolumes(volumes)) {
        KeepVolumes(volumes);
        m_Valid = 0;
    }
    m_Next = 0;
    m_Started = true;
}

const StaticCullCache::Answer& StaticCullCache::Test(const glm::mat4& world, const InstanceTransform& rows, const BoxSphere& box,
                                                     bool castsShadows, const CullVolumes& volumes)
{
    // Kept only right after the kept places (Kept and Test take places in order from 0), so [0, m_Valid)
    // stays whole.
    const uint32_t place = m_Next++;
    TV_CORE_ASSERT(place <= m_Valid, "StaticCullCache: a place past the kept ones");
    if (place == m_Valid) {
        if (m_Answers.size() <= place) {
            m_Worlds.resize(place + 1);
            m_Inputs.resize(place + 1);
            m_Answers.resize(place + 1);
        }
        m_Valid++;
    }
    Answer& answer = m_Answers[place];
    const BoundingSphere sphere = WorldBoundingSphere(box, world);
    answer.Visible = !volumes.Camera || volumes.Camera->ContainsSphere(sphere.Centre, sphere.Radius);
    answer.Masks = castsShadows ? SceneDrawLists::ShadowReach(sphere, volumes.Shadows) : ShadowMasks{};
    m_Worlds[place] = rows;
    m_Inputs[place] = Inputs::Of(box, castsShadows);
    return answer;
}

} // namespace Tovin
