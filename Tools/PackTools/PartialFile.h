#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace Tovin {

// Writes a file through "<path>.partial", renamed over the path only once `write` returned true, so a failed
// write leaves no file behind and an older file at the path as it was. `write` sets the error it fails with;
// a failed rename sets it here.
bool WriteThroughPartialFile(const std::filesystem::path& path,
                             const std::function<bool(const std::filesystem::path& temporary)>& write, std::string& error);

} // namespace Tovin
