#include "Tovin/Recording/RecordingSpecification.h"

namespace Tovin {

SceneRendererSpecification MakeRecordingSpecification(uint32_t width, uint32_t height)
{
    SceneRendererSpecification specification;
    specification.ShadowCascades = 4;
    specification.JumpFloodComposite = true;
    specification.ViewportWidth = width;
    specification.ViewportHeight = height;
    specification.Option6 = true; // inline submission
    return specification;
}

} // namespace Tovin
