#include "Tovin/Renderer/Assets/GltfInverseBinds.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <simdjson.h>

namespace Tovin {

namespace {

constexpr uint32_t GlbMagic = 0x46546C67;     // "glTF"
constexpr uint32_t GlbJsonChunk = 0x4E4F534A; // "JSON"
constexpr size_t GlbHeaderSize = 12 + 8;      // the file header and the JSON chunk's header

// Three identity matrices of little-endian floats in base64: 192 bytes, a whole number of 3-byte groups, so
// the text of any multiple of three is this one repeated.
constexpr std::string_view ThreeIdentities =
    "AACAPwAAAAAAAAAAAAAAAAAAAAAAAIA/AAAAAAAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAAAAAAAAAAAACAPwAAgD8AAAAAAAAAAAAAAAAA"
    "AAAAAACAPwAAAAAAAAAAAAAAAAAAAAAAAIA/AAAAAAAAAAAAAAAAAAAAAAAAgD8AAIA/AAAAAAAAAAAAAAAAAAAAAAAAgD8AAAAAAAAAAAAA"
    "AAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAAAAAAIA/";
static_assert(ThreeIdentities.size() == 256);

// The three lists the additions go into, in the order of the indices they take.
constexpr std::array<std::string_view, 3> AddedLists = {"accessors", "bufferViews", "buffers"};

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += {'\\', c};
        else if (static_cast<unsigned char>(c) < 0x20)
            out += fmt::format("\\u{:04x}", unsigned(c));
        else
            out += c;
    }
    out += '"';
}

// The joints of each skin that names no inverse bind matrices; nothing for one that does, or that is no
// object with a list of joints (the library refuses those itself).
std::vector<std::optional<size_t>> UnboundJoints(simdjson::dom::array skins)
{
    std::vector<std::optional<size_t>> joints;
    for (simdjson::dom::element skin : skins) {
        simdjson::dom::object object;
        simdjson::dom::array list;
        if (skin.get_object().get(object) || object["inverseBindMatrices"].error() != simdjson::NO_SUCH_FIELD ||
            object["joints"].get_array().get(list))
            joints.emplace_back();
        else
            joints.emplace_back(list.size());
    }
    return joints;
}

std::string SkinsWithBinds(simdjson::dom::array skins, const std::vector<std::optional<size_t>>& joints, size_t firstAccessor)
{
    std::string out = "[";
    size_t skin = 0;
    for (simdjson::dom::element element : skins) {
        if (skin > 0)
            out += ',';
        simdjson::dom::object object;
        if (!joints[skin++] || element.get_object().get(object)) {
            out += simdjson::minify(element);
            continue;
        }
        out += '{';
        for (simdjson::dom::key_value_pair field : object) {
            AppendQuoted(out, field.key);
            out += ':' + simdjson::minify(field.value) + ',';
        }
        out += fmt::format("\"inverseBindMatrices\":{}}}", firstAccessor++);
    }
    return out + ']';
}

std::optional<std::string> RewriteJson(std::string_view text)
{
    if (text.empty())
        return std::nullopt; // nothing to rewrite; the parser must not be handed an empty view's null data
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    simdjson::dom::object object;
    simdjson::dom::array skins;
    if (parser.parse(text.data(), text.size()).get(root) || root.get_object().get(object) ||
        object["skins"].get_array().get(skins))
        return std::nullopt;
    const std::vector<std::optional<size_t>> joints = UnboundJoints(skins);
    size_t most = 0;
    for (const std::optional<size_t>& count : joints)
        most = std::max(most, count.value_or(0));
    if (std::none_of(joints.begin(), joints.end(), [](const auto& count) { return count.has_value(); }) ||
        most > MaxIdentityBindJoints)
        return std::nullopt;

    // The lists' lengths are the first indices of what is added to them (a list that is not there is empty).
    std::array<size_t, 3> lengths{};
    for (size_t list = 0; list < AddedLists.size(); ++list) {
        simdjson::dom::element element;
        simdjson::dom::array array;
        const simdjson::error_code error = object[AddedLists[list]].get(element);
        if (error == simdjson::NO_SUCH_FIELD)
            continue;
        if (error || element.get_array().get(array))
            return std::nullopt;
        lengths[list] = array.size();
    }

    // One buffer of identity matrices, one view over it, an accessor per unbound skin (at least one matrix:
    // an accessor counts one or more).
    const size_t triples = (std::max<size_t>(most, 1) + 2) / 3;
    const size_t bytes = triples * 192;
    std::array<std::string, 3> added;
    for (const std::optional<size_t>& count : joints)
        if (count)
            added[0] += fmt::format("{}{{\"bufferView\":{},\"componentType\":5126,\"count\":{},\"type\":\"MAT4\"}}",
                                    added[0].empty() ? "" : ",", lengths[1], std::max<size_t>(*count, 1));
    added[1] = fmt::format("{{\"buffer\":{},\"byteLength\":{}}}", lengths[2], bytes);
    added[2] = fmt::format("{{\"byteLength\":{},\"uri\":\"data:application/octet-stream;base64,", bytes);
    added[2].reserve(added[2].size() + triples * ThreeIdentities.size() + 2);
    for (size_t i = 0; i < triples; ++i)
        added[2] += ThreeIdentities;
    added[2] += "\"}";

    // The document again, field by field in its own order; the library takes the first of a repeated name,
    // and so does the rewrite.
    std::string out = "{";
    bool skinsDone = false;
    std::array<bool, 3> listsDone{};
    for (simdjson::dom::key_value_pair field : object) {
        if (out.size() > 1)
            out += ',';
        AppendQuoted(out, field.key);
        out += ':';
        const auto list = std::find(AddedLists.begin(), AddedLists.end(), field.key);
        if (field.key == "skins" && !skinsDone) {
            out += SkinsWithBinds(skins, joints, lengths[0]);
            skinsDone = true;
        } else if (list != AddedLists.end() && !listsDone[size_t(list - AddedLists.begin())]) {
            const size_t index = size_t(list - AddedLists.begin());
            std::string array = simdjson::minify(field.value);
            array.pop_back(); // ']'
            out += array + (lengths[index] > 0 ? "," : "") + added[index] + ']';
            listsDone[index] = true;
        } else {
            out += simdjson::minify(field.value);
        }
    }
    for (size_t list = 0; list < AddedLists.size(); ++list)
        if (!listsDone[list])
            out += fmt::format(",\"{}\":[{}]", AddedLists[list], added[list]);
    return out + '}';
}

std::optional<std::vector<char>> RewriteGlb(std::span<const char> document)
{
    if (document.size() < GlbHeaderSize)
        return std::nullopt;
    std::array<uint32_t, 5> header; // magic, version, length, JSON chunk length, its type
    std::memcpy(header.data(), document.data(), sizeof(header));
    if (header[0] != GlbMagic || header[1] != 2 || header[4] != GlbJsonChunk || header[3] > document.size() - GlbHeaderSize)
        return std::nullopt;
    std::optional<std::string> json = RewriteJson({document.data() + GlbHeaderSize, header[3]});
    if (!json)
        return std::nullopt;
    json->resize((json->size() + 3) / 4 * 4, ' '); // chunks keep 4-byte alignment
    // The chunks after the JSON one, up to the length the header gives.
    const size_t restBegin = GlbHeaderSize + header[3];
    const size_t restEnd = std::clamp<size_t>(header[2], restBegin, document.size());
    const size_t total = GlbHeaderSize + json->size() + (restEnd - restBegin);
    if (total > UINT32_MAX)
        return std::nullopt;
    header[2] = uint32_t(total);
    header[3] = uint32_t(json->size());
    std::vector<char> out(total);
    std::memcpy(out.data(), header.data(), sizeof(header));
    std::memcpy(out.data() + GlbHeaderSize, json->data(), json->size());
    std::copy(document.begin() + ptrdiff_t(restBegin), document.begin() + ptrdiff_t(restEnd),
              out.begin() + ptrdiff_t(GlbHeaderSize + json->size()));
    return out;
}

} // namespace

std::optional<std::vector<char>> WithIdentityInverseBinds(std::span<const char> document)
{
    if (document.size() >= 4 && std::memcmp(document.data(), &GlbMagic, 4) == 0)
        return RewriteGlb(document);
    std::optional<std::string> json = RewriteJson({document.data(), document.size()});
    if (!json)
        return std::nullopt;
    return std::vector<char>(json->begin(), json->end());
}

} // namespace Tovin
