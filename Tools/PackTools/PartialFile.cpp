/*
 * Runs the caller's write on a neighbouring file and commits it with a rename, sharing one cleanup
 * path between both ways to fail.
 */
#include "PackTools/PartialFile.h"

#include <system_error>

#include <fmt/format.h>

namespace Tovin {

bool WriteThroughPartialFile(const std::filesystem::path& path,
                             const std::function<bool(const std::filesystem::path& temporary)>& write, std::string& error)
{
    std::filesystem::path temporary = path;
    // Appends to the name itself: "a.tap" becomes "a.tap.partial" in the same directory.
    temporary += ".partial";
    std::error_code failure;
    if (write(temporary)) {
        std::filesystem::rename(temporary, path, failure);
        if (!failure)
            return true;
        error = fmt::format("'{}' could not be replaced: {}", path.string(), failure.message());
    }
    // Reuses `failure` only to keep remove from throwing; the message is already set.
    std::filesystem::remove(temporary, failure);
    return false;
}

} // namespace Tovin
