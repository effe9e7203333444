/*
 * Ties a test's working directory and the core's life to objects, and adds small text file and
 * thread helpers. ScopedCore depends on its member order: the directory is made, then entered,
 * then the core starts, and destruction runs the other way round.
 */
#include "Support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <system_error>

#include "Tovin/Core/Core.h"
#include "Tovin/Core/Log.h"

namespace Tovin::Testing {

TempDirectory::TempDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tovin-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable string. It returns null
    // on failure; the path is then empty and the destructor removes nothing.
    char* made = mkdtemp(pattern.data());
    m_Path = made ? std::filesystem::path(made) : std::filesystem::path();
}

TempDirectory::~TempDirectory()
{
    std::error_code error;
    if (!m_Path.empty())
        std::filesystem::remove_all(m_Path, error);
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::filesystem::path& path)
    : m_Previous(std::filesystem::current_path())
{
    std::filesystem::current_path(path);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory()
{
    // The error_code overload keeps a failure from throwing out of the destructor.
    std::error_code error;
    std::filesystem::current_path(m_Previous, error);
}

ScopedCore::ScopedCore()
    : m_CurrentDirectory(m_Directory.Path())
{
    InitializeCore();
}

ScopedCore::~ScopedCore() { ShutdownCore(); }

std::string ScopedCore::ReadLog(const std::string& name) const
{
    // Lines still waiting in a logger would be absent from the text without this.
    Log::FlushAll();
    return ReadTextFile(m_Directory.Path() / "logs" / name);
}

std::string ReadTextFile(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

std::string CurrentThreadName()
{
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

void WriteTextFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << text;
}

} // namespace Tovin::Testing
