/*
 * Converts JSON into the typed protocol records through from_json overloads, which nlohmann::json
 * finds by argument type when get is called. The larger records nest the smaller ones, so one bad
 * position or diagnostic throws out of the whole conversion. The helpers on top hold the checks on
 * integers, optional strings and objects.
 */
#include "Lsp/Rpc/Messages.h"

#include <limits>
#include <stdexcept>

namespace lsp {

using nlohmann::json;

namespace {
    // An integer member in the 32-bit range; a fraction or a larger number is refused, never converted.
    int32_t Int32(const json& object, const char* key)
    {
        const json& value = object.at(key);
        if (value.is_number_integer()) {
            // The parser stores non-negative integers as unsigned and negative ones as signed, so
            // each kind is compared in its own type. 3000000000 is refused here; a plain cast
            // would make it -1294967296.
            if (value.is_number_unsigned()) {
                if (value.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max()))
                    return int32_t(value.get<uint64_t>());
            } else {
                const int64_t number = value.get<int64_t>();
                if (number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max())
                    return int32_t(number);
            }
        }
        throw std::invalid_argument(std::string("member '") + key + "' is not a 32-bit integer");
    }

    std::optional<std::string> OptionalString(const json& object, const char* key)
    {
        auto member = object.find(key);
        // An explicit null reads the same as a missing member, while a value of another type makes
        // get throw.
        if (member == object.end() || member->is_null())
            return std::nullopt;
        return member->get<std::string>();
    }

    void RequireObject(const json& value, const char* what)
    {
        if (!value.is_object())
            throw std::invalid_argument(std::string(what) + " is not an object");
    }
}

void from_json(const json& value, Position& out)
{
    RequireObject(value, "position");
    out.line = Int32(value, "line");
    out.character = Int32(value, "character");
}

void from_json(const json& value, Range& out)
{
    RequireObject(value, "range");
    out.start = value.at("start").get<Position>();
    out.end = value.at("end").get<Position>();
}

void from_json(const json& value, Diagnostic& out)
{
    RequireObject(value, "diagnostic");
    out.range = value.at("range").get<Range>();
    // Severity may be left out, but if the member is present it has to be an integer; null is
    // refused.
    out.severity = value.contains("severity") ? std::optional<int32_t>(Int32(value, "severity")) : std::nullopt;
    out.message = value.at("message").get<std::string>();
}

void from_json(const json& value, PublishDiagnosticsParams& out)
{
    RequireObject(value, "params");
    out.uri = value.at("uri").get<std::string>();
    out.diagnostics = value.at("diagnostics").get<std::vector<Diagnostic>>();
}

void from_json(const json& value, MessageParams& out)
{
    RequireObject(value, "params");
    out.type = Int32(value, "type");
    out.message = value.at("message").get<std::string>();
}

void from_json(const json& value, ConfigurationItem& out)
{
    // Both members are optional and find on a non-object gives end, so without this check a number
    // or string would pass as an empty item.
    RequireObject(value, "configuration item");
    out.scopeUri = OptionalString(value, "scopeUri");
    out.section = OptionalString(value, "section");
}

void from_json(const json& value, ConfigurationParams& out)
{
    RequireObject(value, "params");
    out.items = value.at("items").get<std::vector<ConfigurationItem>>();
}

} // namespace lsp
