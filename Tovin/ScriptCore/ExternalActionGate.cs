namespace Tovin
{
    // Lock-step with an outside client: while the gate is active, each simulation step waits for one
    // SignalActionReady.
    public static class ExternalActionGate
    {
        public static unsafe void SetGateActive(bool active) => InternalCalls.ExternalActionGate_SetGateActive(active ? 1 : 0);
        public static unsafe void SignalActionReady() => InternalCalls.ExternalActionGate_SignalActionReady();
    }
}
