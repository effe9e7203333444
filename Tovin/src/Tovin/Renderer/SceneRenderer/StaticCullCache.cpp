/*
 * Decides when the cull answers kept from earlier frames still hold, and computes those that do
 * not. BeginFrame compares the frame's volumes with copies of the last ones and raises the
 * generation on a difference, InputsOf turns a box and shadow flag into a small number, and Test
 * fills the next slot on a miss. BeginFrame has to come before the frame's static submissions, or
 * slots tested against other volumes could be taken.
 */
#include "Tovin/Renderer/SceneRenderer/StaticCullCache.h"

#include <cstddef>
#include <cstring>
#include <span>

#include "Tovin/Core/Assert.h"
#include "Tovin/Renderer/SceneRenderer/ShadowCascades.h"

namespace Tovin {

namespace {

template <typename T>
bool SameBytes(const T& a, const T& b)
{
    // Comparing bits can call equal values different, such as 0 and -0, which costs a new test but
    // never keeps a stale answer.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

template <typename T>
bool SameSpan(const std::vector<T>& kept, std::span<const T> now)
{
    // An empty span may have a null pointer, which memcmp must not be given.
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
    // Only the planes count: a candidate whose score or tile alone changed starts no generation.
    // The sizes were compared above, so the index is valid in both.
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

size_t StaticCullCache::InputHash::operator()(const InputBits& bits) const
{
    uint64_t hash = 1469598103934665603ull;
    // Xor before multiply makes the position of each word count; equal bits give equal hashes, as
    // operator== requires.
    for (uint32_t word : bits.Bits)
        hash = (hash ^ word) * 1099511628211ull;
    return size_t(hash);
}

uint32_t StaticCullCache::InputsOf(const BoxSphere& box, bool castsShadows, InstanceRows& rows)
{
    // The copy below reads Min and Max in one go into the first six words, so no gap may lie
    // between them.
    static_assert(offsetof(BoxSphere, Max) == offsetof(BoxSphere, Min) + sizeof(glm::vec3));
    InputBits bits;
    std::memcpy(bits.Bits, &box.Min, 2 * sizeof(glm::vec3));
    bits.Bits[6] = castsShadows ? 1 : 0;
    // The check against ~0u is needed because m_LastInputs starts zeroed and could equal a real
    // input before any number was given.
    if (m_LastNumber != ~0u && bits == m_LastInputs)
        return m_LastNumber;
    // An input already in a full table keeps its number; only a new one forces the restart.
    if (m_InputNumbers.size() >= m_MaxInputs && !m_InputNumbers.contains(bits)) {
        // The numbers start again: no slot kept under an old number may match a new one, in this buffer now
        // or in any other when a frame next fills it.
        m_InputNumbers.clear();
        m_Generation++;
        rows.ForgetKept(m_Generation);
    }
    // The size is read before the insertion, so new inputs get 0, 1, 2 and so on, while a known
    // one keeps its own.
    const auto [it, inserted] = m_InputNumbers.try_emplace(bits, uint32_t(m_InputNumbers.size()));
    TV_CORE_ASSERT(it->second != InstanceRows::NoInputs, "StaticCullCache: an input number that means none");
    m_LastInputs = bits;
    m_LastNumber = it->second;
    return m_LastNumber;
}

void StaticCullCache::BeginFrame(const CullVolumes& volumes, InstanceRows& rows)
{
    if (!SameVolumes(volumes)) {
        KeepVolumes(volumes);
        m_Generation++;
    }
    // Checked even when the volumes are unchanged, since this buffer may last have been filled
    // under an older generation than the previous frame's.
    if (rows.KeptGeneration() != m_Generation)
        rows.ForgetKept(m_Generation);
    m_Started = true;
}

const StaticCullCache::Answer& StaticCullCache::Test(InstanceRows& rows, const glm::mat4& world, const InstanceTransform& row,
                                                     const BoxSphere& box, bool castsShadows, uint32_t inputs,
                                                     const CullVolumes& volumes)
{
    Answer answer;
    const BoundingSphere sphere = WorldBoundingSphere(box, world);
    answer.Visible = !volumes.Camera || volumes.Camera->ContainsSphere(sphere.Centre, sphere.Radius);
    // Tested whether or not the camera sees the sphere: a caster outside the view can still throw
    // a shadow into it.
    answer.Masks = castsShadows ? SceneDrawLists::ShadowReach(sphere, volumes.Shadows) : ShadowMasks{};
    return rows.Place(row, inputs, answer);
}

} // namespace Tovin
