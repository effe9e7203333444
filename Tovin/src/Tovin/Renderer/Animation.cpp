/*
 * Keeps a compressed clip's buffer with one owner and records the root's transform at the clip's
 * end. The constructor decodes track 0 through a small writer that captures the last transform it
 * is given. Moving hands the buffer over and nulls it in the source, and Free, reached from the
 * destructor and from move assignment, returns it to the animation allocator.
 */
#include "Tovin/Renderer/Animation.h"

#include <utility>

namespace Tovin {

namespace {

class RootTrackWriter : public TrackWriter {
public:
    void Write(uint32_t, const glm::quat& rotation, const glm::vec3& translation, const glm::vec3&) override
    {
        Rotation = rotation;
        Translation = translation;
    }
    glm::quat Rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 Translation = {0.0f, 0.0f, 0.0f};
};

} // namespace

Animation::Animation(const Skeleton* skeleton, float duration, uint32_t numTracks, CompressedTracks* compressedTracks)
    : m_CompressedTracks(compressedTracks), m_Skeleton(skeleton), m_Duration(duration), m_NumTracks(numTracks)
{
    DecompressionContext context;
    // A true CheckHeader result means refusal. The order matters: the context sees only a non-null
    // buffer whose header passed. A refused buffer is still owned and freed by the clip.
    if (!compressedTracks || TrackCodec::CheckHeader(compressedTracks) || !context.Initialize(compressedTracks))
        return;
    context.Seek(duration);
    RootTrackWriter root;
    context.DecompressTrack(0, root);
    m_RootTranslationEnd = root.Translation;
    m_RootRotationEnd = root.Rotation;
}

Animation::~Animation() { Free(); }

Animation::Animation(Animation&& other) noexcept
    : m_CompressedTracks(std::exchange(other.m_CompressedTracks, nullptr)), m_Skeleton(other.m_Skeleton),
      m_RootTranslationEnd(other.m_RootTranslationEnd), m_Duration(other.m_Duration),
      m_RootRotationEnd(other.m_RootRotationEnd), m_NumTracks(other.m_NumTracks)
{
}

Animation& Animation::operator=(Animation&& other) noexcept
{
    // Self-assignment would otherwise free the clip's own buffer and leave it with none.
    if (this == &other)
        return *this;
    Free();
    m_CompressedTracks = std::exchange(other.m_CompressedTracks, nullptr);
    m_Skeleton = other.m_Skeleton;
    m_RootTranslationEnd = other.m_RootTranslationEnd;
    m_Duration = other.m_Duration;
    m_RootRotationEnd = other.m_RootRotationEnd;
    m_NumTracks = other.m_NumTracks;
    return *this;
}

void Animation::Free()
{
    if (m_CompressedTracks)
        GetAnimationAllocator().Deallocate(m_CompressedTracks, m_CompressedTracks->TotalSize);
    m_CompressedTracks = nullptr;
}

} // namespace Tovin
