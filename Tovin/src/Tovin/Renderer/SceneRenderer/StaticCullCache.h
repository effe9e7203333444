#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Renderer/SceneRenderer/DrawLists.h"
#include "Tovin/Renderer/SceneRenderer/Frustum.h"
#include "Tovin/Renderer/SceneRenderer/SpotShadows.h"

namespace Tovin {

// The volumes a frame culls its submissions against, as the submissions test them.
struct CullVolumes {
    const PackedPlanes* Camera = nullptr; // null: no camera culling
    ShadowCulling Shadows;
};

// The culling of the last frame's static submissions, by their place in the frame's order. A static mesh
// stays where it is from frame to frame, and so, while the camera and the lights keep still, do its
// volumes: a submission whose world matrix, box and shadow flag are the ones its place had last frame, in a
// frame whose volumes are the last one's, takes that frame's answers (camera visibility and shadow lists)
// instead of testing its sphere again. Answers are a function of those inputs alone, so a frame files what
// it would have filed. Main thread.
class StaticCullCache {
public:
    using Answer = CullAnswer;

    // Before the frame's first static submission: forgets every answer when the volumes differ from the last
    // frame's, and starts the frame's order again.
    void BeginFrame(const CullVolumes& volumes);
    bool FrameStarted() const { return m_Started; }
    // The end of a frame's submissions: the next one begins again.
    void EndFrame() { m_Started = false; }

    // The next submission's answer: the kept one when its inputs are the last frame's, else tested and kept.
    // Valid until the next call.
    const Answer& Cull(const glm::mat4& world, const BoxSphere& box, bool castsShadows, const CullVolumes& volumes)
    {
        const InstanceTransform rows = InstanceTransform::FromMatrix(world);
        if (const Answer* kept = Kept(rows, box, castsShadows))
            return *kept;
        return Test(world, rows, box, castsShadows, volumes);
    }
    // A submission's box and shadow flag as a number, the same one for the same bits from frame to frame
    // (until the numbers run out, when every kept answer is forgotten at the next frame). A run of one
    // submesh's submissions takes it once.
    uint32_t InputsOf(const BoxSphere& box, bool castsShadows);

    // The next submission's kept answer when its inputs are bit for bit the last frame's (taking its place),
    // else null (taking none: Test takes it). A world matrix enters as its first three rows, all the sphere
    // test reads of it, the box and shadow flag as InputsOf gives them; the volumes are only needed when this
    // misses.
    const Answer* Kept(const InstanceTransform& rows, uint32_t inputs)
    {
        if (m_Next >= m_Valid || m_Inputs[m_Next] != inputs)
            return nullptr;
        // The rows of the places a few submissions on are fetched while this one is compared: a frame's
        // submissions read the kept rows in order, faster than the memory brings them unasked.
        __builtin_prefetch(m_Worlds.data() + m_Next + PrefetchPlaces);
        if (!m_Worlds[m_Next].SameBits(rows))
            return nullptr;
        return &m_Answers[m_Next++];
    }
    const Answer* Kept(const InstanceTransform& rows, const BoxSphere& box, bool castsShadows)
    {
        return Kept(rows, InputsOf(box, castsShadows));
    }
    // The next submission's answer tested against the volumes, and kept in its place; rows are the world
    // matrix's, inputs InputsOf(box, castsShadows).
    const Answer& Test(const glm::mat4& world, const InstanceTransform& rows, const BoxSphere& box, bool castsShadows,
                       uint32_t inputs, const CullVolumes& volumes);
    const Answer& Test(const glm::mat4& world, const InstanceTransform& rows, const BoxSphere& box, bool castsShadows,
                       const CullVolumes& volumes)
    {
        return Test(world, rows, box, castsShadows, InputsOf(box, castsShadows), volumes);
    }

    // The place the next submission takes, and the answers of the places before it: a frame's places are
    // kept in order, so the answers of consecutive submissions lie side by side.
    uint32_t NextPlace() const { return m_Next; }
    std::span<const Answer> AnswersAt(uint32_t first, uint32_t count) const { return {m_Answers.data() + first, count}; }
    // Their codes (CullAnswer::Code), side by side likewise.
    std::span<const uint8_t> CodesAt(uint32_t first, uint32_t count) const { return {m_Codes.data() + first, count}; }

    // At most this many distinct inputs are numbered before the numbers start again.
    explicit StaticCullCache(uint32_t maxInputs = 1u << 16) : m_MaxInputs(maxInputs) {}

private:
    static constexpr uint32_t PrefetchPlaces = 16;
    // A box's Min and Max and the shadow flag, as bits.
    struct InputBits {
        uint32_t Bits[7] = {};
        bool operator==(const InputBits& other) const { return std::memcmp(Bits, other.Bits, sizeof(Bits)) == 0; }
    };
    struct InputHash {
        size_t operator()(const InputBits& bits) const;
    };
    bool SameVolumes(const CullVolumes& volumes) const;
    void KeepVolumes(const CullVolumes& volumes);

    bool m_Started = false;
    uint32_t m_Next = 0;
    // By place; [0, m_Valid) hold answers for this frame's volumes. Never past m_Valid: a place is either kept
    // or tested, and a tested place is kept.
    std::vector<InstanceTransform> m_Worlds;
    std::vector<uint32_t> m_Inputs;
    std::vector<Answer> m_Answers;
    std::vector<uint8_t> m_Codes;
    uint32_t m_Valid = 0;

    uint32_t m_MaxInputs;
    std::unordered_map<InputBits, uint32_t, InputHash> m_InputNumbers;
    InputBits m_LastInputs;
    uint32_t m_LastNumber = ~0u;
    bool m_ForgetAtBegin = false; // the numbers started again: the kept places' numbers mean nothing now

    bool m_HasCamera = false;
    PackedPlanes m_Camera;
    bool m_ShadowsEnabled = true;
    std::vector<ShadowCasterVolume> m_Cascades;
    std::vector<PackedPlanes> m_PackedCascades;
    std::vector<FrustumPlanes> m_Spots;
};

} // namespace Tovin
