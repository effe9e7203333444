/*
 * Swaps process-wide state for test-owned state in constructors and puts it back in destructors:
 * the log sink and switch, the custom resource root and XDG_CONFIG_HOME. The resource fixture
 * writes its settings and key files through the binary byte helpers, so the bytes on disk are
 * those the test gave.
 */
#include "KavFixtures.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Core/KavLog.h"
#include "Core/ResourceRoot.h"

namespace Kav::Testing {

KavLogCapture::KavLogCapture()
{
    // The sink holds `this`, so the object must stay in place until the destructor clears the
    // sink.
    KavLog::setSink([this](int level, const char* tag, const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(std::to_string(level) + " [" + tag + "] " + line + "\n");
    });
    KavLog::setEnabled(true);
}

KavLogCapture::~KavLogCapture()
{
    KavLog::setEnabled(false);
    KavLog::setSink({});
}

std::string KavLogCapture::text() const
{
    std::lock_guard lock(mutex);
    std::string all;
    for (const std::string& line : lines)
        all += line;
    return all;
}

size_t KavLogCapture::count(const std::string& part) const
{
    const std::string all = text();
    size_t found = 0;
    // Steps on by one character, so overlapping matches count: "aa" is found twice in "aaa".
    for (size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + 1))
        ++found;
    return found;
}

ResourceRootFixture::ResourceRootFixture()
{
    std::filesystem::create_directories(root() / "fonts");
    std::filesystem::create_directories(root() / "settings");
    setCustomKavResourceRoot(root().string());
    // Copied into a string before setenv below may invalidate the pointer; the flag tells an unset
    // variable from an empty one.
    if (const char* config = std::getenv("XDG_CONFIG_HOME")) {
        hadConfigHome = true;
        previousConfigHome = config;
    }
    setenv("XDG_CONFIG_HOME", (directory.Path() / "config").c_str(), 1);
}

ResourceRootFixture::~ResourceRootFixture()
{
    setCustomKavResourceRoot("");
    if (hadConfigHome)
        setenv("XDG_CONFIG_HOME", previousConfigHome.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

void ResourceRootFixture::writeSettings(const std::string& json) const { WriteBytes(root() / "settings" / "kav.json", json); }

void ResourceRootFixture::writeKeyFile(const std::string& name, const std::string& bytes, unsigned mode) const
{
    std::filesystem::create_directories(keyDirectory());
    WriteBytes(keyDirectory() / name, bytes);
    // Set after the write, so the mode is the given one whatever the umask.
    std::filesystem::permissions(keyDirectory() / name, std::filesystem::perms(mode));
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

} // namespace Kav::Testing
