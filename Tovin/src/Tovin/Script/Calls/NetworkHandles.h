#pragma once

namespace Tovin::InternalCalls {

// Destroys every network client and server a script made and did not destroy (their threads joined, their
// listeners released), so none calls into a script runtime that is going away. Main thread.
void DestroyScriptNetworkObjects();

} // namespace Tovin::InternalCalls
