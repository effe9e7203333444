#include "Settings/KeyFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "Core/KavLog.h"

namespace Kav::KeyFiles {

namespace {
    void LogError(int level, const std::string& text)
    {
        if (KavLog::isEnabled())
            KavLog::write(level, "Settings", text);
    }

    std::string HomeDirectory()
    {
        if (const char* home = std::getenv("HOME"); home && *home)
            return home;
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
            return entry->pw_dir;
        return ".";
    }
}

std::string directory()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string base = config && *config ? std::string(config) : HomeDirectory() + "/.config";
    return base + "/Tovin/keys";
}

std::string readKey(const std::string& fileName, const std::string& oldDirectory)
{
    const std::string path = directory() + "/" + fileName;
    const std::string oldPath = (std::filesystem::path(oldDirectory) / fileName).string();
    std::error_code error;
    if (std::filesystem::exists(oldPath, error))
        LogError(2, "Settings: key file '" + oldPath + "' in the resource directory is ignored; move it to '" + path + "'");

    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        LogError(3, "Failed to open file " + path + " for reading.");
        return "";
    }
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || (status.st_mode & (S_IRGRP | S_IROTH)) != 0) {
        LogError(3, "Settings: key file '" + path + "' is readable by others; not used");
        return "";
    }
    try {
        const nlohmann::json document = nlohmann::json::parse(stream);
        if (document.is_object()) {
            auto key = document.find("key");
            if (key != document.end() && key->is_string())
                return key->get<std::string>();
        }
    } catch (const nlohmann::json::parse_error& parseError) {
        // The parser's own message quotes the bytes it read, which may be part of the key.
        LogError(3, "Error parsing " + path + " at byte " + std::to_string(parseError.byte));
    } catch (const std::exception&) {
        LogError(3, "Generic error loading " + path);
    }
    return "";
}

bool writeKey(const std::string& fileName, const std::string& key)
{
    const std::string dir = directory();
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error || ::chmod(dir.c_str(), 0700) != 0) {
        LogError(3, "Settings: key directory '" + dir + "' could not be made: " + (error ? error.message() : std::strerror(errno)));
        return false;
    }
    const std::string path = dir + "/" + fileName;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::fchmod(fd, 0600) != 0) {
        LogError(3, "Settings: key file '" + path + "' could not be written: " + std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    const std::string text = nlohmann::json { { "key", key } }.dump();
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        written += size_t(count);
    }
    const bool ok = written == text.size() && ::close(fd) == 0;
    if (written != text.size())
        ::close(fd);
    if (!ok)
        LogError(3, "Settings: key file '" + path + "' could not be written: " + std::strerror(errno));
    return ok;
}

} // namespace Kav::KeyFiles
