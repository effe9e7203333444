#pragma once

#include <cstdint>
#include <unordered_set>

#include "Tovin/Scene/Components/EntityDomain.h"

namespace Tovin {

// The script engine's class look-up, standing in until the .NET host exists: a script ID is valid
// when it was registered, whatever the slot.
class ScriptEngine {
public:
    static ScriptEngine& GetInstance()
    {
        static ScriptEngine s_Instance;
        return s_Instance;
    }

    bool IsValidScript(EntityDomain, uint64_t scriptID) const { return m_KnownScripts.contains(scriptID); }

    void AddKnownScript(uint64_t scriptID) { m_KnownScripts.insert(scriptID); }
    void ClearKnownScripts() { m_KnownScripts.clear(); }

private:
    std::unordered_set<uint64_t> m_KnownScripts;
};

} // namespace Tovin
