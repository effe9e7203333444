/*
 * Holds the installed sink in one atomic pointer, null until Set; the sink is not owned and must
 * outlive its use.
 */
#include "Tovin/Core/ApplicationSink.h"

#include <atomic>

namespace Tovin {

namespace {

std::atomic<const ApplicationSink*> s_Sink = nullptr;

} // namespace

void ApplicationSink::Set(const ApplicationSink* sink) { s_Sink.store(sink); }

const ApplicationSink* ApplicationSink::Get() { return s_Sink.load(); }

} // namespace Tovin
