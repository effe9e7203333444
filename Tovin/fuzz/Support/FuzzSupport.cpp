/*
 * Moves bytes between the fuzz targets and the disk. Fixtures are read from below the source root,
 * seeds are written into the folder a SeedWriter was given, and inputs for readers that take a
 * path go into a scratch folder made on first use. Both kinds of write end in WriteBytes.
 */
#include "Support/FuzzTarget.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace Tovin::Fuzzing {

namespace {
    std::filesystem::path FixturePath(const std::filesystem::path& relativePath)
    {
        // The path must be relative: joining an absolute one would replace TV_SOURCE_DIR instead
        // of extending it.
        return std::filesystem::path(TV_SOURCE_DIR) / relativePath;
    }

    void WriteBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes)
    {
        // Scratch names are reused from input to input, so the file is truncated; otherwise a
        // short input would keep the tail of a longer one before it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    void RemoveScratch()
    {
        std::error_code error;
        std::filesystem::remove_all(ScratchDirectory(), error);
    }
}

SeedWriter::SeedWriter(std::filesystem::path directory) : m_Directory(std::move(directory))
{
    std::filesystem::create_directories(m_Directory);
}

void SeedWriter::Add(const std::string& name, std::span<const uint8_t> bytes) { WriteBytes(m_Directory / name, bytes); }

void SeedWriter::Add(const std::string& name, std::string_view text) { Add(name, AsBytes(text)); }

void SeedWriter::AddFixture(const std::filesystem::path& relativePath)
{
    // Only the last path component is kept: a/x.yaml and b/x.yaml would both become x.yaml, the
    // later replacing the earlier.
    Add(relativePath.filename().string(), ReadFixture(relativePath));
}

void SeedWriter::AddTestOutputs(const std::filesystem::path& folder, std::string_view extension)
{
    const char* output = std::getenv("TV_FUZZ_TEST_OUTPUT");
    if (!output || !*output)
        return;
    std::error_code error;
    // With the error code passed, a folder that cannot be opened gives an end iterator, and the
    // loop body never runs.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(output) / folder, error)) {
        // The extension is compared with its dot, as path::extension() returns it: ".wav" matches,
        // "wav" does not.
        if (!entry.is_regular_file() || entry.path().extension() != extension)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{ std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
        Add(entry.path().filename().string(), bytes);
    }
}

const std::filesystem::path& ScratchDirectory()
{
    static const std::filesystem::path s_Directory = [] {
        // On Linux /dev/shm is kept in memory, which suits files rewritten for every input. The
        // process id in the folder name keeps parallel runs apart: process 4711 gets tvfuzz-4711.
        std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::filesystem::path directory = base / ("tvfuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(directory);
        std::atexit(RemoveScratch);
        return directory;
    }();
    return s_Directory;
}

std::filesystem::path WriteScratchFile(const std::string& name, std::span<const uint8_t> bytes)
{
    std::filesystem::path path = ScratchDirectory() / name;
    WriteBytes(path, bytes);
    return path;
}

std::string_view AsText(std::span<const uint8_t> bytes)
{
    // Only a view of the caller's memory, as in AsBytes: the bytes must outlive the result.
    return { reinterpret_cast<const char*>(bytes.data()), bytes.size() };
}

std::span<const uint8_t> AsBytes(std::string_view text)
{
    return { reinterpret_cast<const uint8_t*>(text.data()), text.size() };
}

std::string ReadFixture(const std::filesystem::path& relativePath)
{
    std::ifstream in(FixturePath(relativePath), std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

} // namespace Tovin::Fuzzing
