#include "Tovin/Script/StandIns/ScriptEngine.h"

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Project/Project.h"

namespace Tovin::ProjectStandIns {

void ScriptEngine::InitializeRuntime(const Ref<Project>&) { StandIns::StandInRecorder::Record("ScriptEngine::InitializeRuntime"); }

void ScriptEngine::ShutdownRuntime() { StandIns::StandInRecorder::Record("ScriptEngine::ShutdownRuntime"); }

} // namespace Tovin::ProjectStandIns
