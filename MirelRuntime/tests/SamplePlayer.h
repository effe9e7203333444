#pragma once

#include <cstdint>
#include <functional>

#include "RuntimeApplication.h"
#include "Tovin/Application/ProcessLifetime.h"
#include "Tovin/Core/Layer.h"

namespace Tovin::Testing {

// The player on the build's packed sample project and the Vulkan device, at a size and for a number of frames,
// with one more layer (the test's probe) pushed after the player's own.
struct SamplePlayerRun {
    uint32_t Width = 480;
    uint32_t Height = 270;
    uint64_t Frames = 0;
    std::function<Layer*()> Probe;
};

inline SamplePlayerRun& CurrentSamplePlayerRun()
{
    static SamplePlayerRun run;
    return run;
}

class ProbedRuntimeApplication : public RuntimeApplication {
public:
    using RuntimeApplication::RuntimeApplication;
    void OnInit() override
    {
        RuntimeApplication::OnInit();
        if (CurrentSamplePlayerRun().Probe)
            PushLayer(CurrentSamplePlayerRun().Probe());
    }
};

inline Application* CreateProbedPlayer(int, char**)
{
    const SamplePlayerRun& run = CurrentSamplePlayerRun();
    ApplicationSpecification specification = MakeRuntimeSpecification();
    specification.WindowWidth = run.Width;
    specification.WindowHeight = run.Height;
    specification.MaxFrames = run.Frames;
    Application::SetIsRuntime(true);
    return new ProbedRuntimeApplication(specification, TV_SANDBOX_PROJECT_DIR);
}

// Plays the run in this process and returns the player's exit status.
inline int PlaySample(SamplePlayerRun run)
{
    CurrentSamplePlayerRun() = std::move(run);
    s_ProcessRunning = true;
    const int status = RunProcess(0, nullptr, &CreateProbedPlayer);
    Application::SetIsRuntime(false);
    s_ProcessRunning = true;
    CurrentSamplePlayerRun() = {};
    return status;
}

} // namespace Tovin::Testing
