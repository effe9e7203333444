/*
 * Starts the script host and a project runtime on demand for tests that run real C# code. Both
 * live in the shared ScriptEngine, so later calls find them running and return early.
 */
#include "ScriptRuntimeSupport.h"

#include <gtest/gtest.h>

#include "Tovin/Application/Application.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Brenn/Assembly.h"

namespace Tovin::Testing {

Buffer ReadTestAssembly(const std::string& name)
{
    Buffer bytes = FileSystem::ReadBytes(TestScriptsDirectory / (name + ".dll"));
    EXPECT_GT(bytes.Size, 0u) << name;
    return bytes;
}

void StartHost()
{
    ScriptEngine& engine = ScriptEngine::GetMutable();
    if (engine.GetHost())
        return;
    // Set before Initialize, which uses the directory and the runtime flag.
    ScriptEngineHooks::Get().ProgramDirectory = ProgramDirectory;
    Application::SetIsRuntime(true);
    engine.Initialize();
}

void StartRuntime()
{
    StartHost();
    ScriptEngine& engine = ScriptEngine::GetMutable();
    // All three conditions must hold; otherwise the runtime is started and the assembly loaded.
    if (engine.GetClientAssemblyData() && engine.GetLoadContext() && engine.GetLoadContext()->GetContextId() >= 0)
        return;
    engine.InitializeRuntime(nullptr);
    Buffer bytes = ReadTestAssembly("Game.TestScripts");
    engine.LoadProjectAssemblyRuntime(bytes);
    bytes.Release();
}

} // namespace Tovin::Testing
