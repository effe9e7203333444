#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Tovin/Renderer/TrackCodec.h"

namespace Tovin {

class Skeleton;

// One compressed clip made for one skeleton: track 0 is the root-motion track and track i + 1 animates bone
// i, so a clip has the skeleton's bone count + 1 tracks and track k fills slot k of a Pose. Owned by the clip
// cache of its mesh source; immutable once made, apart from the cache attaching a skeleton to a clip that has
// none. Movable, not copyable.
class Animation {
public:
    // Takes the buffer over (it may be null) and samples track 0 at the clip's end, clamped to the buffer's
    // own length. A buffer the codec refuses leaves the end transform at the identity.
    Animation(const Skeleton* skeleton, float duration, uint32_t numTracks, CompressedTracks* compressedTracks);
    // Frees the buffer through the animation allocator with the buffer's own size.
    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;
    Animation(Animation&& other) noexcept;
    Animation& operator=(Animation&& other) noexcept;

    const CompressedTracks* GetCompressedTracks() const { return m_CompressedTracks; }
    const Skeleton* GetSkeleton() const { return m_Skeleton; }
    void SetSkeleton(const Skeleton* skeleton) { m_Skeleton = skeleton; }
    const glm::vec3& GetRootTranslationEnd() const { return m_RootTranslationEnd; }
    float GetDuration() const { return m_Duration; }
    const glm::quat& GetRootRotationEnd() const { return m_RootRotationEnd; }
    uint32_t GetNumTracks() const { return m_NumTracks; }

private:
    void Free();

    CompressedTracks* m_CompressedTracks = nullptr;
    const Skeleton* m_Skeleton = nullptr;
    glm::vec3 m_RootTranslationEnd = {0.0f, 0.0f, 0.0f};
    float m_Duration = 0.0f;
    glm::quat m_RootRotationEnd = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    uint32_t m_NumTracks = 0;
};

} // namespace Tovin
