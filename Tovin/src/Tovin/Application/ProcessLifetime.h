#pragma once

namespace Tovin {

class Application;

// True from process start until the first application's frame loop ends; the entry's restart loop
// runs another application only while it is set.
extern bool s_ProcessRunning;

using CreateApplicationFn = Application* (*)(int argc, char** argv);

// The process entry: core start-up, a fresh application from `create`, its run, its deletion and core
// shutdown, repeated while s_ProcessRunning is set. Returns the last application's exit status.
int RunProcess(int argc, char** argv, CreateApplicationFn create);

// Supplied by the program that links the engine.
Application* CreateApplication(int argc, char** argv);

} // namespace Tovin
