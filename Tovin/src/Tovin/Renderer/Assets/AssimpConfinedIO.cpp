/*
 * Resolves the file that Exists or Open is asked for and passes it on only when it lies under the
 * root. Open serves the substituted bytes in place of their file.
 */
#include "Tovin/Renderer/Assets/AssimpConfinedIO.h"

#include <system_error>
#include <utility>

#include <assimp/MemoryIOWrapper.h>

namespace Tovin {

namespace {
std::filesystem::path Resolved(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    return error ? std::filesystem::absolute(path).lexically_normal() : resolved;
}
} // namespace

ConfinedIOSystem::ConfinedIOSystem(std::filesystem::path root) : m_Root(Resolved(root)) {}

bool ConfinedIOSystem::Inside(const char* file) const
{
    if (!file)
        return false;
    // Whole path components are compared: with the root /a/b, /a/c/x gives ../c/x and is refused,
    // while a file named "..x" in the root is allowed.
    const std::filesystem::path relative = Resolved(file).lexically_relative(m_Root);
    const bool inside = !relative.empty() && *relative.begin() != "..";
    if (!inside && m_Refused.empty())
        m_Refused = file;
    return inside;
}

bool ConfinedIOSystem::Exists(const char* file) const { return Inside(file) && DefaultIOSystem::Exists(file); }

Assimp::IOStream* ConfinedIOSystem::Open(const char* file, const char* mode)
{
    if (!Inside(file))
        return nullptr;
    // The stream points into m_Substitute without a copy, so the bytes must stay unchanged while
    // it is open.
    if (!m_Substituted.empty() && Resolved(file) == m_Substituted)
        return new Assimp::MemoryIOStream(reinterpret_cast<const uint8_t*>(m_Substitute.data()), m_Substitute.size());
    return DefaultIOSystem::Open(file, mode);
}

void ConfinedIOSystem::Substitute(const std::filesystem::path& file, std::vector<char> bytes)
{
    m_Substituted = Resolved(file);
    m_Substitute = std::move(bytes);
}

} // namespace Tovin
