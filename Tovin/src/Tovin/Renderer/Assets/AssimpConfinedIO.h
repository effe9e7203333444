#pragma once

// The model library's file access for one read, confined to a directory: included by the importer sources
// only.

#include <filesystem>
#include <string>
#include <vector>

#include <assimp/DefaultIOSystem.h>

namespace Tovin {

// Opens only files that resolve (links followed) inside the root directory; the first file asked for outside
// it is kept, and the read fails. A model's buffers, material libraries and images go through it, so a model
// cannot make an import read any other file of the machine.
class ConfinedIOSystem : public Assimp::DefaultIOSystem {
public:
    explicit ConfinedIOSystem(std::filesystem::path root);

    bool Exists(const char* file) const override;
    Assimp::IOStream* Open(const char* file, const char* mode = "rb") override;

    // The library reads these bytes where it opens that file (the model itself, rewritten before the read).
    void Substitute(const std::filesystem::path& file, std::vector<char> bytes);

    // The first file refused, as the library asked for it; empty when none was.
    const std::string& GetRefused() const { return m_Refused; }
    const std::filesystem::path& GetRoot() const { return m_Root; }

private:
    bool Inside(const char* file) const;

    std::filesystem::path m_Root;
    mutable std::string m_Refused;
    std::filesystem::path m_Substituted;
    std::vector<char> m_Substitute;
};

} // namespace Tovin
