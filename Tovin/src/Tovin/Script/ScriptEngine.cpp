/*
 * Runs a project's C# scripts through a .NET host, from start-up to the values held in live script
 * objects. Control goes from Initialize to InitializeRuntime, which loads the core assembly, then
 * to LoadProjectAssemblyRuntime; ShutdownRuntime undoes the last two and Shutdown stops the host.
 * Loading an assembly builds a catalogue of its classes and of the script fields with their
 * defaults, keyed by hashes of names. Instantiate needs that catalogue and a scene context: it
 * creates the object, writes the stored values into it and points the entity's field storage at
 * it. Later field access and method calls go through that pointer and do nothing once the object
 * is gone.
 */
#include "Tovin/Script/ScriptEngine.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "Brenn/Assembly.h"
#include "Brenn/Attribute.h"
#include "Brenn/FieldInfo.h"
#include "Brenn/HostInstance.h"
#include "Brenn/InteropArray.h"
#include "Brenn/String.h"
#include "Brenn/TypeCache.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/Platform.h"
#include "Tovin/Core/ProcessHelper.h"
#include "Tovin/Core/RuntimeMode.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/Calls/NetworkHandles.h"
#include "Tovin/Script/ScriptEngineSettings.h"
#include "Tovin/Script/ScriptExceptionReports.h"
#include "Brenn/Memory.h"
#include "Brenn/TypeCode.h"

namespace Tovin {

namespace {

std::filesystem::path ProgramDirectory()
{
    // The host's DotNet folder and the Resources/Scripts folder are both resolved from this
    // result, so a directory set in the hooks moves both together.
    const ScriptEngineHooks& hooks = ScriptEngineHooks::Get();
    if (!hooks.ProgramDirectory.empty())
        return hooks.ProgramDirectory;
    return FileSystem::GetExecutablePath().parent_path();
}

int ShowBox(std::string_view text, int kind)
{
    // A hook replaces the platform box completely, so it has to answer with the platform's result
    // codes: AskToDownload compares the answer with MessageBoxResultYes.
    const ScriptEngineHooks& hooks = ScriptEngineHooks::Get();
    if (hooks.ShowMessageBox)
        return hooks.ShowMessageBox(ScriptEngineSettings::BoxCaption, text, kind);
    return Platform::ShowMessageBox(ScriptEngineSettings::BoxCaption, text, kind);
}

void Open(const std::string& address)
{
    const ScriptEngineHooks& hooks = ScriptEngineHooks::Get();
    if (hooks.ShellOpen)
        hooks.ShellOpen(address);
    else
        ProcessHelper::ShellOpen(address);
}

// A yes/no box; Yes opens the address. The process ends either way.
[[noreturn]] void AskToDownload(const std::string& text, const std::string& address)
{
    if (ShowBox(text, Platform::MessageBoxYesNo) == Platform::MessageBoxResultYes)
        Open(address);
    std::exit(-1);
}

// Copies the text into a std::string and frees the original. The caller gives up ownership and
// must not free the text again.
std::string TakeText(Brenn::String text)
{
    std::string result(text);
    text.Free();
    return result;
}

// Fields the compiler makes behind automatic properties.
bool IsBackingField(const std::string& name)
{
    // The marker "k__BackingField" is 15 characters long, so a shorter name is ruled out before
    // the search. A property Health is backed by "<Health>k__BackingField", which matches.
    return name.size() >= 15 && name.find("k__BackingField") != std::string::npos;
}

// Compares attribute types by full name, so it needs no lookup of the attribute class. Every name
// fetched on the way is freed by TakeText.
bool HasShowInEditor(Brenn::FieldInfo& field)
{
    for (Brenn::Attribute& attribute : field.GetAttributes())
        if (TakeText(attribute.GetType().GetFullName()) == "Tovin.ShowInEditorAttribute")
            return true;
    return false;
}

// The inverse of GetManagedTypeName, built on first use. The loop relies on the enumerators
// running without gaps from 0 to Scene: a type added after Scene would be missing here, and
// BuildAssemblyCache would skip fields of that type without a message.
const std::unordered_map<std::string, ScriptFieldType>& FieldTypeTable()
{
    static const std::unordered_map<std::string, ScriptFieldType> s_Table = [] {
        std::unordered_map<std::string, ScriptFieldType> table;
        for (int32_t i = 0; i <= int32_t(ScriptFieldType::Scene); i++)
            table.emplace(GetManagedTypeName(ScriptFieldType(i)), ScriptFieldType(i));
        return table;
    }();
    return s_Table;
}

// N floats with nothing between or after them, so a Vector3 default takes 12 bytes and not 16.
template <size_t N>
struct Floats {
    float Values[N];
};

// Signed and unsigned types share a case because only the bytes are copied; the width is what has
// to match the managed field. A type that falls to the default case keeps whatever Default held,
// which BuildAssemblyCache has cleared.
void ReadDefault(FieldMetadata& field, const Brenn::ManagedObject& instance)
{
    switch (field.Type) {
    case ScriptFieldType::SByte:
    case ScriptFieldType::Byte: field.CopyDefaultFromManaged<uint8_t>(instance); break;
    case ScriptFieldType::Short:
    case ScriptFieldType::UShort: field.CopyDefaultFromManaged<uint16_t>(instance); break;
    case ScriptFieldType::Int:
    case ScriptFieldType::UInt: field.CopyDefaultFromManaged<uint32_t>(instance); break;
    case ScriptFieldType::Long:
    case ScriptFieldType::ULong: field.CopyDefaultFromManaged<uint64_t>(instance); break;
    case ScriptFieldType::Float: field.CopyDefaultFromManaged<float>(instance); break;
    case ScriptFieldType::Double: field.CopyDefaultFromManaged<double>(instance); break;
    case ScriptFieldType::Vector2: field.CopyDefaultFromManaged<Floats<2>>(instance); break;
    case ScriptFieldType::Vector3: field.CopyDefaultFromManaged<Floats<3>>(instance); break;
    case ScriptFieldType::Vector4: field.CopyDefaultFromManaged<Floats<4>>(instance); break;
    case ScriptFieldType::Bool: field.CopyDefaultFromManaged<bool>(instance); break;
    case ScriptFieldType::String: field.CopyDefaultFromManaged<Brenn::String>(instance); break;
    default: break; // entity and asset references have no default
    }
}

// Both users of this text print the numeric status beside it, so that a status which lands in
// "unknown error" can still be told apart.
const char* DescribeLoadStatus(Brenn::AssemblyLoadStatus status)
{
    switch (status) {
    case Brenn::AssemblyLoadStatus::Success: return "loaded";
    case Brenn::AssemblyLoadStatus::FileNotFound: return "file not found";
    case Brenn::AssemblyLoadStatus::FileLoadFailure: return "not a .NET assembly";
    case Brenn::AssemblyLoadStatus::InvalidFilePath: return "the file could not be loaded";
    case Brenn::AssemblyLoadStatus::UnknownContext: return "no load context";
    default: return "unknown error";
    }
}

// The result may point into the tag component, so it is good only while that component stays
// unchanged. The callers use it at once to format a message.
const char* NameOrUnnamed(Entity entity)
{
    const TagComponent* tag = entity.TryGetComponent<TagComponent>();
    return tag ? tag->Tag.c_str() : "Unnamed";
}

// Native code sees C# bool array elements as 4-byte 0/1 words, the storage's Bool element size.
template <typename T>
using ArrayElement = std::conditional_t<std::is_same_v<T, bool>, uint32_t, T>;

} // namespace

// Fills Default with the bytes of the field's value in the given object. A scalar takes sizeof(T)
// bytes, a string its UTF-8 text plus a zero, an array its elements back to back: an int array {1,
// 2, 3} gives 12 bytes. A bool array of three also gives 12, through ArrayElement, while a single
// bool gives 1.
template <typename T>
void FieldMetadata::CopyDefaultFromManaged(const Brenn::ManagedObject& instance)
{
    Default.clear();
    if (IsArray) {
        if constexpr (std::is_same_v<T, Brenn::String>) {
            // String arrays keep no default: their elements are texts the storage cannot hold.
            Brenn::InteropArray<Brenn::String> array;
            // The read hands over the array and each text in it, so both levels have to be freed
            // even though nothing is kept.
            instance.GetFieldValueRaw(Name, &array);
            for (int32_t i = 0; i < array.Length(); i++)
                array[i].Free();
            array.Free();
        } else {
            using Element = ArrayElement<T>;
            Brenn::InteropArray<Element> array;
            instance.GetFieldValueRaw(Name, &array);
            // A null or empty array leaves Default empty; the catalogue's DefaultLength of 1
            // covers that case.
            if (array.m_Elements && array.Length() > 0) {
                const auto* bytes = reinterpret_cast<const uint8_t*>(array.m_Elements);
                Default.assign(bytes, bytes + size_t(array.Length()) * sizeof(Element));
            }
            array.Free();
        }
        return;
    }
    if constexpr (std::is_same_v<T, Brenn::String>) {
        Brenn::String text;
        instance.GetFieldValueRaw(Name, &text);
        const std::string utf8 = text.IsNull() ? std::string() : TakeText(text);
        Default.assign(utf8.begin(), utf8.end());
        // The terminator is part of the stored layout: "abc" takes 4 bytes, and a null string is
        // stored like an empty one, as a single zero byte.
        Default.push_back(0);
    } else {
        // Zeroed first, so that a read which writes nothing yields a zero default instead of stray
        // stack bytes.
        T value{};
        instance.GetFieldValueRaw(Name, &value);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        Default.assign(bytes, bytes + sizeof(T));
    }
}

// A class name set on the field takes precedence over the general name of its type.
std::string FieldMetadata::GetManagedType() const
{
    return ManagedType.empty() ? std::string(GetManagedTypeName(Type)) : ManagedType;
}

// One set of hooks for the whole process, returned by mutable reference. They are looked up at
// each use, so a hook has to be set before the call it should affect; StartedHost, for one, is
// read only in Initialize.
ScriptEngineHooks& ScriptEngineHooks::Get()
{
    static ScriptEngineHooks s_Hooks;
    return s_Hooks;
}

ScriptEngine::ScriptEngine()
{
    for (ScriptMetadataMap* map : {&m_ClientScriptMetadata, &m_ServerScriptMetadata})
        map->rehash(8);
}

// Releases from the outside in. Script objects go while their context and host still exist,
// metadata goes before the assemblies whose types it points to, and the host goes last.
ScriptEngine::~ScriptEngine()
{
    m_InstanceStore.Clear();
    m_SceneRenderer = nullptr;
    m_SceneContext = nullptr;
    // These two are static and would outlive the engine, leaving a pointer to a scene that it no
    // longer keeps alive.
    s_SceneContextScene = nullptr;
    Registry::Watch(nullptr);
    m_ServerScriptMetadata.clear();
    m_ClientScriptMetadata.clear();
    m_ServerAssemblyData.reset();
    m_ClientAssemblyData.reset();
    m_CoreAssemblyData.reset();
    m_LoadContext.reset();
    m_Host.reset();
}

void ScriptEngine::Initialize()
{
    // A host supplied by the hook counts as already started: no settings or callbacks are applied
    // to it and the SDK check is skipped.
    if (const ScriptEngineHooks& hooks = ScriptEngineHooks::Get(); hooks.StartedHost) {
        m_Host = hooks.StartedHost();
        return;
    }
    m_Host = std::make_unique<Brenn::HostInstance>();

    // From the program's own directory: a player started in a writable folder must not load what lies there.
    const std::filesystem::path directory = ProgramDirectory() / "DotNet";
    Brenn::HostSettings settings;
    settings.Directory = directory.string();
    settings.MessageCallback = &ScriptEngine::OnManagedMessage;
    settings.MessageFilter = Brenn::MessageLevel::All;
    settings.ExceptionCallback = &ScriptEngine::OnManagedException;

    const Brenn::HostStatus status = m_Host->Initialize(std::move(settings));
    switch (status) {
    case Brenn::HostStatus::Success:
        break;
    case Brenn::HostStatus::ManagedAssemblyNotFound:
        ShowBox(fmt::format("Could not find Brenn.Managed.dll in directory {}", directory.string()), Platform::MessageBoxOk);
        std::exit(-1);
    case Brenn::HostStatus::ManagedInitError:
        ShowBox("Failed to initialize Brenn.Managed", Platform::MessageBoxOk);
        std::exit(-1);
    // No break is needed here because AskToDownload does not return. For the same reason a program
    // in runtime mode is offered the runtime installer and never gets to the SDK question.
    case Brenn::HostStatus::HostFXRNotFound:
        if (RuntimeMode::IsRuntime())
            AskToDownload(ScriptEngineSettings::RuntimeMissingText(), ScriptEngineSettings::RuntimeInstallerAddress);
        AskToDownload(ScriptEngineSettings::SDKMissingText(), ScriptEngineSettings::SDKInstallerAddress);
    default:
        std::exit(-1);
    }

    // Outside runtime mode a missing SDK also ends the process, so this check runs only once the
    // host is known to work.
    if (!RuntimeMode::IsRuntime())
        CheckSDK();
}

// Tells two failures apart. If the dotnet command cannot be started, nothing is known about SDKs
// and the program goes on with a warning; if it runs but lists none or returns an error code, the
// user is offered the installer and the process ends.
void ScriptEngine::CheckSDK()
{
    ProcessInfo info;
    info.FilePath = "dotnet";
    info.Arguments = {"--list-sdks"};
    info.RedirectOutput = true;
    const UUID process = ProcessHelper::StartProcess(info);
    if (process == 0) {
        TV_CORE_WARN("Failed to run 'dotnet --list-sdks' (could not start process). Skipping SDK check.");
        return;
    }
    ProcessResult result = ProcessHelper::WaitForProcess(process);
    // Trims the trailing line break for the log and also makes blank output count as empty: for
    // "\r\n" the search finds nothing, everything from position 0 is erased, and the test below
    // sees an empty list.
    const size_t end = result.Output.find_last_not_of(" \t\r\n");
    result.Output.erase(end == std::string::npos ? 0 : end + 1);
    if (result.Output.empty() || result.ExitCode != 0) {
        TV_CORE_ERROR("The .NET Runtime is installed but no .NET SDK was found (exit code: {}).", result.ExitCode);
        AskToDownload(ScriptEngineSettings::OnlyRuntimeText(), ScriptEngineSettings::SDKInstallerAddress);
    }
    TV_CORE_INFO("Installed .NET SDKs:\n{}", result.Output);
}

void ScriptEngine::Shutdown()
{
    // Cached types belong to the host, so the cache is emptied before the host stops. The engine
    // may have no host at this point, and then only the cache is cleared.
    Brenn::TypeCache::Get().Clear();
    if (m_Host)
        m_Host->Shutdown();
    m_Host.reset();
}

// The text is passed as an argument to "{}" and never as the format itself, since a script's
// message may contain braces. A level without a case of its own is dropped.
void ScriptEngine::OnManagedMessage(std::string_view text, Brenn::MessageLevel level)
{
    switch (level) {
    case Brenn::MessageLevel::Trace: TV_CORE_TRACE_TAG("Scripting", "{}", text); break;
    case Brenn::MessageLevel::Info: TV_CORE_INFO_TAG("Scripting", "{}", text); break;
    case Brenn::MessageLevel::Warn: TV_CORE_WARN_TAG("Scripting", "{}", text); break;
    case Brenn::MessageLevel::Error: TV_CORE_ERROR_TAG("Scripting", "{}", text); break;
    default: break;
    }
}

// Reports may be held back there; ShutdownRuntime flushes them before it takes the scripts down.
void ScriptEngine::OnManagedException(std::string_view text)
{
    ScriptExceptionReports::Report(text);
}

void ScriptEngine::InitializeRuntime(Ref<Project> project)
{
    // Without a host (tools activating a project, tests) there is nothing to load into.
    if (!m_Host)
        return;

    const std::filesystem::path scripts = ProgramDirectory() / "Resources" / "Scripts";
    // The core and the project assembly are both loaded into this one context, so unloading it in
    // ShutdownRuntime releases them together.
    m_LoadContext = std::make_unique<Brenn::AssemblyLoadContext>(
        m_Host->CreateAssemblyLoadContext("TovinLoadContext", scripts.string()));

    m_CoreAssemblyData = std::make_unique<AssemblyData>();
    const std::filesystem::path corePath = scripts / "Tovin-ScriptCore.dll";
    m_CoreAssemblyData->Assembly = &m_LoadContext->LoadAssembly(corePath.string());
    // Without it no script can run, and the glue would stop at the first class it misses instead of
    // saying why.
    const Brenn::AssemblyLoadStatus status = m_CoreAssemblyData->Assembly->GetLoadStatus();
    TV_CORE_VERIFY(status == Brenn::AssemblyLoadStatus::Success,
                   "The core script assembly '{}' could not be loaded: {} (load status {})", corePath.string(),
                   DescribeLoadStatus(status), int32_t(status));
    // Core classes derived from Entity enter the client metadata too, so their metadata can be
    // found by ID. They still do not count as valid project scripts, because IsValidScript also
    // asks the project assembly's own class list.
    BuildAssemblyCache(*m_CoreAssemblyData, m_ClientScriptMetadata);
    ScriptGlue::RegisterGlue(*m_CoreAssemblyData->Assembly);
}

void ScriptEngine::LoadProjectAssemblyRuntime(Buffer assembly)
{
    LoadAssemblyFromMemory(assembly, m_ClientAssemblyData, m_ClientScriptMetadata);
}

// Empty both when the assembly loaded and when no load was attempted, for example without a host.
// An empty result alone therefore does not mean that scripts are available.
std::string ScriptEngine::GetProjectAssemblyLoadError() const
{
    if (!m_ClientAssemblyData || !m_ClientAssemblyData->Assembly)
        return {};
    const Brenn::AssemblyLoadStatus status = m_ClientAssemblyData->Assembly->GetLoadStatus();
    if (status == Brenn::AssemblyLoadStatus::Success)
        return {};
    return fmt::format("{} (load status {})", DescribeLoadStatus(status), int32_t(status));
}

void ScriptEngine::LoadAssemblyFromMemory(const Buffer& assembly, std::unique_ptr<AssemblyData>& slot,
                                          ScriptMetadataMap& metadata)
{
    // The slot is replaced before anything can fail, so a failed load does not leave the previous
    // assembly's classes in use.
    slot = std::make_unique<AssemblyData>();
    // Running without a host is a supported state and stays silent. A host without a usable
    // context means that InitializeRuntime has not run or did not give one, and that is logged.
    if (!m_LoadContext || m_LoadContext->GetContextId() < 0) {
        if (m_Host)
            TV_CORE_ERROR_TAG("Scripting", "Cannot load a script assembly: no script runtime is active");
        return;
    }
    slot->Assembly = &m_LoadContext->LoadAssemblyFromMemory(assembly.Data, int64_t(assembly.Size));
    // An assembly that failed to load stays in the slot without classes:
    // GetProjectAssemblyLoadError reads its status from there, and IsValidScript finds no script
    // in it.
    if (slot->Assembly->GetLoadStatus() == Brenn::AssemblyLoadStatus::Success)
        BuildAssemblyCache(*slot, metadata);
}

void ScriptEngine::ShutdownRuntime()
{
    ScriptExceptionReports::Flush();
    // Network clients and servers a script left behind hold its listeners and call them from their threads.
    InternalCalls::DestroyScriptNetworkObjects();
    // Objects still held keep the collectible context alive and would call into it after it is gone.
    for (uint32_t i = 0; i < m_InstanceStore.GetElementCount(); i++)
        m_InstanceStore[i].Destroy();

    // Field metadata points at managed types and the assembly data at loaded assemblies, so both
    // are dropped before the context that provides them is unloaded.
    m_ClientScriptMetadata.clear();
    m_ServerScriptMetadata.clear();
    m_ClientAssemblyData.reset();
    m_CoreAssemblyData.reset();
    if (m_Host && m_LoadContext)
        m_Host->UnloadAssemblyLoadContext(*m_LoadContext);
    m_LoadContext.reset();
    // Cleared after the unload, so that GetTypeByName cannot return a type from the context that
    // has just gone. The host keeps running, and InitializeRuntime can be called again.
    Brenn::TypeCache::Get().Clear();
}

// Records every type of the assembly in Classes, but gives metadata only to those derived from
// Tovin.Entity. HoldsScript relies on this difference to tell scripts from helper classes.
void ScriptEngine::BuildAssemblyCache(AssemblyData& data, ScriptMetadataMap& metadataMap)
{
    Brenn::Type& entityClass = data.Assembly->GetType("Tovin.Entity");
    const auto& table = FieldTypeTable();

    for (Brenn::Type* type : data.Assembly->GetTypes()) {
        const std::string fullName = TakeText(type->GetFullName());
        // The ID comes from the full name alone, so a class keeps its ID when the assembly is
        // rebuilt, while renaming it or moving it to another namespace gives it a new one.
        const uint64_t scriptID = Identifier(fullName).GetHash();
        data.Classes[scriptID] = type;
        if (!type->IsSubclassOf(entityClass))
            continue;

        ScriptMetadata& metadata = metadataMap[scriptID];
        metadata.FullName = fullName;

        // Created without arguments just to see what the constructor and field initialisers leave
        // in the fields. If that fails, the fields are still catalogued, only without defaults.
        Brenn::ManagedObject instance = type->CreateInstanceRaw(nullptr, nullptr, 0);
        if (!instance.IsValid())
            TV_CORE_WARN_TAG("Scripting", "Could not create an instance of {} to read field defaults", fullName);

        for (Brenn::FieldInfo& field : type->GetFields()) {
            const std::string name = TakeText(field.GetName());
            if (IsBackingField(name))
                continue;
            Brenn::Type& declared = field.GetType();
            // A float[] is looked up as float and flagged as an array. Any other kind of array is
            // looked up under its own name.
            const bool isArray = declared.IsSZArray();
            Brenn::Type& lookup = isArray ? declared.GetElementType() : declared;
            auto fieldType = table.find(TakeText(lookup.GetFullName()));
            if (fieldType == table.end())
                continue;
            // A public field is accepted as it is; the attributes are read only for the others.
            if (field.GetAccessibility() != int32_t(Brenn::Accessibility::Public) && !HasShowInEditor(field))
                continue;
            // A field named ID is left out whatever its type or access.
            if (name == "ID")
                continue;

            // Field IDs include the class name, so equal names in two classes stay apart: Speed in
            // Game.Door is hashed as "Game.Door.Speed". Renaming either part changes the ID, and
            // values stored under the old one no longer match, which Instantiate treats as an
            // error.
            const uint32_t fieldID = Identifier(fmt::format("{}.{}", fullName, name)).GetHash();
            FieldMetadata& fieldMetadata = metadata.Fields[fieldID];
            fieldMetadata.Name = name;
            fieldMetadata.Type = fieldType->second;
            fieldMetadata.IsArray = isArray;
            fieldMetadata.DefaultLength = isArray ? 1 : 0; // an array without elements is stored as one zero element
            // For an array field this is the array type itself, while Type above names the
            // element.
            fieldMetadata.DeclaredType = &declared;
            fieldMetadata.Default.clear();
            if (instance.IsValid())
                ReadDefault(fieldMetadata, instance);
        }
    }
}

Brenn::Type* ScriptEngine::GetTypeByName(std::string_view fullName) const
{
    return Brenn::TypeCache::Get().GetTypeByName(fullName);
}

namespace {

// Both lists have to agree. A helper class is in Classes but has no metadata; a core class has
// client metadata but is not in the project's Classes.
bool HoldsScript(const std::unique_ptr<AssemblyData>& data, const ScriptMetadataMap& metadata, uint64_t scriptID)
{
    return data && data->Classes.contains(scriptID) && metadata.contains(scriptID);
}

} // namespace

// A domain other than Client or Server accepts a script that either side holds.
bool ScriptEngine::IsValidScript(EntityDomain domain, uint64_t scriptID) const
{
    const bool client = HoldsScript(m_ClientAssemblyData, m_ClientScriptMetadata, scriptID);
    const bool server = HoldsScript(m_ServerAssemblyData, m_ServerScriptMetadata, scriptID);
    switch (domain) {
    case EntityDomain::Client: return client;
    case EntityDomain::Server: return server;
    default: return client || server;
    }
}

// For Client and Server the slot is returned without a look at the script ID, and it may be null,
// so callers check IsValidScript first. For Both, the client assembly wins when the two hold the
// script.
AssemblyData* ScriptEngine::GetAssemblyDataForScript(EntityDomain domain, uint64_t scriptID) const
{
    if (domain == EntityDomain::Client)
        return m_ClientAssemblyData.get();
    if (domain == EntityDomain::Server)
        return m_ServerAssemblyData.get();
    if (domain == EntityDomain::Both) {
        if (IsValidScript(EntityDomain::Client, scriptID))
            return m_ClientAssemblyData.get();
        if (IsValidScript(EntityDomain::Server, scriptID))
            return m_ServerAssemblyData.get();
    }
    TV_CORE_VERIFY(false);
    return nullptr;
}

// For IDs known to exist: an unknown one fails the verify. The client entry is preferred, and the
// reference lasts until the metadata is cleared.
const ScriptMetadata& ScriptEngine::GetScriptMetadata(uint64_t scriptID) const
{
    if (auto it = m_ClientScriptMetadata.find(scriptID); it != m_ClientScriptMetadata.end())
        return it->second;
    auto it = m_ServerScriptMetadata.find(scriptID);
    TV_CORE_VERIFY(it != m_ServerScriptMetadata.end());
    return it->second;
}

// The lookup for IDs that may be unknown: it returns null where GetScriptMetadata would fail its
// verify. It searches the client metadata.
const ScriptMetadata* ScriptEngine::FindScriptMetadata(uint64_t scriptID) const
{
    auto it = m_ClientScriptMetadata.find(scriptID);
    return it != m_ClientScriptMetadata.end() ? &it->second : nullptr;
}

const std::string& ScriptEngine::GetScriptTypeName(EntityDomain domain, uint64_t scriptID) const
{
    TV_CORE_VERIFY(IsValidScript(domain, scriptID));
    // Makes the same choice as GetAssemblyDataForScript: for an entity in both domains the name
    // comes from the client side if that side holds the script.
    const bool client = domain == EntityDomain::Client ||
                        (domain != EntityDomain::Server && IsValidScript(EntityDomain::Client, scriptID));
    return (client ? m_ClientScriptMetadata : m_ServerScriptMetadata).at(scriptID).FullName;
}

void ScriptEngine::SetSceneContext(Ref<Scene> scene)
{
    m_SceneContext = std::move(scene);
    // Read from the member because the parameter has been moved from. The static is a plain
    // pointer, kept valid by the reference in m_SceneContext, so the two must change together.
    s_SceneContextScene = m_SceneContext.Raw();
    Registry::Watch(s_SceneContextScene ? &s_SceneContextScene->GetRegistry() : nullptr);
}

void ScriptEngine::SetSceneRenderer(Ref<SceneRenderer> renderer) { m_SceneRenderer = std::move(renderer); }

// Without a scene context there is no value at all, which a caller can tell apart from timings of
// zero.
std::optional<SceneTimings> ScriptEngine::GetActiveSceneTimings() const
{
    if (!m_SceneContext)
        return std::nullopt;
    return SceneTimings{m_SceneContext->GetScriptUpdateTimeMs(), m_SceneContext->GetPhysicsStepTimeMs()};
}

namespace {

constexpr const char* AssignableAttribute = "Tovin.EditorAssignableAttribute";

// Relies on the order of the enumerators: the types from Entity to Scene are stored as 64-bit IDs
// and become objects on the managed side. A new reference type has to be placed within that range.
bool IsReference(ScriptFieldType type) { return type >= ScriptFieldType::Entity && type <= ScriptFieldType::Scene; }

// Instances travel as untyped pointers to managed objects in the instance store. The pointer must
// not be null; IsLive tests that before it calls this.
Brenn::ManagedObject& LiveObject(const void* instance)
{
    return *static_cast<Brenn::ManagedObject*>(const_cast<void*>(instance));
}

// The bytes of an array crossing to the managed side: elements in global memory, which the managed side
// copies and this side frees.
struct OutgoingArray {
    Brenn::InteropArray<uint8_t> Array;

    OutgoingArray(const void* data, uint64_t size, uint32_t elementSize)
    {
        // Only whole elements cross: 10 bytes of 4-byte elements give a length of 2 and 8 bytes
        // copied. An element size of 0 gives an empty array and avoids the division.
        const int32_t length = elementSize ? int32_t(size / elementSize) : 0;
        Array = Brenn::InteropArray<uint8_t>::New(int32_t(length * elementSize));
        // New was given a byte count, but the managed side expects the number of elements: three
        // floats are allocated as 12 and then marked as 3. If there is no memory block, the length
        // is 0.
        Array.m_Length = Array.m_Elements ? length : 0;
        if (Array.m_Elements)
            std::memcpy(Array.m_Elements, data, size_t(length) * elementSize);
    }
    ~OutgoingArray()
    {
        if (Array.m_Elements)
            Brenn::Memory::FreeHGlobal(Array.m_Elements);
    }
};

} // namespace

// Stored-layout bytes into the live object's field. Reference fields get an object of the field's class made
// from the stored ID, or null for ID 0 and for an entity the scene does not hold.
void ScriptEngine::WriteLiveField(const void* instance, const FieldStorage& field, const void* data, uint64_t size) const
{
    const Brenn::ManagedObject& object = LiveObject(instance);
    const uint32_t elementSize = GetScriptFieldTypeSize(field.Type);
    if (field.IsArray()) {
        if (field.Type == ScriptFieldType::String)
            return; // string arrays are not stored
        if (IsReference(field.Type)) {
            WriteLiveReferences(object, field, data, size);
            return;
        }
        OutgoingArray array(data, size, elementSize);
        object.SetFieldValueRaw(field.Name, &array.Array);
        return;
    }
    if (field.Type == ScriptFieldType::String) {
        const char* text = static_cast<const char*>(data);
        // The length is bounded by size, so a stored text without a terminator is not read past
        // its end. Null data is written as an empty string.
        Brenn::String value = Brenn::String::New(std::string_view(text ? text : "", text ? strnlen(text, size) : 0));
        object.SetFieldValueRaw(field.Name, &value); // the managed side frees it
        return;
    }
    // A single bool is stored in one byte, unlike the 4-byte elements of a bool array, so the
    // general size would reject it.
    const uint32_t expected = field.Type == ScriptFieldType::Bool ? 1 : elementSize;
    if (size < expected) {
        TV_CORE_ERROR_TAG("Scripting", "Field '{}' holds {} bytes, {} expected", field.Name, size, expected);
        return;
    }
    if (field.Type == ScriptFieldType::Bool) {
        // Widened to a 32-bit word for the managed side, with each non-zero byte turned into 1: a
        // stored 5 arrives as 1.
        const int32_t value = *static_cast<const uint8_t*>(data) != 0 ? 1 : 0;
        object.SetFieldValueRaw(field.Name, &value);
        return;
    }
    if (!IsReference(field.Type)) {
        object.SetFieldValueRaw(field.Name, data);
        return;
    }
    uint64_t id = 0;
    std::memcpy(&id, data, sizeof(id));
    // The object has to stay in this variable until the write is done, because only its handle is
    // passed on. What crosses is the address of the handle, and a null handle sets the field to
    // null.
    Brenn::ManagedObject value = MakeReference(field.Type, id);
    void* handle = value.GetHandle();
    object.SetFieldValueRaw(field.Name, &handle);
}

// An object of the reference field's class made from the ID; none for ID 0, for an entity the scene does
// not hold, or when the core assembly has no such class.
Brenn::ManagedObject ScriptEngine::MakeReference(ScriptFieldType type, uint64_t id) const
{
    // Only entities are checked against the scene, so without a scene context no entity reference
    // is made. IDs of the other reference types are passed on unchecked to the constructor, which
    // takes the ID as its one argument.
    const bool named = id != 0 && (type != ScriptFieldType::Entity ||
                                   (m_SceneContext && m_SceneContext->TryGetEntityWithUUID(id).IsValid()));
    Brenn::Type* managedType = named ? GetTypeByName(GetManagedTypeName(type)) : nullptr;
    if (!managedType)
        return {};
    const void* arguments[] = {&id};
    const int32_t codes[] = {int32_t(Brenn::TypeCode::UInt64)};
    return managedType->CreateInstanceRaw(arguments, codes, 1);
}

// An array of reference IDs crosses as the handles of objects made from them (null where none is made);
// the managed side keeps the objects, these handles go when the call returns.
void ScriptEngine::WriteLiveReferences(const Brenn::ManagedObject& object, const FieldStorage& field, const void* data,
                                       uint64_t size) const
{
    const size_t count = size_t(size / sizeof(uint64_t));
    std::vector<Brenn::ManagedObject> elements;
    // Reserved in full so that the objects stay in place while their handles are gathered. The
    // vector also keeps them alive until the array has been written.
    elements.reserve(count);
    std::vector<void*> handles(count, nullptr);
    for (size_t i = 0; i < count; i++) {
        uint64_t id = 0;
        std::memcpy(&id, static_cast<const uint8_t*>(data) + i * sizeof(id), sizeof(id));
        handles[i] = elements.emplace_back(MakeReference(field.Type, id)).GetHandle();
    }
    // The elements are now pointers to handles and no longer the stored IDs, hence the pointer
    // size instead of the field type's size.
    OutgoingArray array(handles.data(), count * sizeof(void*), sizeof(void*));
    object.SetFieldValueRaw(field.Name, &array.Array);
}

// The live object's field in the stored layout; false when the field cannot be read that way.
bool ScriptEngine::ReadLiveField(const void* instance, const FieldStorage& field, Buffer& out) const
{
    const Brenn::ManagedObject& object = LiveObject(instance);
    // Whatever the buffer held is released first, so a false result leaves it empty.
    out.Release();
    if (field.IsArray()) {
        Brenn::InteropArray<uint8_t> array;
        object.GetFieldValueRaw(field.Name, &array);
        // A negative length counts as 0. For three floats this gives 12 bytes.
        const uint64_t size = uint64_t(std::max(array.Length(), 0)) * GetScriptFieldTypeSize(field.Type);
        out.Allocate(size);
        out.ZeroInitialize();
        // The texts of a string array are not copied out, but each was handed over by the read and
        // has to be freed before the block that holds them.
        if (field.Type == ScriptFieldType::String) {
            auto* texts = reinterpret_cast<Brenn::String*>(array.m_Elements);
            for (int32_t i = 0; texts && i < array.Length(); i++)
                texts[i].Free();
        } else if (array.m_Elements && size) {
            std::memcpy(out.Data, array.m_Elements, size);
        }
        if (array.m_Elements && array.Length() != 0)
            Brenn::Memory::FreeHGlobal(array.m_Elements);
        return true;
    }
    if (field.Type == ScriptFieldType::String) {
        Brenn::String text;
        object.GetFieldValueRaw(field.Name, &text);
        const std::string utf8 = text.IsNull() ? std::string() : TakeText(text);
        // One byte more for the terminator, the same layout as a string default: a null or empty
        // text becomes a single zero byte.
        out.Allocate(utf8.size() + 1);
        std::memcpy(out.Data, utf8.c_str(), utf8.size() + 1);
        return true;
    }
    // One byte for a single bool, to match what WriteLiveField accepts. A type without a size
    // cannot be read as a plain value.
    const uint32_t size = field.Type == ScriptFieldType::Bool ? 1 : GetScriptFieldTypeSize(field.Type);
    if (size == 0)
        return false;
    out.Allocate(size);
    out.ZeroInitialize();
    object.GetFieldValueRaw(field.Name, out.Data);
    return true;
}

// An object the runtime's shutdown destroyed is empty: calls on it do nothing.
bool ScriptEngine::IsLive(const void* instance) const { return instance && LiveObject(instance).IsValid(); }

// Without a live object the result is false and the buffer is left as it was.
bool ScriptEngine::GetFieldValue(const FieldStorage& field, Buffer& out) const
{
    return IsLive(field.Instance) && ReadLiveField(field.Instance, field, out);
}

// Read into a value-sized block on the stack, as ReadLiveField reads into its buffer.
bool ScriptEngine::GetFieldScalar(const FieldStorage& field, void* out, uint64_t size) const
{
    if (field.IsArray() || field.Type == ScriptFieldType::String || !IsLive(field.Instance))
        return false;
    // A caller may ask for fewer bytes than the field has, but not for more: 4 bytes of a Vector3
    // give its first float, while 16 are refused because it has only 12. The 16-byte block is
    // large enough for a Vector4.
    const uint32_t fieldSize = field.Type == ScriptFieldType::Bool ? 1 : GetScriptFieldTypeSize(field.Type);
    alignas(16) uint8_t value[16] = {};
    if (fieldSize < size || fieldSize > sizeof(value))
        return false;
    LiveObject(field.Instance).GetFieldValueRaw(field.Name, value);
    std::memcpy(out, value, size);
    return true;
}

// Changes only the live object, not the field's stored value. Without a live object the call has
// no effect.
void ScriptEngine::SetFieldValue(const FieldStorage& field, const void* data, uint64_t size) const
{
    if (IsLive(field.Instance))
        WriteLiveField(field.Instance, field, data, size);
}

bool ScriptEngine::HasManagedType(const std::string& fullName) const
{
    return GetTypeByName(fullName) != nullptr;
}

// Also false while the attribute's own class is not loaded, so no type counts as assignable before
// the core assembly is in.
bool ScriptEngine::IsAssignableType(const std::string& fullName) const
{
    Brenn::Type* type = GetTypeByName(fullName);
    Brenn::Type* attribute = GetTypeByName(AssignableAttribute);
    return type && attribute && type->HasAttribute(*attribute);
}

// The instance is the number Instantiate returned, which is the address of the managed object; 0
// or a destroyed object makes the call do nothing.
void ScriptEngine::InvokeMethod(uint64_t instance, const std::string& method, std::optional<float> argument) const
{
    const void* object = reinterpret_cast<const void*>(uintptr_t(instance));
    if (!IsLive(object))
        return;
    // Stays in scope until the function returns, so it covers the managed call on either path
    // below.
    ScriptCallScope call(LiveObject(object), method);
    if (!argument) {
        LiveObject(object).InvokeMethodRaw(method, nullptr, nullptr, 0);
        return;
    }
    const float value = *argument;
    // Arguments are passed as pointers to their values, with a type code for each, so the value
    // has to outlive the call.
    const void* arguments[] = {&value};
    const int32_t codes[] = {int32_t(Brenn::TypeCode::Single)};
    LiveObject(object).InvokeMethodRaw(method, arguments, codes, 1);
}

void ScriptEngine::InvokeMethod(uint64_t instance, const std::string& method, const GraphEvent& event) const
{
    const void* object = reinterpret_cast<const void*>(uintptr_t(instance));
    if (!IsLive(object))
        return;
    ScriptCallScope call(LiveObject(object), method);
    const void* record = event.Bytes.data();
    // The argument is itself a pointer, so the address of that pointer is passed. The method
    // receives the address of the event's own bytes and may use it only during the call.
    const void* arguments[] = {&record};
    const int32_t codes[] = {int32_t(Brenn::TypeCode::Auto)};
    LiveObject(object).InvokeMethodRaw(method, arguments, codes, 1);
}

void ScriptEngine::InvokeMethodWithEntity(uint64_t instance, const std::string& method, UUID entityID) const
{
    const void* object = reinterpret_cast<const void*>(uintptr_t(instance));
    if (!IsLive(object))
        return;
    ScriptCallScope call(LiveObject(object), method);
    // The entity crosses as its plain 64-bit ID, so the method has to take an unsigned 64-bit
    // number and not an entity object.
    const uint64_t value = uint64_t(entityID);
    const void* arguments[] = {&value};
    const int32_t codes[] = {int32_t(Brenn::TypeCode::UInt64)};
    LiveObject(object).InvokeMethodRaw(method, arguments, codes, 1);
}

void ScriptEngine::InvokeStaticMethod(const std::string& className, const std::string& method, float argument) const
{
    // A class name that is not found is ignored without a message.
    Brenn::Type* type = GetTypeByName(className);
    if (!type)
        return;
    ScriptCallScope call(className, method);
    const void* arguments[] = {&argument};
    const int32_t codes[] = {int32_t(Brenn::TypeCode::Single)};
    type->InvokeStaticMethodRaw(method, arguments, codes, 1, nullptr);
}

// Creates the entity's script object and returns its address as a number, or 0 when the script is
// not valid in the entity's domain. The storage must already have an entry for the entity, and the
// current scene must hold the entity; both are verified.
uint64_t ScriptEngine::Instantiate(UUID entityID, ScriptStorage& storage, uint64_t argument)
{
    auto it = storage.EntityStorage.find(entityID);
    TV_CORE_VERIFY(it != storage.EntityStorage.end());
    Scene& scene = *GetSceneContext();
    Entity entity = scene.GetEntityWithUUID(entityID);
    TV_CORE_VERIFY(entity.IsValid());
    EntityScriptStorage& entityStorage = it->second;
    if (!IsValidScript(entity.GetDomain(), entityStorage.ScriptID))
        return 0;

    // The lookup cannot miss: IsValidScript has just confirmed that the assembly chosen here has
    // the class.
    Brenn::Type* type = GetAssemblyDataForScript(entity.GetDomain(), entityStorage.ScriptID)->Classes.at(entityStorage.ScriptID);
    const ScriptMetadata* metadata = FindScriptMetadata(entityStorage.ScriptID);
    const void* arguments[] = {&argument};
    const int32_t codes[] = {int32_t(Brenn::TypeCode::UInt64)};
    void* object = nullptr;
    {
        // The block ends the scope after construction, so the field writes below are not
        // attributed to the constructor.
        ScriptCallScope call(metadata ? std::string_view(metadata->FullName) : std::string_view(), ".ctor");
        // The address of the stored object serves as the instance from here on, in the storage, in
        // each field and in the returned number, so the object must not move within the store.
        object = m_InstanceStore.Insert(type->CreateInstanceRaw(arguments, codes, 1)).second;
    }
    entityStorage.Instance = object;
    // Only given values go in: a field left at the class's default keeps what the constructor made of it.
    for (auto& [fieldID, field] : entityStorage.Fields) {
        TV_CORE_VERIFY(metadata, "Could not instantiate entity {} ({}), script ID {} not found in script metadata.",
                       NameOrUnnamed(entity), uint64_t(entityID), entityStorage.ScriptID);
        // Each stored field has to exist in the class as it is now, even one with no value to
        // write.
        auto fieldMetadata = metadata->Fields.find(fieldID);
        TV_CORE_VERIFY(fieldMetadata != metadata->Fields.end(),
                       "Could not instantiate entity {} ({}), field ID {} not found in script metadata.",
                       NameOrUnnamed(entity), uint64_t(entityID), fieldID);
        if (field.Stored)
            WriteLiveField(object, field, field.Value.Data, field.Value.Size);
        // Linked after the stored value is in. From now on GetFieldValue and SetFieldValue reach
        // the live object through this pointer.
        field.Instance = object;
    }
    return uint64_t(reinterpret_cast<uintptr_t>(object));
}

// Has to run while the scene still holds the entity and the script is still catalogued, so before
// the entity is removed and before ShutdownRuntime clears the metadata.
void ScriptEngine::DestroyInstance(UUID entityID, ScriptStorage& storage)
{
    auto it = storage.EntityStorage.find(entityID);
    TV_CORE_VERIFY(it != storage.EntityStorage.end());
    Entity entity = GetSceneContext()->GetEntityWithUUID(entityID);
    TV_CORE_VERIFY(entity.IsValid());
    EntityScriptStorage& entityStorage = it->second;
    TV_CORE_VERIFY(IsValidScript(entity.GetDomain(), entityStorage.ScriptID));
    // The fields are unlinked before the object is destroyed, so none of them is left pointing at
    // it. Their stored values remain for the next Instantiate.
    for (auto& [fieldID, field] : entityStorage.Fields)
        field.Instance = nullptr;
    if (entityStorage.Instance)
        static_cast<Brenn::ManagedObject*>(entityStorage.Instance)->Destroy();
    // Null marks the entity as having no object, so a second call skips the Destroy.
    entityStorage.Instance = nullptr;
}

} // namespace Tovin
