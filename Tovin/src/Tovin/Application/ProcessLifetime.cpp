/*
 * Runs whole applications one after another, each between its own core start-up and shutdown.
 */
#include "Tovin/Application/ProcessLifetime.h"

#include "Tovin/Application/Application.h"
#include "Tovin/Core/Core.h"

namespace Tovin {

bool s_ProcessRunning = true;

int RunProcess(int argc, char** argv, CreateApplicationFn create)
{
    if (!s_ProcessRunning)
        return 0;
    int status = 0;
    do {
        InitializeCore();
        Application* app = create(argc, argv);
        app->Run();
        status = app->GetExitStatus();
        // The application goes before the core it runs on; its exit status is read first, while
        // the object still exists.
        delete app;
        ShutdownCore();
    } while (s_ProcessRunning);
    return status;
}

} // namespace Tovin
