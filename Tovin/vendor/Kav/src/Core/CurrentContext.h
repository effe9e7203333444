#pragma once

namespace Kav {

class KavContext;

// The editor context the calling thread works for; null on a new thread until it sets one. Each worker of the
// component sets its context before any other work.
KavContext* GetCurrentContext();
void SetCurrentContext(KavContext* context);

} // namespace Kav
