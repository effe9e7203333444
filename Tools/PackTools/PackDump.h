#pragma once

#include <iosfwd>

namespace Tovin {

// "tvpack dump <file>": prints what the engine's readers read from an asset pack or a project file (chosen
// by the file's magic). Returns 0; 1 with the reader's error on `err`; 2 for bad usage.
int RunTvpack(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace Tovin
