/*
 * Fills the fake script registry with the metadata of the sample's script classes, so that scenes
 * naming them can be read and written without a managed runtime. The registry is shared by the
 * whole process: callers run the function before they touch such a scene and call
 * FakeScripts::Reset when they are done.
 */
#pragma once

#include <cstdint>

#include "Support/FakeScripts.h"
#include "Tovin/Core/Identifier.h"

namespace Tovin::Testing {

// The sample's script classes as its script assembly declares them (SandboxProject/Scripts), known to the
// engine over the fake managed side: scenes then read and write their script blocks as the build's runtime
// does.
inline void KnowTheSandboxScripts()
{
    // Starting from an empty registry lets the function be called again and again, as before every
    // build, with the same result.
    FakeScripts::Reset();
    ScriptMetadata greeter;
    greeter.FullName = "Sandbox.Greeter";
    // The field is keyed by the hash of its class-qualified name, while the metadata carries the
    // short name.
    greeter.Fields[Identifier("Sandbox.Greeter.Speed").GetHash()] = {"Speed", DataType::Int, false, 0, "", {7, 0, 0, 0}};
    FakeScripts::AddScript(Identifier("Sandbox.Greeter").GetHash(), greeter);
    ScriptMetadata recordOnStart;
    recordOnStart.FullName = "Sandbox.RecordOnStart";
    // The key is the hash of the same text as FullName; the two strings must be changed together.
    FakeScripts::AddScript(Identifier("Sandbox.RecordOnStart").GetHash(), recordOnStart);
    ScriptMetadata prober;
    prober.FullName = "Sandbox.Prober";
    FakeScripts::AddScript(Identifier("Sandbox.Prober").GetHash(), prober);
    ScriptMetadata speakerProbe;
    speakerProbe.FullName = "Sandbox.SpeakerProbe";
    FakeScripts::AddScript(Identifier("Sandbox.SpeakerProbe").GetHash(), speakerProbe);
    ScriptMetadata bellProbe;
    bellProbe.FullName = "Sandbox.BellProbe";
    FakeScripts::AddScript(Identifier("Sandbox.BellProbe").GetHash(), bellProbe);
    ScriptMetadata lamp;
    lamp.FullName = "Sandbox.Lamp";
    FakeScripts::AddScript(Identifier("Sandbox.Lamp").GetHash(), lamp);
    ScriptMetadata policyArm;
    policyArm.FullName = "Sandbox.PolicyArm";
    FakeScripts::AddScript(Identifier("Sandbox.PolicyArm").GetHash(), policyArm);
    ScriptMetadata captureProbe;
    captureProbe.FullName = "Sandbox.CaptureProbe";
    FakeScripts::AddScript(Identifier("Sandbox.CaptureProbe").GetHash(), captureProbe);
    ScriptMetadata mocap;
    mocap.FullName = "Sandbox.Mocap";
    FakeScripts::AddScript(Identifier("Sandbox.Mocap").GetHash(), mocap);
    ScriptMetadata waver;
    waver.FullName = "Sandbox.Waver";
    FakeScripts::AddScript(Identifier("Sandbox.Waver").GetHash(), waver);
    ScriptMetadata netProbe;
    netProbe.FullName = "Sandbox.NetProbe";
    FakeScripts::AddScript(Identifier("Sandbox.NetProbe").GetHash(), netProbe);
}

} // namespace Tovin::Testing
