/*
 * Keeps one process-wide flag in a file-local variable, reached through two static accessors.
 */
#include "Tovin/Core/RuntimeMode.h"

namespace Tovin {

namespace {

bool s_IsRuntime = false;

} // namespace

bool RuntimeMode::IsRuntime() { return s_IsRuntime; }

void RuntimeMode::SetIsRuntime(bool isRuntime) { s_IsRuntime = isRuntime; }

} // namespace Tovin
