/*
 * Reads policy JSON in two layers: PaddedJsonFile loads the file into a padded buffer, and the
 * Json helpers open it and turn simdjson errors into empty results or fallbacks. On-demand values
 * refer to the buffer and the parser, so both must outlive the document.
 */
#include "Tovin/Robotics/PolicyJson.h"

#include <fstream>

namespace Tovin::Robotics {

std::optional<PaddedJsonFile> PaddedJsonFile::Read(const std::filesystem::path& path)
{
    // Opening at the end makes tellg give the size; binary mode keeps it equal to the bytes read.
    std::ifstream stream(path, std::ios::binary | std::ios::ate);
    if (!stream)
        return std::nullopt;
    const std::streamoff size = stream.tellg();
    if (size < 0)
        return std::nullopt;
    PaddedJsonFile file;
    file.m_Size = size_t(size);
    file.m_Bytes.assign(file.m_Size + simdjson::SIMDJSON_PADDING, '\0');
    stream.seekg(0);
    // An empty file skips the read and still succeeds, with empty text.
    if (file.m_Size > 0 && !stream.read(file.m_Bytes.data(), size))
        return std::nullopt;
    return file;
}

simdjson::padded_string_view PaddedJsonFile::Json() const
{
    const std::string_view text = Text();
    const size_t skip = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    // Length and capacity shrink by the same 3 bytes, so the padding after the text stays whole.
    return simdjson::padded_string_view(m_Bytes.data() + skip, m_Size - skip, m_Bytes.size() - skip);
}

namespace Json {

    bool OpenObject(simdjson::ondemand::parser& parser, simdjson::padded_string_view json,
                    simdjson::ondemand::document& document)
    {
        // The on-demand reads do not check what they skip, so the whole text is parsed once first.
        simdjson::dom::parser whole;
        simdjson::dom::object root;
        // The false tells simdjson not to copy the text, which relies on the padding already being
        // there. A root that is not an object fails here too.
        if (whole.parse(json.data(), json.length(), false).get(root))
            return false;
        return !parser.iterate(json).get(document);
    }

    std::optional<simdjson::ondemand::value> Field(simdjson::ondemand::value& object, std::string_view key)
    {
        simdjson::ondemand::value member;
        // The unordered lookup makes the order of keys in the file irrelevant.
        if (object.find_field_unordered(key).get(member))
            return std::nullopt;
        return member;
    }

    std::optional<simdjson::ondemand::value> Field(simdjson::ondemand::document& document, std::string_view key)
    {
        simdjson::ondemand::value member;
        if (document.find_field_unordered(key).get(member))
            return std::nullopt;
        return member;
    }

    bool IsKind(simdjson::ondemand::value& value, simdjson::ondemand::json_type kind)
    {
        simdjson::ondemand::json_type type;
        return !value.type().get(type) && type == kind;
    }

    std::string String(simdjson::ondemand::value& value, std::string_view fallback)
    {
        std::string_view text;
        if (!IsKind(value, simdjson::ondemand::json_type::string) || value.get_string().get(text))
            return std::string(fallback);
        return std::string(text);
    }

    double Number(simdjson::ondemand::value& value, double fallback)
    {
        double number = 0.0;
        // The kind is checked first, so 30 reads as 30.0 while the string "30" gives the fallback.
        if (!IsKind(value, simdjson::ondemand::json_type::number) || value.get_double().get(number))
            return fallback;
        return number;
    }

} // namespace Json

} // namespace Tovin::Robotics
