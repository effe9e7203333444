#include "Tovin/Renderer/Assets/AssimpConfinedIO.h"

#include <system_error>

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
    const std::filesystem::path relative = Resolved(file).lexically_relative(m_Root);
    const bool inside = !relative.empty() && *relative.begin() != "..";
    if (!inside && m_Refused.empty())
        m_Refused = file;
    return inside;
}

bool ConfinedIOSystem::Exists(const char* file) const { return Inside(file) && DefaultIOSystem::Exists(file); }

Assimp::IOStream* ConfinedIOSystem::Open(const char* file, const char* mode)
{
    return Inside(file) ? DefaultIOSystem::Open(file, mode) : nullptr;
}

} // namespace Tovin
