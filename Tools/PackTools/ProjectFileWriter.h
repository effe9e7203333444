#pragma once

#include <filesystem>

namespace Tovin {

struct ProjectFile;

// Writes "Project.tdat" field for field as the project reader reads it.
class ProjectFileWriter {
public:
    // False, leaving no file behind, when the file cannot be written.
    static bool Write(const std::filesystem::path& path, const ProjectFile& file);
};

} // namespace Tovin
