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
#include "Tovin/Renderer/SceneRenderer/InstanceRows.h"
#include "Tovin/Renderer/SceneRenderer/SpotShadows.h"

namespace Tovin {

// The volumes a frame culls its submissions against, as the submissions test them.
struct CullVolumes {
    const PackedPlanes* Camera = nullptr; // null: no camera culling
    ShadowCulling Shadows;
};

// The culling of earlier frames' static submissions, kept in the instance slots they filled (InstanceRows).
// A static mesh stays where it is from frame to frame, and so, while the camera and the lights keep still, do
// its volumes: a submission whose row, box and shadow flag are the ones its slot was filled with, in a frame
// whose volumes are those the slot's answer was tested against, takes that answer (camera visibility and
// shadow lists) and the slot as they are instead of testing its sphere again and writing its row. Answers are
// a function of those inputs alone, so a frame files what it would have filed. The volumes are numbered: a
// frame whose volumes differ from the last one's, or whose inputs were numbered again, starts a generation,
// and a buffer whose answers hold for another generation forgets them before the frame fills it. Main thread.
class StaticCullCache {
public:
    using Answer = CullAnswer;

    // Before the frame's first static submission into rows: a new generation when the volumes differ from
    // the last frame's, and rows forget their answers when they hold for another one.
    void BeginFrame(const CullVolumes& volumes, InstanceRows& rows);
    bool FrameStarted() const { return m_Started; }
    // The end of a frame's submissions: the next one begins again.
    void EndFrame() { m_Started = false; }

    // The next submission's answer, in the next slot of rows: the kept one when its inputs are the slot's,
    // else tested and kept. Valid until rows next change.
    const Answer& Cull(InstanceRows& rows, const glm::mat4& world, const BoxSphere& box, bool castsShadows,
                       const CullVolumes& volumes)
    {
        const InstanceTransform row = InstanceTransform::FromMatrix(world);
        const uint32_t inputs = InputsOf(box, castsShadows, rows);
        if (const Answer* kept = Kept(rows, row, inputs))
            return *kept;
        return Test(rows, world, row, box, castsShadows, inputs, volumes);
    }
    // A submission's box and shadow flag as a number, the same one for the same bits from frame to frame
    // (until the numbers run out: then they start again, and no answer kept under an old one is taken, in
    // rows or in any other buffer). A run of one submesh's submissions takes it once.
    uint32_t InputsOf(const BoxSphere& box, bool castsShadows, InstanceRows& rows);

    // The next slot's kept answer when its inputs are bit for bit the ones it was filled with (taking the
    // slot as it is), else null (taking nothing: Test takes it). A world matrix enters as its first three
    // rows, all the sphere test reads of it, the box and shadow flag as InputsOf gives them; the volumes are
    // only needed when this misses.
    static const Answer* Kept(InstanceRows& rows, const InstanceTransform& row, uint32_t inputs)
    {
        return rows.TakeKept(row, inputs);
    }
    // The next submission's answer tested against the volumes, placed with its row in the next slot; row is
    // the world matrix's, inputs InputsOf(box, castsShadows).
    static const Answer& Test(InstanceRows& rows, const glm::mat4& world, const InstanceTransform& row, const BoxSphere& box,
                              bool castsShadows, uint32_t inputs, const CullVolumes& volumes);

    // At most this many distinct inputs are numbered before the numbers start again.
    explicit StaticCullCache(uint32_t maxInputs = 1u << 16) : m_MaxInputs(maxInputs) {}

private:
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
    uint64_t m_Generation = 1; // a new buffer's answers hold for none
    uint32_t m_MaxInputs;
    std::unordered_map<InputBits, uint32_t, InputHash> m_InputNumbers;
    InputBits m_LastInputs;
    uint32_t m_LastNumber = ~0u;

    bool m_HasCamera = false;
    PackedPlanes m_Camera;
    bool m_ShadowsEnabled = true;
    std::vector<ShadowCasterVolume> m_Cascades;
    std::vector<PackedPlanes> m_PackedCascades;
    std::vector<FrustumPlanes> m_Spots;
};

} // namespace Tovin
