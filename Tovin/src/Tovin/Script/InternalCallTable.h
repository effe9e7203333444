#pragma once

#include <atomic>
#include <span>

namespace Tovin {

// One native function of "Tovin.InternalCalls": its field name and the function.
struct InternalCallEntry {
    const char* Name;
    void* Function;
};

// The 555 entries in registration order, generated from Script/InternalCalls.list.
std::span<const InternalCallEntry> GetInternalCallTable();

namespace InternalCalls {
// The body of an entry not built yet: logs "Internal call {name} is not available yet" once per entry
// (error, tag "Scripting"); reported is that entry's own flag.
void ReportUnavailableInternalCall(std::atomic<bool>& reported, const char* name);
} // namespace InternalCalls

} // namespace Tovin
