/*
 * Reads project settings from YAML text into a ProjectFile. Read works on a copy and gives each
 * section to its own function, whose helpers throw SettingsError for a value they cannot use. Read
 * catches that and returns its text as the error. An absent key leaves the value that was there
 * before, and the caller's object is replaced only after every section has been read, so a failure
 * leaves it untouched.
 */
#include "PackTools/ProjectSettingsFile.h"

#include <cmath>
#include <initializer_list>

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include "Tovin/Project/ProjectFile.h"
#include "Tovin/Project/ProjectSerializer.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin {

namespace {

// What is wrong, with the key and the line it is on.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A key with nothing after it ("Physics:") is null in YAML and counts as absent here. The node
// returned then is a valid one of undefined type, because Mark() throws on the invalid node a
// failed lookup gives, and callers ask for the mark to build their messages.
YAML::Node Child(const YAML::Node& map, const char* key)
{
    const YAML::Node node = map[key];
    return node.IsDefined() && !node.IsNull() ? node : YAML::Node(YAML::NodeType::Undefined);
}

// Leaves `value` alone when the key is absent. A failed conversion is thrown again with the key
// and its line; yaml-cpp counts lines from 0, hence the + 1.
template <typename T>
void ReadInto(const YAML::Node& map, const char* key, T& value)
{
    const YAML::Node node = Child(map, key);
    if (!node.IsDefined())
        return;
    try {
        value = node.as<T>();
    } catch (const YAML::Exception&) {
        throw SettingsError(fmt::format("\"{}\" at line {} has the wrong form", key, node.Mark().line + 1));
    }
}

// Callers pass Map or Sequence; the message calls any kind other than Map a list.
void RequireKind(const YAML::Node& node, YAML::NodeType::value kind, const char* what)
{
    if (node.Type() != kind) {
        throw SettingsError(fmt::format("\"{}\" at line {} must be a {}", what, node.Mark().line + 1,
                                        kind == YAML::NodeType::Map ? "map" : "list"));
    }
}

// The player refuses a timestep that is not a positive finite number and a gravity that is not finite: so
// does the writer, naming the field.
void RequireFinite(const YAML::Node& map, const char* key, std::initializer_list<float> values, bool positive)
{
    // YAML can spell .inf and .nan, which convert to float without complaint, so this is where
    // they are stopped. The isfinite test is needed even for positive values, as NaN <= 0 is
    // false.
    for (const float value : values)
        if (!std::isfinite(value) || (positive && value <= 0.0f))
            throw SettingsError(fmt::format("\"{}\" at line {} must be {}finite", key, Child(map, key).Mark().line + 1,
                                            positive ? "a positive, " : ""));
}

void ReadPhysics(const YAML::Node& node, PhysicsSettings& physics)
{
    RequireKind(node, YAML::NodeType::Map, "Physics");
    ReadInto(node, "FixedTimestep", physics.FixedTimestep);
    // Checks the field after reading, so a value kept because the key was absent is checked as
    // well.
    RequireFinite(node, "FixedTimestep", {physics.FixedTimestep}, true);
    ReadInto(node, "Gravity", physics.Gravity);
    RequireFinite(node, "Gravity", {physics.Gravity.x, physics.Gravity.y, physics.Gravity.z}, false);
    ReadInto(node, "PositionSolverIterations", physics.PositionSolverIterations);
    ReadInto(node, "VelocitySolverIterations", physics.VelocitySolverIterations);
    ReadInto(node, "Reserved", physics.Reserved);
}

// Appends to the layers already in the list. Only "Name" is required; the other fields keep the
// defaults of a new Layer.
void ReadLayers(const YAML::Node& node, std::vector<ProjectFile::Layer>& layers)
{
    RequireKind(node, YAML::NodeType::Sequence, "Layers");
    for (const YAML::Node& entry : node) {
        RequireKind(entry, YAML::NodeType::Map, "Layers");
        ProjectFile::Layer layer;
        if (!Child(entry, "Name").IsDefined())
            throw SettingsError(fmt::format("the layer at line {} has no \"Name\"", entry.Mark().line + 1));
        ReadInto(entry, "Name", layer.Name);
        ReadInto(entry, "CollidesWithSelf", layer.CollidesWithSelf);
        ReadInto(entry, "CollidesWith", layer.CollidesWith);
        layers.push_back(std::move(layer));
    }
}

void ReadLog(const YAML::Node& node, std::vector<ProjectFile::Tag>& tags)
{
    RequireKind(node, YAML::NodeType::Map, "Log");
    for (const auto& entry : node) {
        ProjectFile::Tag tag;
        // The keys of the map are the tag names themselves. A key that is no scalar makes as()
        // throw, which ends in Read's catch like any other error.
        tag.Name = entry.first.as<std::string>();
        RequireKind(entry.second, YAML::NodeType::Map, tag.Name.c_str());
        ReadInto(entry.second, "Enabled", tag.Settings.Enabled);
        // The level is read as text and converted by name; without one the tag keeps its default
        // filter.
        std::string level;
        ReadInto(entry.second, "LevelFilter", level);
        if (!level.empty())
            tag.Settings.LevelFilter = ProjectSerializer::LevelFromName(level);
        tags.push_back(std::move(tag));
    }
}

void ReadNetwork(const YAML::Node& node, std::string& listenAddress)
{
    RequireKind(node, YAML::NodeType::Map, "Network");
    // Works on a copy so that only an address that passed the check is stored. Without the key,
    // the address already set is the one checked.
    std::string address = listenAddress;
    ReadInto(node, "ListenAddress", address);
    if (!ProjectFile::IsListenAddress(address))
        throw SettingsError(fmt::format("\"ListenAddress\" '{}' at line {} is not a numeric IP address", address,
                                        Child(node, "ListenAddress").Mark().line + 1));
    listenAddress = std::move(address);
}

} // namespace

bool ProjectSettingsFile::Read(const std::string& text, ProjectFile& file, std::string& error)
{
    ProjectFile result = file;
    // The threshold starts from 10 and not from the caller's value, unlike the other settings; the
    // text can still override it.
    result.StreamingThreshold = 10.0;
    try {
        const YAML::Node root = YAML::Load(text);
        // Empty text loads as a null node, so it is refused here too.
        if (!root.IsMap()) {
            error = "the document is not a map";
            return false;
        }
        ReadInto(root, "StreamingThreshold", result.StreamingThreshold);
        if (const YAML::Node physics = Child(root, "Physics"); physics.IsDefined())
            ReadPhysics(physics, result.Physics);
        if (const YAML::Node layers = Child(root, "Layers"); layers.IsDefined())
            ReadLayers(layers, result.Layers);
        if (const YAML::Node log = Child(root, "Log"); log.IsDefined())
            ReadLog(log, result.Tags);
        if (const YAML::Node network = Child(root, "Network"); network.IsDefined())
            ReadNetwork(network, result.ListenAddress);
    } catch (const std::exception& e) {
        // Both SettingsError and yaml-cpp's own exceptions derive from std::runtime_error, so
        // syntax errors from Load arrive here as well.
        error = e.what();
        return false;
    }
    file = std::move(result);
    return true;
}

} // namespace Tovin
