#pragma once

#include <filesystem>
#include <string>

namespace Tovin::Testing {

// Whether the sox tool is installed; the tests that read files with it skip without it.
bool HasSox();
// The report `sox '<file>' -n <effects> stat` writes (to its error stream), kept in `report`; empty when sox
// fails.
std::string SoxStat(const std::filesystem::path& file, const std::string& effects, const std::filesystem::path& report);
// A number of the report ("Rough   frequency", "Length (seconds)"), or -1 when the report has no such field.
double SoxStatField(const std::string& report, const std::string& name);

} // namespace Tovin::Testing
