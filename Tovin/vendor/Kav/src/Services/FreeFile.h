#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace Kav::Services {

// Creates the first of the names candidate(0), candidate(1), ... that is free in `directory`, exclusively
// (O_CREAT|O_EXCL), so that two generations running at once never get the same file. The created, empty
// file's path, or "" with the reason in `error`.
std::filesystem::path claimFreeFile(const std::filesystem::path& directory,
                                    const std::function<std::string(int)>& candidate, std::string& error);

} // namespace Kav::Services
