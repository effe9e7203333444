/*
 * Starts the script runtime on the first request and hands benchmarks its types, static function
 * pointers and scene context. FindType and GetFunctionPointer both go through StartScriptRuntime,
 * so a benchmark may call any of the three first. The scene context is shared state of
 * ScriptEngine, which SceneContextScope swaps and puts back.
 */
#include "BenchRuntime.h"

#include <cstdint>
#include <filesystem>

#include <glm/glm.hpp>

#include "../../tests/Scene/SceneTestSupport.h"
#include "Brenn/Assembly.h"
#include "Brenn/Type.h"
#include "Tovin/Application/Application.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin::Bench {

namespace {

// The bodies of Bench.EmptyCalls: the shapes of the engine's calls the script benchmarks time, doing nothing.
void EmptyGetTranslation(uint64_t, glm::vec3*) {}
void EmptySetTranslation(uint64_t, glm::vec3*) {}
void EmptySetIntensity(uint64_t, float) {}

// Bound on the bench scripts' own assembly, so the engine's table of calls stays as it ships.
void RegisterEmptyCalls(Brenn::ManagedAssembly& scripts)
{
    // The casts to void* drop the signatures, so the compiler cannot check them against the C#
    // side: change the parameters in both places.
    scripts.AddInternalCall("Bench.EmptyCalls", "GetTranslation", reinterpret_cast<void*>(&EmptyGetTranslation));
    scripts.AddInternalCall("Bench.EmptyCalls", "SetTranslation", reinterpret_cast<void*>(&EmptySetTranslation));
    scripts.AddInternalCall("Bench.EmptyCalls", "SetIntensity", reinterpret_cast<void*>(&EmptySetIntensity));
    scripts.UploadInternalCalls();
}

std::string Start()
{
    const std::filesystem::path program = TV_PROGRAM_DIR;
    if (!std::filesystem::exists(program / "DotNet" / "Brenn.Managed.dll"))
        return "no Brenn.Managed.dll in " + (program / "DotNet").string();
    ScriptEngine& engine = ScriptEngine::GetMutable();
    ScriptEngineHooks::Get().ProgramDirectory = program;
    // As the player starts it: no check for an SDK.
    const bool wasRuntime = Application::IsRuntime();
    // Set around Initialize alone, so the rest of the program sees the flag as it was.
    Application::SetIsRuntime(true);
    engine.Initialize();
    Application::SetIsRuntime(wasRuntime);
    engine.InitializeRuntime(nullptr);
    const std::filesystem::path scripts = std::filesystem::path(TV_BENCH_SCRIPTS_DIR) / "Tovin.BenchScripts.dll";
    Buffer bytes = FileSystem::ReadBytes(scripts);
    if (bytes.Size == 0)
        return "cannot read " + scripts.string();
    engine.LoadProjectAssemblyRuntime(bytes);
    bytes.Release();
    // The load's outcome is judged by finding a known type, before the client assembly is
    // dereferenced below.
    if (!engine.GetTypeByName("Bench.Mover"))
        return "Bench.Mover is not a type of the loaded " + scripts.string();
    RegisterEmptyCalls(*engine.GetClientAssemblyData()->Assembly);
    return {};
}

} // namespace

const std::string& StartScriptRuntime()
{
    // A failed start is kept like a good one: later calls get the same error, without another try.
    static const std::string s_Error = Start();
    return s_Error;
}

Brenn::Type* FindType(const char* fullName)
{
    if (!StartScriptRuntime().empty())
        return nullptr;
    return ScriptEngine::GetInstance().GetTypeByName(fullName);
}

void* GetFunctionPointer(const char* typeName, const char* method)
{
    Brenn::Type* type = FindType(typeName);
    // Receives the method's return value directly, so the method must return something
    // pointer-sized. It stays null when the type is not found.
    void* pointer = nullptr;
    if (type)
        type->InvokeStaticMethodRaw(method, nullptr, nullptr, 0, &pointer);
    return pointer;
}

void UseRuntimeAssets() { [[maybe_unused]] static ScopedRuntimeAssets* s_Assets = new ScopedRuntimeAssets(); }

// The old context is read before the body replaces it. Scopes must close in reverse order: from A,
// opening B then C, closing C gives B and closing B gives A.
SceneContextScope::SceneContextScope(Ref<Scene> scene) : m_Previous(ScriptEngine::GetInstance().GetSceneContext())
{
    ScriptEngine::GetMutable().SetSceneContext(std::move(scene));
}

SceneContextScope::~SceneContextScope() { ScriptEngine::GetMutable().SetSceneContext(std::move(m_Previous)); }

} // namespace Tovin::Bench
