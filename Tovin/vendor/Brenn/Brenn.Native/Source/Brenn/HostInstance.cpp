#include "Brenn/HostInstance.h"

#include <dlfcn.h>

#include <coreclr_delegates.h>
#include <hostfxr.h>
#include <nethost.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "Brenn/Assembly.h"
#include "Brenn/HostMessages.h"
#include "Brenn/ManagedFunctions.h"
#include "Brenn/Verify.h"
#include "Tovin/Core/FileSystem.h"

namespace Brenn {

namespace {

constexpr int32_t HostApiBufferTooSmall = static_cast<int32_t>(0x80008098);
constexpr int32_t StatusSuccess = 0;
constexpr int32_t LoadAssemblyAndGetFunctionPointer = 5; // hostfxr_delegate_type

// Process-wide: the host library supports one host per process.
hostfxr_set_error_writer_fn s_SetErrorWriter = nullptr;
hostfxr_set_runtime_property_value_fn s_SetRuntimeProperty = nullptr;
hostfxr_initialize_for_runtime_config_fn s_InitializeForRuntimeConfig = nullptr;
hostfxr_get_runtime_delegate_fn s_GetRuntimeDelegate = nullptr;
hostfxr_close_fn s_Close = nullptr;
load_assembly_and_get_function_pointer_fn s_LoadAssemblyAndGetFunctionPointer = nullptr;

MessageCallbackFn s_MessageCallback;
MessageLevel s_MessageFilter = MessageLevel::All;
ExceptionCallbackFn s_ExceptionCallback;

int32_t DefaultGetHostFXRPath(char* buffer, size_t* bufferSize, const void* parameters)
{
    return get_hostfxr_path(buffer, bufferSize, static_cast<const get_hostfxr_parameters*>(parameters));
}

const char* LevelName(MessageLevel level)
{
    switch (level) {
    case MessageLevel::Trace: return "Trace";
    case MessageLevel::Info: return "Info";
    case MessageLevel::Warn: return "Warn";
    case MessageLevel::Error: return "Error";
    default: return "";
    }
}

}

HostInstance::GetHostFXRPathFn HostInstance::s_GetHostFXRPath = &DefaultGetHostFXRPath;

void ReportHostMessage(std::string_view message, MessageLevel level)
{
    if (s_MessageCallback)
        s_MessageCallback(message, level);
    else
        HostInstance::DefaultMessageCallback(message, level);
}

HostStatus HostInstance::Initialize(HostSettings settings)
{
    BRENN_VERIFY(!m_Initialized);
    m_Initialized = true;

    if (!LoadHostFXR())
        return HostStatus::HostFXRNotFound;

    m_Settings = std::move(settings);
    if (!m_Settings.MessageCallback)
        m_Settings.MessageCallback = &HostInstance::DefaultMessageCallback;
    s_MessageCallback = m_Settings.MessageCallback;
    s_MessageFilter = m_Settings.MessageFilter;

    s_SetErrorWriter(&HostInstance::ErrorWriter);

    // The engine hands a directory below the working directory; a relative one is taken from the program's
    // own directory, so where the process was started from cannot steer which code is loaded.
    m_Directory = std::filesystem::path(m_Settings.Directory);
    if (m_Directory.is_relative())
        m_Directory = Tovin::FileSystem::GetExecutablePath().parent_path() / m_Directory;

    ManagedAssemblyPath = m_Directory / "Brenn.Managed.dll";
    std::error_code error;
    if (!std::filesystem::is_regular_file(ManagedAssemblyPath, error)) {
        s_MessageCallback("Failed to find Brenn.Managed.dll", MessageLevel::Error);
        return HostStatus::ManagedAssemblyNotFound;
    }

    return InitializeManaged() ? HostStatus::Success : HostStatus::ManagedInitError;
}

void HostInstance::Shutdown()
{
    if (HostFXRContext && s_Close)
        s_Close(HostFXRContext);
    HostFXRContext = nullptr;
    NeutralizeManagedFunctions();
}

std::filesystem::path HostInstance::GetHostFXRPath()
{
    size_t size = 0;
    int32_t result = s_GetHostFXRPath(nullptr, &size, nullptr);
    if (result != StatusSuccess && result != HostApiBufferTooSmall)
        return {};
    if (size == 0)
        return {};
    std::string buffer(size, '\0');
    result = s_GetHostFXRPath(buffer.data(), &size, nullptr);
    if (result != StatusSuccess)
        return {};
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

bool HostInstance::LoadHostFXR()
{
    const std::filesystem::path path = GetHostFXRPath();
    if (path.empty())
        return false;
    // Never closed: the runtime lives until the process ends.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return false;

    const auto resolve = [module](const char* name) {
        void* result = dlsym(module, name);
        BRENN_VERIFY(result);
        return result;
    };
    s_SetErrorWriter = reinterpret_cast<hostfxr_set_error_writer_fn>(resolve("hostfxr_set_error_writer"));
    s_SetRuntimeProperty =
        reinterpret_cast<hostfxr_set_runtime_property_value_fn>(resolve("hostfxr_set_runtime_property_value"));
    s_InitializeForRuntimeConfig =
        reinterpret_cast<hostfxr_initialize_for_runtime_config_fn>(resolve("hostfxr_initialize_for_runtime_config"));
    s_GetRuntimeDelegate = reinterpret_cast<hostfxr_get_runtime_delegate_fn>(resolve("hostfxr_get_runtime_delegate"));
    s_Close = reinterpret_cast<hostfxr_close_fn>(resolve("hostfxr_close"));
    return true;
}

bool HostInstance::InitializeManaged()
{
    const std::filesystem::path configPath = m_Directory / "Brenn.Managed.runtimeconfig.json";
    std::error_code error;
    if (!std::filesystem::is_regular_file(configPath, error)) {
        s_MessageCallback("Failed to find Brenn.Managed.runtimeconfig.json", MessageLevel::Error);
        return false;
    }

    const int32_t status = s_InitializeForRuntimeConfig(configPath.c_str(), nullptr, &HostFXRContext);
    if (status != 0 && status != 1 && status != 2) {
        s_MessageCallback("Failed to initialize .NET runtime from Brenn.Managed.runtimeconfig.json (status: " +
                              std::to_string(status) + "). Ensure a compatible .NET runtime is installed.",
                          MessageLevel::Error);
        return false;
    }
    if (!HostFXRContext) {
        s_MessageCallback("hostfxr context is null after initialization.", MessageLevel::Error);
        return false;
    }

    // A runtime already loaded in this process (status 1 or 2: a second host start) keeps its properties;
    // hostfxr refuses to set them again.
    if (status == 0)
        s_SetRuntimeProperty(HostFXRContext, "APP_CONTEXT_BASE_DIRECTORY", m_Directory.c_str());

    void* delegate = nullptr;
    const int32_t delegateStatus = s_GetRuntimeDelegate(
        HostFXRContext, static_cast<hostfxr_delegate_type>(LoadAssemblyAndGetFunctionPointer), &delegate);
    BRENN_VERIFY(delegateStatus == StatusSuccess);
    s_LoadAssemblyAndGetFunctionPointer = reinterpret_cast<load_assembly_and_get_function_pointer_fn>(delegate);

    using InitializeFn = void(void (*)(String, MessageLevel), void (*)(String));
    auto* initialize = LoadManagedFunction<InitializeFn>("Brenn.Managed.ManagedHost, Brenn.Managed", "Initialize");
    LoadManagedFunctions();
    initialize(&HostInstance::OnManagedMessage, &HostInstance::OnManagedException);

    // Only now: an exception reported while Initialize runs reaches the message callback.
    s_ExceptionCallback = m_Settings.ExceptionCallback;
    return true;
}

void* HostInstance::LoadManagedFunctionPtr(std::string_view typeName, std::string_view methodName)
{
    const std::string type(typeName);
    const std::string method(methodName);
    void* function = nullptr;
    const int status = s_LoadAssemblyAndGetFunctionPointer(ManagedAssemblyPath.c_str(), type.c_str(), method.c_str(),
                                                           UNMANAGEDCALLERSONLY_METHOD, nullptr, &function);
    if (status != StatusSuccess || !function)
        BRENN_VERIFY(false);
    return function;
}

void HostInstance::LoadManagedFunctions()
{
#define BRENN_LOAD_ENTRY(member, type, method, signature, neutral)                                              \
    g_ManagedFunctions.member = LoadManagedFunction<signature>(BRENN_MANAGED_TYPE_##type, method);
    BRENN_MANAGED_FUNCTIONS(BRENN_LOAD_ENTRY)
#undef BRENN_LOAD_ENTRY
}

AssemblyLoadContext HostInstance::CreateAssemblyLoadContext(std::string_view name, std::string_view directory)
{
    String nameString = String::New(name);
    String directoryString = String::New(directory);
    const int32_t id = g_ManagedFunctions.CreateAssemblyLoadContextFptr(nameString, directoryString);
    nameString.Free();
    directoryString.Free();
    return AssemblyLoadContext(id, this);
}

void HostInstance::UnloadAssemblyLoadContext(AssemblyLoadContext& context)
{
    g_ManagedFunctions.UnloadAssemblyLoadContextFptr(context.m_ContextId);
    context.m_ContextId = -1;
    context.m_LoadedAssemblies.Clear();
}

void HostInstance::DefaultMessageCallback(std::string_view message, MessageLevel level)
{
    std::cout << "[Brenn](" << LevelName(level) << "): " << message << std::endl;
}

void HostInstance::ErrorWriter(const char* message)
{
    ReportHostMessage(message ? message : "", MessageLevel::Error);
}

void HostInstance::OnManagedMessage(String message, MessageLevel level)
{
    if ((level & s_MessageFilter) == MessageLevel{})
        return;
    ReportHostMessage(std::string(message), level);
}

void HostInstance::OnManagedException(String message)
{
    const std::string text(message);
    if (s_ExceptionCallback)
        s_ExceptionCallback(text);
    else
        ReportHostMessage(text, MessageLevel::Error);
}

}
