/*
 * Fills the node's joint list, default positions and action scales from a model's JSON
 * configuration. LoadModelConfig first tests that the file exists, then reads and parses it, and
 * looks up each key through one helper that gives nothing when parsing failed. Only a missing file
 * or an empty joint list makes it fail.
 */
#include <optional>
#include <string>
#include <system_error>

#include "Tovin/Core/Log.h"
#include "Tovin/Robotics/PolicyInferenceNode.h"
#include "Tovin/Robotics/PolicyJson.h"

namespace Tovin::MotionGraph {

using namespace Robotics;
using simdjson::ondemand::value;

bool PolicyInferenceNode::LoadModelConfig(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        TV_CORE_ERROR("PolicyInferenceNode: model_config.json not found at '{}'", path.string());
        return false;
    }
    // An unreadable file, or a text that is no well-formed JSON object, yields no values.
    std::optional<PaddedJsonFile> text = PaddedJsonFile::Read(path);
    // Values handed out by simdjson's on-demand API are views into the parser, the document and
    // the text, so all three stay alive until the last field is read.
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    const bool parsed = text && Json::OpenObject(parser, text->Json(), document);
    auto field = [&](std::string_view key) { return parsed ? Json::Field(document, key) : std::nullopt; };

    // Joints already present win and joint_names is not read; in that case even an unparsable file
    // returns true and leaves the maps as they were.
    if (m_ActuatedJoints.empty()) {
        if (std::optional<value> names = field("joint_names"))
            Json::ForEachElement(*names, [&](value& element) {
                std::string name = Json::String(element);
                if (!name.empty())
                    m_ActuatedJoints.push_back(std::move(name));
            });
        if (m_ActuatedJoints.empty()) {
            TV_CORE_ERROR("PolicyInferenceNode: joint_names empty in '{}'", path.string());
            return false;
        }
    }
    // Entries are written by key, so a joint the file does not mention keeps what the map already
    // held.
    if (std::optional<value> defaults = field("default_joint_pos"))
        Json::ForEachField(*defaults, [&](const std::string& name, value& number) {
            m_DefaultJointPos[name] = float(Json::Number(number, 0.0));
        });
    if (std::optional<value> scales = field("action_scales"))
        Json::ForEachField(*scales, [&](const std::string& name, value& number) {
            m_ActionScales[name] = float(Json::Number(number, 1.0));
        });
    return true;
}

} // namespace Tovin::MotionGraph
