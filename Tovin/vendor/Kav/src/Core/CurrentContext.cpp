/*
 * Keeps one context pointer per thread, stored and returned as given, without ownership.
 */
#include "Core/CurrentContext.h"

namespace Kav {

namespace {
    thread_local KavContext* t_CurrentContext = nullptr;
}

KavContext* GetCurrentContext() { return t_CurrentContext; }

void SetCurrentContext(KavContext* context) { t_CurrentContext = context; }

} // namespace Kav
