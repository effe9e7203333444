#include <fmt/format.h>

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/TextureCube.h"

// The sky's compute pass is not built yet: the call is recorded (StandInRecorder) and a black cube returned.
namespace Tovin {

using StandIns::StandInRecorder;

Ref<TextureCube> Renderer::CreatePreethamSky(float turbidity, float azimuth, float inclination)
{
    StandInRecorder::Record(fmt::format("Renderer::CreatePreethamSky {} {} {}", turbidity, azimuth, inclination));
    TextureSpecification specification;
    specification.Format = ImageFormat::RGBA32F;
    specification.DebugName = "PreethamSky";
    specification.GenerateMips = false;
    return Ref<TextureCube>::Create(specification);
}

} // namespace Tovin
