#pragma once

#include <filesystem>
#include <string>

#include "Tovin/Core/LogTypes.h"
#include "Tovin/Project/Project.h"

namespace Tovin {

struct ProjectFile;

// Reads "Project.tdat" and its optional "Project.yaml" companion into a project and the global tables it
// configures (physics layers and settings, audio streaming threshold, log tags). Main thread, before any
// asset manager or scene exists.
class ProjectSerializer {
public:
    explicit ProjectSerializer(Ref<Project> project) : m_Project(std::move(project)) {}

    // False when the file is missing or damaged (nothing of it applied), or when the companion cannot be
    // read or lacks "Project" (the binary file stays applied). The physics layers are reset to "Default"
    // in every case. With damage given, a damaged binary file leaves there what is wrong with it.
    bool Deserialize(const std::filesystem::path& filepath, std::string* damage = nullptr);

    // Parses the binary file alone; errors are logged with the tag "Project" (and the first one left in
    // damage when given). A missing file is false without a message.
    static bool ReadProjectFile(const std::filesystem::path& filepath, ProjectFile& file,
                                std::string* damage = nullptr);

    // The level of a companion's "LevelFilter" name: "Trace", "Info", "Warn", "Error", "Fatal"; any other text
    // is Trace.
    static LogSeverity LevelFromName(const std::string& name);

private:
    void Apply(const std::filesystem::path& filepath, const ProjectFile& file);
    static bool ApplyCompanion(const std::filesystem::path& companionPath);

    Ref<Project> m_Project;
};

} // namespace Tovin
