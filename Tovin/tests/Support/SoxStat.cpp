/*
 * Runs the sox command line tool through the shell and picks single numbers out of the text report
 * it leaves in a file.
 */
#include "Support/SoxStat.h"

#include <cstdlib>

#include "Support/TestSupport.h"

namespace Tovin::Testing {

bool HasSox()
{
    return std::system("command -v sox >/dev/null 2>&1") == 0;
}

std::string SoxStat(const std::filesystem::path& file, const std::string& effects, const std::filesystem::path& report)
{
    const std::string command = "sox '" + file.string() + "' -n " + effects + (effects.empty() ? "" : " ") + "stat 2>'" +
                                report.string() + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    return ReadTextFile(report);
}

double SoxStatField(const std::string& report, const std::string& name)
{
    const size_t at = report.find(name);
    if (at == std::string::npos)
        return -1.0;
    // The number is read after the first colon that follows the name, so a name found in several
    // lines gives the first one. atof skips the padding before the digits.
    const size_t colon = report.find(':', at);
    return colon == std::string::npos ? -1.0 : std::atof(report.c_str() + colon + 1);
}

} // namespace Tovin::Testing
