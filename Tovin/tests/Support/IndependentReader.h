#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Tovin::Testing {

// DuckDB's Node package and hyparquet-writer, installed by scripts/setup into build/tools/reader: reads the
// engine's Parquet files as dataset tools do, and writes files of another writer.
class IndependentReader {
public:
    // node is on PATH and the package is installed.
    static bool IsAvailable();
    static const char* SkipReason() { return "independent Parquet reader not installed: its tests are skipped"; }

    // The rows of one SQL statement: BIGINT as decimal strings, DOUBLE as numbers, lists as arrays, NULL as
    // null. Throws std::runtime_error with the reader's output when the statement fails.
    static nlohmann::json Query(const std::string& sql);

    // Writes the motion table of write-v2.mjs with hyparquet-writer (data pages v2) in that codec ("snappy",
    // "gzip", "uncompressed"). Throws std::runtime_error with the script's output when it fails.
    static void WriteVersionTwo(const std::filesystem::path& path, const std::string& codec, int rows);

    // The path as an SQL string literal, quotes doubled.
    static std::string Literal(const std::filesystem::path& path);
};

// Skips the calling test when the independent reader is not installed.
#define TV_REQUIRE_INDEPENDENT_READER()                                                                        \
    if (!::Tovin::Testing::IndependentReader::IsAvailable())                                                   \
    GTEST_SKIP() << ::Tovin::Testing::IndependentReader::SkipReason()

} // namespace Tovin::Testing
