/*
 * Reads a policy's JSON descriptor into the node: model and config paths, actuated joints, action
 * scales, gains, observation layout, aliases and freeze settings. The id is resolved to a file
 * inside the asset directory, per-policy tables are cleared, and each section is then read on its
 * own, an absent one contributing nothing. MapJoints, BuildJointDefaults and BuildJointGains
 * flatten the tables filled here, so the descriptor has to be loaded before they run. An unusable
 * id, file, path or observation section makes the load fail, while a gain or scale of the wrong
 * kind takes a default.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <system_error>

#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Robotics/PolicyInferenceNode.h"
#include "Tovin/Robotics/PolicyJson.h"
#include "Tovin/Robotics/PolicyObservation.h"
#include "Tovin/Robotics/PolicyPaths.h"
#include "Tovin/Robotics/PolicyRegistry.h"

namespace Tovin::MotionGraph {

using namespace Robotics;
using simdjson::ondemand::value;

namespace {

// Each entry of an object of numbers; an entry of another kind takes the fallback.
void ReadNumberMap(std::optional<value> object, std::unordered_map<std::string, float>& into, float fallback)
{
    if (object)
        Json::ForEachField(*object, [&](const std::string& name, value& member) {
            // A name that occurs twice keeps its last value.
            into[name] = float(Json::Number(member, fallback));
        });
}

// Each element of an array as text; an element of another kind is the empty name.
void AppendStrings(std::optional<value> array, std::vector<std::string>& into)
{
    if (array)
        Json::ForEachElement(*array, [&](value& element) { into.push_back(Json::String(element)); });
}

// Rounded half away from zero; negative counts are 0.
int32_t TickCount(double ticks)
{
    const double rounded = std::round(ticks);
    // The range is cut before the cast, as converting a double too large for int32_t is undefined:
    // 2.5 gives 3, 3e9 gives INT32_MAX.
    return rounded <= 0.0 ? 0 : rounded >= double(INT32_MAX) ? INT32_MAX : int32_t(rounded);
}

} // namespace

bool PolicyInferenceNode::LoadDescriptor(std::string_view policyId)
{
    const std::filesystem::path assetDirectory = Project::GetAssetDirectory();
    const std::optional<std::filesystem::path> resolved = PolicyRegistry::ResolvePolicyName(policyId);
    if (!resolved) {
        TV_CORE_ERROR("PolicyInferenceNode: empty policy id provided.");
        return false;
    }
    if (!HasJsonExtension(*resolved)) {
        TV_CORE_ERROR("PolicyInferenceNode: Command.Policy expects an asset-relative descriptor .json path, got '{}'",
                      policyId);
        return false;
    }
    const std::optional<std::filesystem::path> file = ConfinePolicyPath(assetDirectory, *resolved);
    if (!file)
        return false;
    m_DescriptorDir = file->parent_path();
    std::error_code error;
    if (!std::filesystem::exists(*file, error)) {
        TV_CORE_ERROR("PolicyInferenceNode: descriptor not found at '{}' (requested '{}')", file->string(), policyId);
        return false;
    }
    // The on-demand parser reads from this buffer as values are asked for, so the buffer and the
    // parser must outlive the document and the values taken from it.
    std::optional<PaddedJsonFile> text = PaddedJsonFile::Read(*file);
    if (!text) {
        TV_CORE_ERROR("PolicyInferenceNode: failed to load descriptor '{}'", file->string());
        return false;
    }
    // Paths in the descriptor are relative to its own folder: with robots/a/walk.json, the name
    // walk.onnx becomes robots/a/walk.onnx before it is confined to the asset directory.
    const std::filesystem::path descriptorRelative = resolved->parent_path();

    m_Aliases.clear();
    m_FreezeJoints.clear();
    m_FrozenIndices.clear();
    m_FreezeArms = false;
    m_SettleControlTicks = 20;
    // ReadNumberMap merges into these maps, so without the clearing, joints of a policy loaded
    // earlier would keep their entries.
    for (auto* map : {&m_JointKp, &m_JointKd, &m_JointEffort, &m_JointArmature, &m_DefaultJointPos, &m_ActionScales})
        map->clear();
    m_ObservationTerms.clear();
    m_ModelConfigPath.clear();

    // A text the parser rejects, as a whole or anywhere in its structure, reads as a document without keys.
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    const bool parsed = Json::OpenObject(parser, text->Json(), document);
    // When parsing failed, each lookup comes back empty, so the load still goes through, with an
    // empty model path, and reaches the raw scan at the end.
    auto root = [&](std::string_view key) { return parsed ? Json::Field(document, key) : std::nullopt; };
    auto member = [](std::optional<value> object, std::string_view key) {
        return object ? Json::Field(*object, key) : std::nullopt;
    };
    bool freezeArmsRead = false;

    if (std::optional<value> config = root("model_config")) {
        const std::string name = Json::String(*config);
        if (!name.empty()) {
            const std::optional<std::filesystem::path> path = ConfinePolicyPath(assetDirectory, descriptorRelative / name);
            if (!path)
                return false;
            m_ModelConfigPath = *path;
        }
    }
    {
        std::optional<value> path = member(member(root("models"), "primary"), "path");
        const std::string name = path ? Json::String(*path) : std::string();
        // Cleared even when the key is absent, so the path of an earlier policy does not stay.
        m_ModelPath.clear();
        if (!name.empty()) {
            const std::optional<std::filesystem::path> model = ConfinePolicyPath(assetDirectory, descriptorRelative / name);
            if (!model)
                return false;
            m_ModelPath = *model;
        }
    }
    if (std::optional<value> joints = root("joints")) {
        // The joint list is replaced only when the key is present; otherwise the current one
        // stays.
        if (std::optional<value> actuated = Json::Field(*joints, "actuated")) {
            m_ActuatedJoints.clear();
            AppendStrings(actuated, m_ActuatedJoints);
        }
        ReadNumberMap(Json::Field(*joints, "default_pos"), m_DefaultJointPos, 0.0f);
        ReadNumberMap(Json::Field(*joints, "action_scales"), m_ActionScales, 1.0f);
        AppendStrings(Json::Field(*joints, "freeze_joints"), m_FreezeJoints);
    }
    if (std::optional<value> behavior = root("behavior")) {
        if (std::optional<value> freeze = Json::Field(*behavior, "freeze_arms")) {
            bool flag = false;
            // Remembers that a real boolean was given, so an explicit false also turns off the raw
            // scan below; the quoted text "true" does not count.
            freezeArmsRead = Json::IsKind(*freeze, simdjson::ondemand::json_type::boolean) && !freeze->get_bool().get(flag);
            m_FreezeArms = freezeArmsRead && flag;
        }
        if (std::optional<value> ticks = Json::Field(*behavior, "settle_control_ticks"))
            m_SettleControlTicks = TickCount(Json::Number(*ticks, double(m_SettleControlTicks)));
        // Adds to the names already read from the joints section, so the two lists combine.
        AppendStrings(Json::Field(*behavior, "freeze_joints"), m_FreezeJoints);
    }
    if (std::optional<value> pd = root("pd")) {
        // The defaults are read before the per-joint maps, which use them as fallback: with
        // kp_default 40, an entry in kp that is not a number becomes 40.
        for (auto [key, into] : {std::pair{"kp_default", &m_KpDefault}, std::pair{"kd_default", &m_KdDefault},
                                 std::pair{"effort_default", &m_EffortDefault},
                                 std::pair{"armature_default", &m_ArmatureDefault}})
            if (std::optional<value> number = Json::Field(*pd, key))
                *into = float(Json::Number(*number, double(*into)));
        ReadNumberMap(Json::Field(*pd, "kp"), m_JointKp, m_KpDefault);
        ReadNumberMap(Json::Field(*pd, "kd"), m_JointKd, m_KdDefault);
        ReadNumberMap(Json::Field(*pd, "effort"), m_JointEffort, m_EffortDefault);
        ReadNumberMap(Json::Field(*pd, "armature"), m_JointArmature, m_ArmatureDefault);
    }
    if (std::optional<value> primary = member(root("observation"), "primary")) {
        if (!Json::IsKind(*primary, simdjson::ondemand::json_type::array)) {
            TV_CORE_ERROR("PolicyInferenceNode: descriptor parse error: {}", simdjson::error_message(simdjson::INCORRECT_TYPE));
            return false;
        }
        ParseObservationSpec(*primary, m_ObservationTerms);
    }
    if (std::optional<value> aliases = root("aliases"))
        Json::ForEachField(*aliases, [&](const std::string& name, value& target) { m_Aliases[name] = Json::String(target); });
    // Set only once the sections above were accepted, so a load that fails leaves the former id in
    // place.
    m_PolicyId = std::string(policyId);

    // Freeze settings the keys above did not turn into a list or a flag: nested elsewhere, an empty list, or
    // a text the parser refused. An explicit boolean "freeze_arms" stands.
    if (m_FreezeJoints.empty() && !m_FreezeArms && !freezeArmsRead) {
        // The scan looks at the text alone, so it still works when the parser refused it. It sets
        // only the flag; MapJoints turns that into joints by matching arm names, provided the
        // freeze list is empty.
        const std::string_view raw = text->Text();
        if (raw.find("\"freeze_arms\"") != std::string_view::npos && raw.find("true") != std::string_view::npos) {
            TV_CORE_INFO("PolicyInferenceNode: detected freeze_arms in descriptor (raw scan)");
            m_FreezeArms = true;
        } else if (raw.find("\"freeze_joints\"") != std::string_view::npos) {
            TV_CORE_INFO("PolicyInferenceNode: detected freeze_joints in descriptor (raw scan), enabling arm freeze "
                         "heuristic as fallback");
            m_FreezeArms = true;
        }
    }
    return true;
}

} // namespace Tovin::MotionGraph
