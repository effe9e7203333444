#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Tovin/Core/ProcessHelper.h"

namespace Tovin::Bench {

// The independent reader's directory (DuckDB's Node package, installed by scripts/setup); empty when it is
// not installed.
inline std::filesystem::path IndependentReaderDirectory()
{
    const std::filesystem::path reader = TV_INDEPENDENT_READER_DIR;
    return std::filesystem::exists(reader / "node_modules") ? reader : std::filesystem::path();
}

// Runs one of the reader's node scripts with the arguments; true when it exits 0. output holds what it
// printed (its error on failure).
inline bool RunReaderScript(const std::string& script, const std::vector<std::string>& arguments, std::string& output)
{
    const std::filesystem::path reader = IndependentReaderDirectory();
    if (reader.empty()) {
        output = "independent Parquet reader not installed";
        return false;
    }
    ProcessInfo info;
    info.FilePath = "node";
    info.Arguments = {(reader / script).string()};
    info.Arguments.insert(info.Arguments.end(), arguments.begin(), arguments.end());
    info.WorkingDirectory = reader;
    info.RedirectOutput = true;
    ProcessResult result = ProcessHelper::WaitForProcess(ProcessHelper::StartProcess(info));
    output = std::move(result.Output);
    return result.ExitCode == 0;
}

} // namespace Tovin::Bench
