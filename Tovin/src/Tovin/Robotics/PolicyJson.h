#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

namespace Tovin::Robotics {

// A policy JSON file read whole, followed by the zero bytes the on-demand parser reads past the text.
class PaddedJsonFile {
public:
    // Nothing when the file cannot be opened, sized or read completely.
    static std::optional<PaddedJsonFile> Read(const std::filesystem::path& path);
    // The bytes as read, a byte-order mark included.
    std::string_view Text() const { return {m_Bytes.data(), m_Size}; }
    // The text after a UTF-8 byte-order mark, over the padded buffer.
    simdjson::padded_string_view Json() const;

private:
    std::vector<char> m_Bytes;
    size_t m_Size = 0;
};

// Lenient reads of on-demand values: a missing key or a value of another kind gives the fallback.
namespace Json {
    // Opens the text as a document with an object at its root that the parser accepts as a whole; false
    // otherwise. After a structural error met part-way the on-demand parser gives up on the document and must
    // not be asked again, so a text broken anywhere (a malformed number included) reads as one without keys.
    bool OpenObject(simdjson::ondemand::parser& parser, simdjson::padded_string_view json,
                    simdjson::ondemand::document& document);
    std::optional<simdjson::ondemand::value> Field(simdjson::ondemand::value& object, std::string_view key);
    std::optional<simdjson::ondemand::value> Field(simdjson::ondemand::document& document, std::string_view key);
    bool IsKind(simdjson::ondemand::value& value, simdjson::ondemand::json_type kind);
    std::string String(simdjson::ondemand::value& value, std::string_view fallback = {});
    // A number as a double; the fallback for any other kind.
    double Number(simdjson::ondemand::value& value, double fallback);
    // Calls visit(name, value) for each field of an object value, in file order; nothing for another kind.
    template <typename Visit>
    void ForEachField(simdjson::ondemand::value& value, Visit&& visit)
    {
        simdjson::ondemand::object object;
        if (value.get_object().get(object))
            return;
        for (auto field : object) {
            std::string_view key;
            if (field.unescaped_key().get(key))
                return;
            const std::string name(key);
            simdjson::ondemand::value member;
            if (field.value().get(member))
                return;
            visit(name, member);
        }
    }
    // Calls visit(element) for each element of an array value; nothing for another kind.
    template <typename Visit>
    void ForEachElement(simdjson::ondemand::value& value, Visit&& visit)
    {
        simdjson::ondemand::array array;
        if (value.get_array().get(array))
            return;
        for (auto element : array) {
            simdjson::ondemand::value member;
            if (element.get(member))
                return;
            visit(member);
        }
    }
} // namespace Json

} // namespace Tovin::Robotics
