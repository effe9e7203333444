#include "Tovin/Renderer/Pipeline.h"

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Renderer/Framebuffer.h"

namespace Tovin {

// No GPU pipeline objects exist yet: the settings are kept and the creation recorded.
Pipeline::Pipeline(const PipelineSpecification& specification) : m_Specification(specification)
{
    StandIns::StandInRecorder::Record("Pipeline::Pipeline " + specification.DebugName);
}

Pipeline::~Pipeline() = default;

} // namespace Tovin
