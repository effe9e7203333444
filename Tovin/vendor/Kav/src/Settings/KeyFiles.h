#pragma once

#include <string>

namespace Kav::KeyFiles {

// The user's service keys live outside the resource tree (often a repository checkout): in
// $XDG_CONFIG_HOME/Tovin/keys (~/.config/Tovin/keys when unset), a directory only its owner reads.
std::string directory();

// The "key" string of a key file of that directory, or "" (missing, readable by group or others, malformed, no
// string "key"). A key file left at its old place beside the settings file is never read; its path is logged
// with the new place. Nothing read is ever logged: a parse error names only the byte offset.
std::string readKey(const std::string& fileName, const std::string& oldDirectory);

// Writes {"key": key} to the named key file, the directory made 0700 and the file 0600 before the key is
// written. False, with the reason in the log, when either fails.
bool writeKey(const std::string& fileName, const std::string& key);

} // namespace Kav::KeyFiles
