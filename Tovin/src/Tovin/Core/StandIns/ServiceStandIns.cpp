/*
 * Writes each service call to StandInRecorder under a fixed name, so the order of start-up and
 * shutdown calls can be followed. RendererCore is the exception: it also passes the call on to
 * Tovin::Renderer.
 */
#include "Tovin/Core/StandIns/ServiceStandIns.h"

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Project/Project.h"

namespace Tovin::StandIns {

void ScriptEngine::Initialize() { StandInRecorder::Record("ScriptEngine::Initialize"); }
void ScriptEngine::Shutdown() { StandInRecorder::Record("ScriptEngine::Shutdown"); }

void MiniAudioEngine::Init() { StandInRecorder::Record("MiniAudioEngine::Init"); }
void MiniAudioEngine::Shutdown() { StandInRecorder::Record("MiniAudioEngine::Shutdown"); }

void Font::Init() { StandInRecorder::Record("Font::Init"); }
void Font::Shutdown() { StandInRecorder::Record("Font::Shutdown"); }

void RenderDevice::RunGarbageCollection() { StandInRecorder::Record("RenderDevice::RunGarbageCollection"); }

} // namespace Tovin::StandIns

#include "Tovin/Renderer/Renderer.h"

namespace Tovin::StandIns {

// Recorded under the name "Renderer::Init", not under this class's name, and before the real call,
// so the entry precedes whatever Tovin::Renderer::Init records itself.
void RendererCore::Init()
{
    StandInRecorder::Record("Renderer::Init");
    Tovin::Renderer::Init();
}

void RendererCore::Shutdown()
{
    StandInRecorder::Record("Renderer::Shutdown");
    Tovin::Renderer::Shutdown();
}

} // namespace Tovin::StandIns
