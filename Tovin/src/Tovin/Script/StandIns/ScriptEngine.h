#pragma once

#include "Tovin/Core/Ref.h"

namespace Tovin {
class Project;
}

// Stand-in for the script runtime's start and stop around a project, until the script host exists. Each call
// records itself (StandInRecorder) under the name of the real operation. Main thread.
namespace Tovin::ProjectStandIns {

class ScriptEngine {
public:
    static void InitializeRuntime(const Ref<Project>& project);
    static void ShutdownRuntime();
};

} // namespace Tovin::ProjectStandIns
