/*
 * Translates the JSON description of an observation into the list of terms that the observation
 * builder walks. ParseObservationSpec sends plain strings to NamedTerm and objects to ObjectTerm,
 * and appends whatever they recognise. The order of the array is kept, since it fixes the layout
 * of the policy's input.
 */
#include <optional>
#include <string>
#include <string_view>

#include "Tovin/Robotics/PolicyJson.h"
#include "Tovin/Robotics/PolicyObservation.h"

namespace Tovin::MotionGraph {

using namespace Robotics;
using simdjson::ondemand::json_type;
using simdjson::ondemand::value;

namespace {

// Matches exactly, including case. Commands and constants are not listed because they carry data
// and need the object form.
std::optional<ObservationTermType> NamedTerm(std::string_view name)
{
    if (name == "base_lin_vel_base")
        return ObservationTermType::BaseLinVelBase;
    if (name == "base_ang_vel_base")
        return ObservationTermType::BaseAngVelBase;
    if (name == "projected_gravity")
        return ObservationTermType::ProjectedGravity;
    if (name == "joint_pos_rel")
        return ObservationTermType::JointPosRel;
    if (name == "joint_vel")
        return ObservationTermType::JointVel;
    if (name == "last_action")
        return ObservationTermType::LastAction;
    if (name == "base_pos_z")
        return ObservationTermType::BasePosZ;
    return std::nullopt;
}

std::optional<ObservationTerm> ObjectTerm(value& element)
{
    std::optional<value> typeValue = Json::Field(element, "type");
    const std::string type = typeValue ? Json::String(*typeValue) : std::string();
    ObservationTerm term;
    if (type == "command") {
        term.Type = ObservationTermType::Command;
        if (std::optional<value> names = Json::Field(element, "names"))
            Json::ForEachElement(*names, [&](value& name) {
                std::string text = Json::String(name);
                // Empty names are dropped here, so they take up no slot in the observation row.
                if (!text.empty())
                    term.Names.push_back(std::move(text));
            });
        return term;
    }
    if (type == "const") {
        term.Type = ObservationTermType::Const;
        std::optional<value> number = Json::Field(element, "value");
        // A constant without a value still yields a term of 0, which keeps its place in the row.
        term.Value = number ? float(Json::Number(*number, 0.0)) : 0.0f;
        return term;
    }
    if (type == "base_pos_z") {
        term.Type = ObservationTermType::BasePosZ;
        return term;
    }
    return std::nullopt;
}

} // namespace

void ParseObservationSpec(value& primary, std::vector<ObservationTerm>& terms)
{
    // The list is replaced, not extended, so parsing again leaves no old terms behind.
    terms.clear();
    Json::ForEachElement(primary, [&](value& element) {
        std::optional<ObservationTerm> term;
        if (Json::IsKind(element, json_type::string)) {
            // For example, "joint_vel", then a command object with two names, then the number 7
            // give two terms; the number matches neither kind and is skipped.
            if (std::optional<ObservationTermType> type = NamedTerm(Json::String(element)))
                term = ObservationTerm{*type, {}, 0.0f};
        } else if (Json::IsKind(element, json_type::object)) {
            term = ObjectTerm(element);
        }
        if (term)
            terms.push_back(std::move(*term));
    });
}

} // namespace Tovin::MotionGraph
