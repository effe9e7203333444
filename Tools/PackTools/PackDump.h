#pragma once

#include <iosfwd>

namespace Tovin {

// The tvpack tool. "tvpack dump <file>" prints what the engine's readers read from an asset pack, a project
// file or a sound bank (chosen by the file's magic); "build" and "project" write a project's pack, sound bank
// and project file, "tones" writes sound files (TvpackCommands.h). Materials take their shaders from the build's shader pack on the null device, or from
// the pack "--shader-pack F" names. Returns 0; 1 with an error line on `err`; 2 with the usage for bad usage.
int RunTvpack(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
// The command without the shader pack option.
int RunTvpackCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace Tovin
