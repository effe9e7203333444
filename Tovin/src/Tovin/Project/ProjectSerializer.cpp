/*
 * Loads a project in two stages: the binary file is parsed into a plain ProjectFile, and only if
 * that succeeds are its values written to the project, the physics settings, the layer table and
 * the log's tag filters. Parsing goes through a cursor that reports a field that does not fit in
 * the file. The section readers must run in file order, since each starts where the last one
 * stopped. A Project.yaml beside the file is applied last, so its log settings win over those of
 * the binary file.
 */
#include "Tovin/Project/ProjectSerializer.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include <yaml-cpp/yaml.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Project/PhysicsLayer.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Project/ProjectFile.h"
#include "Tovin/Project/ProjectServices.h"
#include "Tovin/Serialization/BoundedReader.h"
#include "Tovin/Serialization/FileStream.h"

namespace Tovin {

namespace {
    // Fields are read in file order; the first one that does not fit in the file is named with its byte
    // offset, once. Counts are checked against the bytes left before anything is sized by them.
    class ProjectFileCursor : public BoundedReader {
    public:
        // The callback captures this, so a copied cursor would still report through the original
        // one. The path is held by reference and must outlive the cursor.
        ProjectFileCursor(StreamReader& reader, const std::filesystem::path& path, std::string* damage)
            : BoundedReader(reader, [this](const Damage& damage) { Report(damage); }), m_Path(path), m_Damage(damage)
        {
        }

        const std::filesystem::path& Path() const { return m_Path; }

    private:
        void Report(const Damage& damage)
        {
            std::string what =
                fmt::format("{} at byte {} does not fit in the file ({} bytes)", damage.What, damage.Offset, Size());
            TV_CORE_ERROR_TAG("Project", "Damaged project file '{}': {}", m_Path.string(), what);
            if (m_Damage)
                *m_Damage = std::move(what);
        }

        const std::filesystem::path& m_Path;
        std::string* m_Damage;
    };

    // A timestep that is not a positive number, or a non-finite gravity, would reach every physics step: the
    // field keeps its default and the rest of the file is read as usual.
    void CheckPhysics(const ProjectFileCursor& in, uint64_t at, PhysicsSettings& physics)
    {
        const PhysicsSettings defaults;
        // The isfinite test is needed beside the comparison, because NaN <= 0 is false and would
        // pass.
        if (!std::isfinite(physics.FixedTimestep) || physics.FixedTimestep <= 0.0f) {
            TV_CORE_ERROR_TAG("Project", "Project file '{}': FixedTimestep {} at byte {} is not a positive finite number; "
                              "the default {} is kept", in.Path().string(), physics.FixedTimestep, at, defaults.FixedTimestep);
            physics.FixedTimestep = defaults.FixedTimestep;
        }
        const glm::vec3& gravity = physics.Gravity;
        // One bad component replaces the whole vector: (3, NaN, 0) becomes (0, -9.81, 0), not (3,
        // -9.81, 0). The reported offset is at + 4 because the four-byte timestep comes first.
        if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z)) {
            TV_CORE_ERROR_TAG("Project", "Project file '{}': Gravity ({}, {}, {}) at byte {} is not finite; the default "
                              "({}, {}, {}) is kept", in.Path().string(), gravity.x, gravity.y, gravity.z, at + 4,
                              defaults.Gravity.x, defaults.Gravity.y, defaults.Gravity.z);
            physics.Gravity = defaults.Gravity;
        }
    }

    bool ReadPhysics(ProjectFileCursor& in, PhysicsSettings& physics)
    {
        const uint64_t at = in.Position();
        if (!in.Read(physics.FixedTimestep, "FixedTimestep") || !in.Read(physics.Gravity.x, "Gravity")
            || !in.Read(physics.Gravity.y, "Gravity") || !in.Read(physics.Gravity.z, "Gravity")
            || !in.Read(physics.PositionSolverIterations, "PositionSolverIterations")
            || !in.Read(physics.VelocitySolverIterations, "VelocitySolverIterations")
            || !in.Read(physics.Reserved, "Reserved"))
            return false;
        // Values are checked only once the whole block has been read, so a bad value never stops
        // the cursor partway through the section.
        CheckPhysics(in, at, physics);
        return true;
    }

    bool ReadLayers(ProjectFileCursor& in, std::vector<ProjectFile::Layer>& layers)
    {
        uint32_t count = 0;
        // The second argument is the least a layer can take: 8 bytes for its name, 1 for the flag
        // and 4 for the collision count. A count of 100 thus needs at least 1300 bytes left, which
        // bounds the resize below.
        if (!in.ReadCount(count, 8 + 1 + 4, "layer count"))
            return false;
        layers.resize(count);
        for (ProjectFile::Layer& layer : layers) {
            if (!in.ReadString(layer.Name, "layer name"))
                return false;
        }
        // The file stores all layer names first and then each layer's flag and collision list,
        // hence two passes over the same vector.
        for (ProjectFile::Layer& layer : layers) {
            uint8_t self = 0;
            uint32_t collisions = 0;
            if (!in.Read(self, "collides-with-self flag") || !in.ReadCount(collisions, 8, "collision count"))
                return false;
            layer.CollidesWithSelf = self != 0;
            layer.CollidesWith.resize(collisions);
            for (std::string& name : layer.CollidesWith) {
                if (!in.ReadString(name, "collision layer name"))
                    return false;
            }
        }
        return true;
    }

    bool ReadTags(ProjectFileCursor& in, std::vector<ProjectFile::Tag>& tags)
    {
        uint32_t count = 0;
        // A tag takes at least 10 bytes: 8 for the name, then one each for the enabled flag and
        // the level.
        if (!in.ReadCount(count, 8 + 2, "tag count"))
            return false;
        tags.resize(count);
        for (ProjectFile::Tag& tag : tags) {
            uint8_t enabled = 0;
            uint8_t level = 0;
            if (!in.ReadString(tag.Name, "tag name") || !in.Read(enabled, "tag enabled flag"))
                return false;
            // Taken before the read so that the warning points at the level byte itself.
            uint64_t levelOffset = in.Position();
            if (!in.Read(level, "tag level filter"))
                return false;
            tag.KeepsCurrentLevel = level > uint8_t(LogSeverity::Fatal);
            if (tag.KeepsCurrentLevel) {
                TV_CORE_WARN_TAG("Project", "Project file '{}': tag '{}' has no level {} (byte {}); it keeps its current level",
                                 in.Path().string(), tag.Name, level, levelOffset);
                // Only a placeholder that keeps the cast below within the named levels; Apply
                // replaces it because KeepsCurrentLevel is set.
                level = 0;
            }
            tag.Settings = { enabled != 0, LogSeverity(level) };
        }
        return true;
    }

    // The network section follows the tags; a file written before it had one ends there. An address the
    // server could not listen on is refused and the default kept, as a bad physics field is.
    bool ReadNetwork(ProjectFileCursor& in, std::string& listenAddress)
    {
        // Only a file with nothing left counts as having no network section; a few stray bytes go
        // on to ReadString and are treated as that field.
        if (in.Left() == 0)
            return true;
        const uint64_t at = in.Position();
        std::string address;
        if (!in.ReadString(address, "Network.ListenAddress"))
            return false;
        if (!ProjectFile::IsListenAddress(address)) {
            TV_CORE_ERROR_TAG("Project", "Project file '{}': Network.ListenAddress '{}' at byte {} is not a numeric IP "
                              "address; the server listens on {}", in.Path().string(), address, at,
                              ProjectFile::DefaultListenAddress);
            // The string has been consumed and listenAddress is untouched, so the load succeeds
            // with the default already in ProjectFile.
            return true;
        }
        listenAddress = std::move(address);
        return true;
    }
}

// Matching is exact and case-sensitive, and any other text gives Trace: "warn" lets more through
// than "Warn".
LogSeverity ProjectSerializer::LevelFromName(const std::string& name)
{
    if (name == "Info")
        return LogSeverity::Info;
    if (name == "Warn")
        return LogSeverity::Warn;
    if (name == "Error")
        return LogSeverity::Error;
    if (name == "Fatal")
        return LogSeverity::Fatal;
    return LogSeverity::Trace;
}

// On false, file may be partly filled and must not be applied. A file that cannot be opened leaves
// damage untouched, so a caller cannot take an empty damage text as success.
bool ProjectSerializer::ReadProjectFile(const std::filesystem::path& filepath, ProjectFile& file, std::string* damage)
{
    FileStreamReader reader(filepath);
    if (!reader.IsStreamGood())
        return false;
    ProjectFileCursor in(reader, filepath, damage);

    char magic[4] = {};
    if (!in.Read(magic, "header") || !in.Read(file.Version, "header"))
        return false;
    if (std::memcmp(magic, ProjectFile::Magic, 4) != 0) {
        uint32_t asNumber = 0;
        // Copies the four bytes into a number in the machine's byte order, so the message can show
        // them even when they are not printable.
        std::memcpy(&asNumber, magic, 4);
        TV_CORE_ERROR_TAG("Project", "Project file has invalid header ({})", asNumber);
        if (damage)
            *damage = fmt::format("invalid header ({})", asNumber);
        return false;
    }
    if (file.Version != ProjectFile::CurrentVersion) {
        TV_CORE_ERROR_TAG("Project", "Project version {} is not compatible with current version {}", file.Version,
                          ProjectFile::CurrentVersion);
        if (damage)
            *damage =
                fmt::format("version {} is not the current version {}", file.Version, ProjectFile::CurrentVersion);
        return false;
    }
    uint64_t startScene = 0;
    if (!in.Read(startScene, "header") || !in.Read(file.StreamingThreshold, "header"))
        return false;
    file.StartScene = startScene;
    // The && chain fixes the section order and stops at the first section that fails.
    return ReadPhysics(in, file.Physics) && ReadLayers(in, file.Layers) && ReadTags(in, file.Tags)
        && ReadNetwork(in, file.ListenAddress);
}

bool ProjectSerializer::Deserialize(const std::filesystem::path& filepath, std::string* damage)
{
    // The table is reset before the file is opened, so a failed load leaves only "Default". Adding
    // it first gives it id 0, and the file's layers follow from id 1.
    PhysicsLayerManager::ClearLayers();
    PhysicsLayerManager::AddLayer("Default", true);

    TV_CORE_TRACE_TAG("Project", "Deserializing Project from {}", filepath.string());
    ProjectFile file;
    if (!ReadProjectFile(filepath, file, damage))
        return false;
    Apply(filepath, file);

    std::filesystem::path companion = filepath.parent_path() / "Project.yaml";
    if (!std::filesystem::exists(companion))
        return true;
    // By now the binary file has been applied, so false from here does not mean that the project
    // is unchanged, and damage is not filled in for it.
    return ApplyCompanion(companion);
}

void ProjectSerializer::Apply(const std::filesystem::path& filepath, const ProjectFile& file)
{
    m_Project->Config.ProjectDirectory = filepath.parent_path();
    m_Project->Config.StartScene = file.StartScene;
    m_Project->Config.NetworkListenAddress = file.ListenAddress;
    ProjectServices::FileRead(file); // the audio engine takes the streaming threshold
    PhysicsSettings::Get() = file.Physics;

    // Every layer is added before any collision is set, because a layer may name one that comes
    // later in the file. Passing false leaves each new mask with only its own bit.
    for (const ProjectFile::Layer& layer : file.Layers)
        PhysicsLayerManager::AddLayer(layer.Name, false);
    for (const ProjectFile::Layer& entry : file.Layers) {
        // This reference into the layer table stays valid through the loop body because nothing
        // there adds a layer. A layer refused for lack of a free bit comes back as the null layer
        // and is skipped.
        PhysicsLayer& layer = PhysicsLayerManager::GetLayerByName(entry.Name);
        if (PhysicsLayerManager::IsNullLayer(layer))
            continue;
        layer.CollidesWithSelf = entry.CollidesWithSelf;
        // One entry is enough for both directions: if the layer with bit 2 names the one with bit
        // 4, both masks become 6. An unknown name yields the null layer's id, which
        // SetLayerCollision ignores.
        for (const std::string& other : entry.CollidesWith)
            PhysicsLayerManager::SetLayerCollision(layer.LayerID, PhysicsLayerManager::GetLayerByName(other).LayerID, true);
    }

    for (const ProjectFile::Tag& tag : file.Tags) {
        TagSettings settings = tag.Settings;
        if (tag.KeepsCurrentLevel) {
            Log::TagTable current = Log::GetTagFilterTable();
            auto it = current.find(tag.Name);
            // A tag that the log does not know yet has no current level to keep, so it falls back
            // to Trace.
            settings.LevelFilter = it != current.end() ? it->second.LevelFilter : LogSeverity::Trace;
        }
        Log::SetTagSettings(tag.Name, settings);
    }
}

// Only the Log map under Project is used. A missing Project node fails without a message, while a
// missing Log map is fine and returns true.
bool ProjectSerializer::ApplyCompanion(const std::filesystem::path& companionPath)
{
    std::ifstream stream(companionPath);
    // The second test is there because opening a directory as a stream can succeed on some
    // platforms.
    if (!stream || !std::filesystem::is_regular_file(companionPath)) {
        TV_CORE_ERROR_TAG("Project", "Failed to open '{}'", companionPath.string());
        return false;
    }
    std::stringstream text;
    text << stream.rdbuf();

    // A malformed companion must not take the player down at start-up; entries applied before the error stay.
    try {
        YAML::Node root = YAML::Load(text.str());
        YAML::Node project = root["Project"];
        if (!project)
            return false;
        if (YAML::Node log = project["Log"]) {
            for (const auto& entry : log) {
                TagSettings settings;
                // A missing or mistyped value makes as<> throw, which ends the loop, so the
                // entries after it are not applied.
                settings.Enabled = entry.second["Enabled"].as<bool>();
                settings.LevelFilter = LevelFromName(entry.second["LevelFilter"].as<std::string>());
                Log::SetTagSettings(entry.first.as<std::string>(), settings);
            }
        }
    } catch (const YAML::Exception& e) {
        TV_CORE_ERROR_TAG("Project", "Failed to read '{}': {}", companionPath.string(), e.what());
        return false;
    }
    return true;
}

} // namespace Tovin
