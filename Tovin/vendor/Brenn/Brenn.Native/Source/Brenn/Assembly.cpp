/*
 * Loads managed assemblies into a load context through the managed function table, enters their
 * types in the shared type cache, and passes native function pointers to the managed side. Each
 * load appends a record, calls the managed loader and ends in FinishLoad, which fills in name and
 * types only on success. Internal calls are gathered one by one and uploaded together; their keys
 * contain the assembly's name, so they are added after a successful load.
 */
#include "Brenn/Assembly.h"

#include "Brenn/ManagedFunctions.h"
#include "Brenn/StringHelper.h"
#include "Brenn/TwoPhaseList.h"
#include "Brenn/TypeCache.h"
#include "Brenn/Verify.h"

namespace Brenn {

Type& ManagedAssembly::GetType(std::string_view className) const
{
    // The lookup covers the whole cache, not just this assembly's types. An unknown name gives the
    // shared empty type.
    Type* type = TypeCache::Get().GetTypeByName(className);
    return type ? *type : Type::Empty();
}

void ManagedAssembly::AddInternalCall(std::string_view className, std::string_view variableName, void* functionPtr)
{
    void* InFunctionPtr = functionPtr;
    BRENN_VERIFY(InFunctionPtr != nullptr);

    std::string key;
    // The 3 covers "+" and ", ": class "Game.Door", variable "Open" and assembly "Game" give
    // "Game.Door+Open, Game".
    key.reserve(className.size() + variableName.size() + m_Name.size() + 3);
    key.append(className).append("+").append(variableName).append(", ").append(m_Name);
    // Each string has its own allocation, so the c_str pointer kept in m_InternalCalls stays valid
    // when the storage grows.
    auto& stored = m_InternalCallNameStorage.emplace_back(
        std::make_unique<std::u16string>(StringHelper::ConvertUtf8ToWide(key)));
    m_InternalCalls.push_back({stored->c_str(), functionPtr});
}

void ManagedAssembly::UploadInternalCalls()
{
    g_ManagedFunctions.SetInternalCallsFptr(m_OwnerContextId, m_InternalCalls.data(),
                                            static_cast<int64_t>(m_InternalCalls.size()));
}

AssemblyLoadContext::AssemblyLoadContext(AssemblyLoadContext&& other) noexcept
    : m_ContextId(other.m_ContextId), m_Host(other.m_Host)
{
    // Records carry their owner's context ID and are not moved along, so a context may be moved
    // only while it has none.
    BRENN_VERIFY(other.m_LoadedAssemblies.GetElementCount() == 0);
    other.m_ContextId = -1;
}

AssemblyLoadContext& AssemblyLoadContext::operator=(AssemblyLoadContext&& other) noexcept
{
    if (this == &other)
        return *this;
    BRENN_VERIFY(m_LoadedAssemblies.GetElementCount() == 0 && other.m_LoadedAssemblies.GetElementCount() == 0);
    m_ContextId = other.m_ContextId;
    m_Host = other.m_Host;
    other.m_ContextId = -1;
    return *this;
}

ManagedAssembly& AssemblyLoadContext::AppendRecord()
{
    ManagedAssembly& assembly = *m_LoadedAssemblies.EmplaceBack().second;
    assembly.m_Host = m_Host;
    assembly.m_OwnerContextId = m_ContextId;
    return assembly;
}

void AssemblyLoadContext::FinishLoad(ManagedAssembly& assembly)
{
    // This is the status of the latest load, so it is read before any other load can replace it.
    assembly.m_LoadStatus = static_cast<AssemblyLoadStatus>(g_ManagedFunctions.GetLastLoadStatusFptr());
    if (assembly.m_LoadStatus != AssemblyLoadStatus::Success)
        return;

    String name = g_ManagedFunctions.GetAssemblyNameFptr(m_ContextId, assembly.m_AssemblyId);
    assembly.m_Name = std::string(name);
    name.Free();

    const std::vector<int32_t> ids =
        ListManagedIds(g_ManagedFunctions.GetAssemblyTypesFptr, m_ContextId, assembly.m_AssemblyId);
    for (int32_t id : ids)
        assembly.m_Types.push_back(TypeCache::Get().CreateType(Type(id)));
}

ManagedAssembly& AssemblyLoadContext::LoadAssembly(std::string_view filePath)
{
    String path = String::New(filePath);
    ManagedAssembly& assembly = AppendRecord();
    assembly.m_AssemblyId = g_ManagedFunctions.LoadAssemblyFptr(m_ContextId, path);
    // The record is returned after a failed load too; callers tell by its load status.
    FinishLoad(assembly);
    path.Free();
    return assembly;
}

ManagedAssembly& AssemblyLoadContext::LoadAssemblyFromMemory(const void* data, int64_t size)
{
    ManagedAssembly& assembly = AppendRecord();
    assembly.m_AssemblyId = g_ManagedFunctions.LoadAssemblyFromMemoryFptr(m_ContextId, data, size);
    FinishLoad(assembly);
    return assembly;
}

}
