#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "Brenn/HostSettings.h"
#include "Brenn/String.h"

namespace Brenn {

class AssemblyLoadContext;

enum class HostStatus : int32_t {
    Success = 0,
    ManagedAssemblyNotFound = 1,
    ManagedInitError = 2,
    HostFXRNotFound = 3,
};

// The native half of the .NET host: starts the runtime for Brenn.Managed, resolves its entry points and
// creates load contexts. One per process; the entry points and callbacks it installs are process-wide.
class HostInstance {
public:
    // nethost's locator (buffer, in/out size in characters, parameters); tests put their own here.
    using GetHostFXRPathFn = int32_t (*)(char* buffer, size_t* bufferSize, const void* parameters);
    static GetHostFXRPathFn s_GetHostFXRPath;

    virtual ~HostInstance() = default;

    HostStatus Initialize(HostSettings settings);
    // Closes the runtime context; managed calls made after it are skipped with neutral results.
    void Shutdown();

    AssemblyLoadContext CreateAssemblyLoadContext(std::string_view name, std::string_view directory);
    void UnloadAssemblyLoadContext(AssemblyLoadContext& context);

    // A static [UnmanagedCallersOnly] method of Brenn.Managed; fatal when it cannot be resolved.
    virtual void* LoadManagedFunctionPtr(std::string_view typeName, std::string_view methodName);
    template <typename Signature>
    Signature* LoadManagedFunction(std::string_view typeName, std::string_view methodName)
    {
        return reinterpret_cast<Signature*>(LoadManagedFunctionPtr(typeName, methodName));
    }

    static void DefaultMessageCallback(std::string_view message, MessageLevel level);
    static void ErrorWriter(const char* message);
    static void OnManagedMessage(String message, MessageLevel level);
    static void OnManagedException(String message);

    std::filesystem::path ManagedAssemblyPath;
    void* HostFXRContext = nullptr;

private:
    std::filesystem::path GetHostFXRPath();
    bool LoadHostFXR();
    bool InitializeManaged();
    void LoadManagedFunctions();

    HostSettings m_Settings;
    std::filesystem::path m_Directory;
    bool m_Initialized = false;
};

}
