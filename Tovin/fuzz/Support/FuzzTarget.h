#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace Tovin::Fuzzing {

// Writes the files a target's corpus starts from, one per name, into a folder.
class SeedWriter {
public:
    explicit SeedWriter(std::filesystem::path directory);

    void Add(const std::string& name, std::span<const uint8_t> bytes);
    void Add(const std::string& name, std::string_view text);
    // Copies a fixture of the repository (path below its root) under its file name.
    void AddFixture(const std::filesystem::path& relativePath);
    // Copies the files of that extension the tests wrote into a folder of their output directory (scripts/fuzz
    // names the dev tree's in TV_FUZZ_TEST_OUTPUT); nothing when the tests have not run.
    void AddTestOutputs(const std::filesystem::path& folder, std::string_view extension);

private:
    std::filesystem::path m_Directory;
};

// Every target defines these three; FuzzMain.cpp calls them.
// Once per process, before the first input.
void Setup();
// One input. Leaves the process as it found it, so every input is read as if it came first.
void Run(std::span<const uint8_t> input);
// The reader's test fixtures, as the corpus a run starts from.
void WriteSeeds(SeedWriter& seeds);

// A folder of this process for readers that take a path (removed at exit).
const std::filesystem::path& ScratchDirectory();
// Writes the bytes to the named file of the scratch folder and returns its path.
std::filesystem::path WriteScratchFile(const std::string& name, std::span<const uint8_t> bytes);
std::string_view AsText(std::span<const uint8_t> bytes);
std::span<const uint8_t> AsBytes(std::string_view text);
// A fixture of the repository as text (empty when missing).
std::string ReadFixture(const std::filesystem::path& relativePath);

} // namespace Tovin::Fuzzing
