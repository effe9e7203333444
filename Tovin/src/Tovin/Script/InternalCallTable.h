#pragma once

#include <atomic>
#include <span>

namespace Tovin {

// One native function of "Tovin.InternalCalls": its field name and the function.
struct InternalCallEntry {
    const char* Name;
    void* Function;
};

// The entries in registration order, generated from Script/InternalCalls.list (555 of them). The table names
// the call bodies of every system, so it is compiled into the systems' start-up, which hands it to the script
// host; empty before that.
std::span<const InternalCallEntry> GetInternalCallTable();
void SetInternalCallTable(std::span<const InternalCallEntry> table);
// The generated table itself (InternalCallTable.g.cpp, in the start-up).
std::span<const InternalCallEntry> GetGeneratedInternalCallTable();

namespace InternalCalls {
// The body of an entry not built yet: logs "Internal call {name} is not available yet" once per entry
// (error, tag "Scripting"); reported is that entry's own flag.
void ReportUnavailableInternalCall(std::atomic<bool>& reported, const char* name);
} // namespace InternalCalls

} // namespace Tovin
