#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Brenn/StableVector.h"
#include "Brenn/Type.h"

namespace Brenn {

class HostInstance;

// One native function that scripts call, as the managed side receives it (16 bytes).
struct InternalCall {
    const char16_t* Name = nullptr; // "Class+Field, Assembly", NUL-terminated
    void* NativeFunctionPtr = nullptr;
};
static_assert(sizeof(InternalCall) == 16);

// Load status codes of the managed loader.
enum class AssemblyLoadStatus : int32_t {
    Success = 0,
    FileNotFound = 1,
    FileLoadFailure = 2, // not an assembly
    InvalidFilePath = 3, // the load failed otherwise
    UnknownContext = 4,
    UnknownError = 5,
};

// One load attempt: a failed one keeps its status and has no name and no types.
class ManagedAssembly {
public:
    int32_t GetAssemblyId() const { return m_AssemblyId; }
    int32_t GetOwnerContextId() const { return m_OwnerContextId; }
    AssemblyLoadStatus GetLoadStatus() const { return m_LoadStatus; }
    const std::string& GetName() const { return m_Name; }

    // The cached type of that full name, in any assembly; the empty Type (id -1) when there is none.
    Type& GetType(std::string_view className) const;
    const std::vector<Type*>& GetTypes() const { return m_Types; }

    void AddInternalCall(std::string_view className, std::string_view variableName, void* functionPtr);
    void UploadInternalCalls();
    const std::vector<InternalCall>& GetInternalCalls() const { return m_InternalCalls; }

private:
    friend class AssemblyLoadContext;

    HostInstance* m_Host = nullptr;
    int32_t m_AssemblyId = -1;
    int32_t m_OwnerContextId = -1;
    AssemblyLoadStatus m_LoadStatus = AssemblyLoadStatus::UnknownError;
    std::string m_Name;
    std::vector<std::unique_ptr<std::u16string>> m_InternalCallNameStorage; // each key at a fixed address
    std::vector<InternalCall> m_InternalCalls;
    std::vector<Type*> m_Types;
};

// A collectible managed load context. Move-only, and only while it holds no assemblies: internal-call
// entries point into their records.
class AssemblyLoadContext {
public:
    AssemblyLoadContext() = default;
    AssemblyLoadContext(int32_t contextId, HostInstance* host) : m_ContextId(contextId), m_Host(host) {}
    AssemblyLoadContext(AssemblyLoadContext&& other) noexcept;
    AssemblyLoadContext& operator=(AssemblyLoadContext&& other) noexcept;
    AssemblyLoadContext(const AssemblyLoadContext&) = delete;
    AssemblyLoadContext& operator=(const AssemblyLoadContext&) = delete;

    ManagedAssembly& LoadAssembly(std::string_view filePath);
    ManagedAssembly& LoadAssemblyFromMemory(const void* data, int64_t size);

    int32_t GetContextId() const { return m_ContextId; }
    uint32_t GetAssemblyCount() const { return m_LoadedAssemblies.GetElementCount(); }
    ManagedAssembly& GetAssembly(uint32_t index) { return m_LoadedAssemblies[index]; }

private:
    friend class HostInstance;

    ManagedAssembly& AppendRecord();
    void FinishLoad(ManagedAssembly& assembly);

    int32_t m_ContextId = -1;
    StableVector<ManagedAssembly> m_LoadedAssemblies;
    HostInstance* m_Host = nullptr;
};

}
