/*
 * Forwards calls by method name to the script engine for one managed object. Each form verifies
 * the handle first, so a default-constructed object, whose handle is 0, fails here and not inside
 * the engine.
 */
#include "Tovin/Script/CSharpObject.h"

#include "Tovin/Core/Verify.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin {

void CSharpObject::Invoke(const std::string& method, std::optional<float> argument) const
{
    TV_CORE_VERIFY(m_Handle);
    ScriptEngine::GetInstance().InvokeMethod(m_Handle, method, argument);
}

void CSharpObject::Invoke(const std::string& method, const GraphEvent& event) const
{
    TV_CORE_VERIFY(m_Handle);
    ScriptEngine::GetInstance().InvokeMethod(m_Handle, method, event);
}

void CSharpObject::InvokeWithEntity(const std::string& method, UUID entityID) const
{
    TV_CORE_VERIFY(m_Handle);
    ScriptEngine::GetInstance().InvokeMethodWithEntity(m_Handle, method, entityID);
}

} // namespace Tovin
