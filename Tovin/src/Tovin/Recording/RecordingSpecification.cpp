/*
 * Sets the recording fields on a default specification; fields not named here keep their defaults,
 * so a changed default reaches recordings too.
 */
#include "Tovin/Recording/RecordingSpecification.h"

namespace Tovin {

SceneRendererSpecification MakeRecordingSpecification(uint32_t width, uint32_t height)
{
    SceneRendererSpecification specification;
    specification.NumShadowCascades = 4;
    specification.EnableJumpFlood = true;
    specification.ViewportWidth = width;
    specification.ViewportHeight = height;
    specification.Immediate = true;
    return specification;
}

} // namespace Tovin
