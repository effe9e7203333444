#include "InternalCalls.g.h"
#include "Tovin/Core/ExternalActionGate.h"
#include "Tovin/Script/ScriptCall.h"

// Lock-step with an outside client: the gate holds each simulation step until the client's action.
namespace Tovin::InternalCalls {

void ExternalActionGate_SetGateActive(int32_t active)
{
    ScriptCall call("ExternalActionGate_SetGateActive");
    ExternalActionGate::SetActive(active != 0);
}

void ExternalActionGate_SignalActionReady()
{
    ScriptCall call("ExternalActionGate_SignalActionReady");
    ExternalActionGate::SignalActionReady();
}

} // namespace Tovin::InternalCalls
