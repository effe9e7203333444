#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Tovin/Core/Verify.h"
#include "Tovin/Scene/Components/EntityDomain.h"
#include "Tovin/Script/FieldStorage.h"

namespace Tovin {

// A managed call made through the stand-in: on an instance, or static on a class (Instance 0).
struct ManagedCall {
    uint64_t Instance = 0;
    std::string ClassName; // static calls only
    std::string Method;
    std::optional<float> Argument;
};

struct FieldMetadata {
    std::string Name;
    DataType Type = DataType::Int;
    bool IsArray = false;
    uint32_t DefaultLength = 0; // elements of a new array field
};

// A reflected script class: its full name and its editable fields by field ID.
struct ScriptMetadata {
    std::string FullName;
    std::unordered_map<uint32_t, FieldMetadata> Fields;
};

// The script engine's class look-up, standing in until the .NET host exists: a script ID is valid
// when it was registered, whatever the slot. Tests register classes with their fields. Managed calls
// are recorded in order; OnCall, when set, runs inside each call as a script body would.
class ScriptEngine {
public:
    static ScriptEngine& GetInstance()
    {
        static ScriptEngine s_Instance;
        return s_Instance;
    }

    bool IsValidScript(EntityDomain, uint64_t scriptID) const { return m_KnownScripts.contains(scriptID); }

    // Fatal for an unknown script.
    const ScriptMetadata& GetScriptMetadata(uint64_t scriptID) const
    {
        auto it = m_Metadata.find(scriptID);
        TV_CORE_VERIFY(it != m_Metadata.end());
        return it->second;
    }

    void AddKnownScript(uint64_t scriptID) { AddScript(scriptID, {}); }
    void AddScript(uint64_t scriptID, ScriptMetadata metadata)
    {
        m_KnownScripts.insert(scriptID);
        m_Metadata[scriptID] = std::move(metadata);
    }
    void ClearKnownScripts()
    {
        m_KnownScripts.clear();
        m_Metadata.clear();
    }

    bool HasManagedType(const std::string& name) const { return m_KnownTypes.contains(name); }
    void AddManagedType(const std::string& name) { m_KnownTypes.insert(name); }

    void InvokeMethod(uint64_t instance, const std::string& method, std::optional<float> argument = {})
    {
        Record({instance, {}, method, argument});
    }
    void InvokeStaticMethod(const std::string& className, const std::string& method, float argument)
    {
        Record({0, className, method, argument});
    }

    std::vector<ManagedCall>& GetCalls() { return m_Calls; }
    std::function<void(const ManagedCall&)> OnCall;

    // Known scripts, types, recorded calls and the call hook.
    void Reset()
    {
        m_KnownScripts.clear();
        m_Metadata.clear();
        m_KnownTypes.clear();
        m_Calls.clear();
        OnCall = nullptr;
    }

private:
    void Record(ManagedCall call)
    {
        m_Calls.push_back(call);
        if (OnCall)
            OnCall(call);
    }

    std::unordered_set<uint64_t> m_KnownScripts;
    std::unordered_set<std::string> m_KnownTypes;
    std::vector<ManagedCall> m_Calls;
    std::unordered_map<uint64_t, ScriptMetadata> m_Metadata;
};

} // namespace Tovin
