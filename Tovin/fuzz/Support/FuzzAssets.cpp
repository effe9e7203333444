/*
 * Sets the shader pack path before asking for the shader library, whose result is dropped, then
 * makes one runtime asset manager the project's active one; a static flag turns every later call
 * into a no-op.
 */
#include "Support/FuzzAssets.h"

#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Renderer/ShaderLibrary.h"

namespace Tovin::Fuzzing {

void UseShadersAndMemoryAssets()
{
    static bool s_Ready = false;
    if (s_Ready)
        return;
    s_Ready = true;
    Renderer::GetConfig().ShaderPackPath = TV_SHADER_PACK_PATH;
    Renderer::GetShaderLibrary();
    static Ref<RuntimeAssetManager> s_Manager = Ref<RuntimeAssetManager>::Create();
    Project::SetActiveAssetManager(s_Manager);
}

} // namespace Tovin::Fuzzing
