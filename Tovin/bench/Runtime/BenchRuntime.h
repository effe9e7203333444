#pragma once

#include <string>

#include "Tovin/Core/Ref.h"

namespace Brenn {
class Type;
}

namespace Tovin {
class Scene;
}

namespace Tovin::Bench {

// The engine's script runtime, started once per process from the player's directory of this build
// (DotNet/, Resources/Scripts/) with the bench scripts (Tovin.BenchScripts) as the project's assembly,
// and kept until the process ends: the .NET runtime cannot be started twice. Empty when it runs, else
// why it does not.
const std::string& StartScriptRuntime();

// A type of the running runtime by full name; null when the runtime did not start or has no such type.
Brenn::Type* FindType(const char* fullName);

// The function pointer a static method of the type returns (an IntPtr); null when there is none.
void* GetFunctionPointer(const char* typeName, const char* method);

// Makes the program's one runtime asset manager the active one, on the first call, and keeps it until the
// process ends: the fixtures that make assets share it, as a fixture with a manager of its own left the assets of
// those started before it out of reach.
void UseRuntimeAssets();

// The scripts' scene context is that scene while the scope lives, and the one before it after. Every fixture of
// the program that runs managed code opens one for its runs: the context is one for the process, and a fixture
// that set it once at its start left the benchmarks started before it calling into its scene (an entity of
// another scene is one the calls report missing).
class SceneContextScope {
public:
    explicit SceneContextScope(Ref<Scene> scene);
    ~SceneContextScope();
    SceneContextScope(const SceneContextScope&) = delete;
    SceneContextScope& operator=(const SceneContextScope&) = delete;

private:
    Ref<Scene> m_Previous;
};

} // namespace Tovin::Bench
