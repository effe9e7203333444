#pragma once

#include <string>

namespace Kav {

// The directory holding the component's "fonts" and "settings": the custom root when a host set one,
// otherwise the first of "<cwd>/kav", "<cwd>/../kav", "<cwd>/../../kav", "<cwd>/../ImGui_Kav_Embed/kav",
// "<cwd>/kav/kav", "<cwd>/../kav/kav" that is a directory with both entries, else ".". Searched at every call.
std::string getKavResourceRoot();
std::string getCustomKavResourceRoot();
bool hasCustomKavResourceRoot();
// The host's setting; the component only reads it. An empty path goes back to the search.
void setCustomKavResourceRoot(const std::string& path);

} // namespace Kav
