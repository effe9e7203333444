#pragma once

#include <string>

#include <fmt/format.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::InternalCalls {

// A script's broken precondition (a stale entity ID, a missing component): the text a Verify would give,
// logged at error level; the call then returns its default and the player runs on.
inline void ReportBrokenPrecondition(const std::string& text) { Log::Write(Log::Type::Core, LogSeverity::Error, text); }

// The component access of the internal calls: the entity's T, or null after the report.
template <typename T>
T* FindScriptComponent(Entity entity)
{
    if (!entity.IsValid()) [[unlikely]] {
        ReportBrokenPrecondition(Log::MakeVerifyPrefix(__FILE__, __LINE__));
        return nullptr;
    }
    T* component = entity.TryGetComponent<T>();
    if (!component) [[unlikely]]
        ReportBrokenPrecondition(
            fmt::format("{}: Entity doesn't have component!", Log::MakeVerifyPrefix(__FILE__, __LINE__)));
    return component;
}

} // namespace Tovin::InternalCalls
