/*
 * Holds the process-wide API choice in a file-local variable that starts as Vulkan.
 */
#include "Tovin/Renderer/RendererAPI.h"

namespace Tovin {

namespace {
    RendererAPIType s_CurrentAPI = RendererAPIType::Vulkan;
}

RendererAPIType RendererAPI::Current() { return s_CurrentAPI; }
void RendererAPI::SetCurrent(RendererAPIType api) { s_CurrentAPI = api; }

} // namespace Tovin
