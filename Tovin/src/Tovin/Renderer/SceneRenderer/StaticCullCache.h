#pragma once

#include <cstdint>
#include <cstring>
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
    struct Answer {
        bool Visible = true;
        ShadowMasks Masks;
    };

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
    // The next submission's kept answer when its inputs are bit for bit the last frame's (taking its place),
    // else null (taking none: Test takes it). A world matrix enters as its first three rows, all the sphere
    // test reads of it; the volumes are only needed when this misses.
    const Answer* Kept(const InstanceTransform& rows, const BoxSphere& box, bool castsShadows)
    {
        if (m_Next >= m_Valid)
            return nullptr;
        const Record& record = m_Records[m_Next];
        if (record.CastsShadows != castsShadows || std::memcmp(&record.Min, &box.Min, sizeof(glm::vec3)) != 0 ||
            std::memcmp(&record.Max, &box.Max, sizeof(glm::vec3)) != 0 ||
            std::memcmp(&record.World, &rows, sizeof(InstanceTransform)) != 0)
            return nullptr;
        m_Next++;
        return &record.Result;
    }
    // The next submission's answer tested against the volumes, and kept where its place allows; rows are
    // the world matrix's.
    const Answer& Test(const glm::mat4& world, const InstanceTransform& rows, const BoxSphere& box, bool castsShadows,
                       const CullVolumes& volumes);

private:
    struct Record {
        InstanceTransform World;
        glm::vec3 Min, Max;
        bool CastsShadows = false;
        Answer Result;
    };
    bool SameVolumes(const CullVolumes& volumes) const;
    void KeepVolumes(const CullVolumes& volumes);

    bool m_Started = false;
    uint32_t m_Next = 0;
    std::vector<Record> m_Records; // [0, m_Valid) hold answers for this frame's volumes
    uint32_t m_Valid = 0;
    Answer m_Unkept; // the answer of a place past the kept ones

    bool m_HasCamera = false;
    PackedPlanes m_Camera;
    bool m_ShadowsEnabled = true;
    std::vector<ShadowCasterVolume> m_Cascades;
    std::vector<PackedPlanes> m_PackedCascades;
    std::vector<FrustumPlanes> m_Spots;
};

} // namespace Tovin
