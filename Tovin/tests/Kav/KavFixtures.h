#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Support/TestSupport.h"

namespace Kav::Testing {

// Switches the editor log on into memory for its lifetime; the log goes off and back to the standard streams
// after.
class KavLogCapture {
public:
    KavLogCapture();
    ~KavLogCapture();
    KavLogCapture(const KavLogCapture&) = delete;
    KavLogCapture& operator=(const KavLogCapture&) = delete;

    // Every line so far, "<level> [tag] text\n" each.
    std::string text() const;
    bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }
    size_t count(const std::string& part) const;

private:
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

// A temporary resource root ("<dir>/kav" with "fonts" and "settings") set as the custom root, and a key
// directory of its own in XDG_CONFIG_HOME, both undone after.
class ResourceRootFixture {
public:
    ResourceRootFixture();
    ~ResourceRootFixture();

    std::filesystem::path root() const { return directory.Path() / "kav"; }
    std::filesystem::path keyDirectory() const { return directory.Path() / "config" / "Tovin" / "keys"; }
    void writeSettings(const std::string& json) const;
    // A key file with the given bytes and mode.
    void writeKeyFile(const std::string& name, const std::string& bytes, unsigned mode) const;

    Tovin::Testing::TempDirectory directory;

private:
    std::string previousConfigHome;
    bool hadConfigHome = false;
};

// A file of the given bytes.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& path);

} // namespace Kav::Testing
