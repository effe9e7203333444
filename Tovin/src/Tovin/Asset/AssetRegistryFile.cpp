/*
 * Reads, writes and repairs the text of an asset registry, a YAML map whose "Assets" key lists the
 * known assets. ParseAssetRegistry walks that list and lets ReadEntry check one element at a time,
 * so a bad element costs itself and not the whole file. EmitAssetRegistry writes the form the
 * parser reads back. RelocateMissingAsset is the one function here that searches the disk. No
 * state is kept between calls.
 */
#include "Tovin/Asset/AssetRegistryFile.h"

#include <algorithm>
#include <charconv>

#include <yaml-cpp/yaml.h>

#include "Tovin/Core/Log.h"

namespace Tovin {

namespace {

    // The element's field as text, or the reason it is not one.
    bool ReadText(const YAML::Node& entry, const char* key, std::string& value, std::string& what)
    {
        // A number counts as text too, because YAML holds it as a scalar and Scalar() gives its
        // characters. On failure value is left unchanged.
        const YAML::Node node = entry[key];
        if (!node.IsDefined() || node.IsNull()) {
            what = fmt::format("\"{}\" is missing", key);
            return false;
        }
        if (!node.IsScalar()) {
            what = fmt::format("\"{}\" is not a text", key);
            return false;
        }
        value = node.Scalar();
        return true;
    }

    bool ReadEntry(const YAML::Node& element, AssetRegistryFileEntry& entry, std::string& what)
    {
        // This test must come first: looking up a key in a scalar node throws, and the parser's
        // try block covers only YAML::Load.
        if (!element.IsMap()) {
            what = "the entry is not a map";
            return false;
        }
        std::string handle;
        // Checked in the order FilePath, Handle, Type, so what names the first problem. On failure
        // entry may be partly filled, and the caller drops it.
        if (!ReadText(element, "FilePath", entry.FilePath, what) || !ReadText(element, "Handle", handle, what))
            return false;
        const std::optional<uint64_t> value = ParseDecimalHandle(handle);
        if (!value) {
            what = fmt::format("\"Handle\" '{}' is not an unsigned decimal number", handle);
            return false;
        }
        entry.Handle = *value;
        return ReadText(element, "Type", entry.Type, what);
    }

} // namespace

std::optional<uint64_t> ParseDecimalHandle(std::string_view text)
{
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    // Turns away empty text before front() is used, and any sign or leading space.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    // from_chars stops at the first character that is no digit: "0x10" gives 0 with at on the 'x',
    // so the end test refuses it. 18446744073709551615 still fits, one more sets error. Leading
    // zeros pass, "007" is 7.
    auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end)
        return std::nullopt;
    return value;
}

bool ParseAssetRegistry(std::string_view text, const std::filesystem::path& path, AssetRegistryDocument& document,
                        std::string& error)
{
    // Reset first, so a reused document never keeps entries of an earlier file, even when parsing
    // fails.
    document = {};
    YAML::Node root;
    try {
        root = YAML::Load(std::string(text));
    } catch (const YAML::Exception& e) {
        error = e.what();
        return false;
    }
    // Empty text loads as a null node and ends here: success, with HasAssets false.
    if (!root.IsMap())
        return true; // nothing to read: no "Assets"

    if (const YAML::Node handle = root["Handle"]; handle.IsDefined() && !handle.IsNull()) {
        document.RegistryHandle = handle.IsScalar() ? ParseDecimalHandle(handle.Scalar()) : std::nullopt;
        if (!document.RegistryHandle)
            TV_CORE_WARN_TAG("AssetManager", "Asset registry {} has a root \"Handle\" that is not an unsigned decimal number; its entries are read as the project's",
                             path.string());
    }

    const YAML::Node assets = root["Assets"];
    if (!assets.IsDefined())
        return true;
    // Set before the null test, so a bare "Assets:" counts as a present but empty list, unlike a
    // missing key.
    document.HasAssets = true;
    if (assets.IsNull())
        return true;
    if (!assets.IsSequence()) {
        error = "\"Assets\" is not a list";
        return false;
    }

    document.Entries.reserve(assets.size());
    size_t index = 0;
    for (const YAML::Node& element : assets) {
        // Counted before the check, so the number in the warning is the element's place in the
        // file from 1, skipped ones included.
        index++;
        AssetRegistryFileEntry entry;
        std::string what;
        if (ReadEntry(element, entry, what))
            document.Entries.push_back(std::move(entry));
        else
            TV_CORE_WARN_TAG("AssetManager", "Skipping malformed entry {} in asset registry {}: {}", index,
                             path.string(), what);
    }
    return true;
}

std::string EmitAssetRegistry(const std::vector<AssetRegistryWriteEntry>& entries)
{
    YAML::Emitter out;
    out << YAML::BeginMap;
    out << YAML::Key << "Assets" << YAML::Value << YAML::BeginSeq;
    for (const AssetRegistryWriteEntry& entry : entries) {
        out << YAML::BeginMap;
        // Written as a plain decimal number, the one form ParseDecimalHandle accepts.
        out << YAML::Key << "Handle" << YAML::Value << entry.Handle;
        out << YAML::Key << "FilePath" << YAML::Value << entry.FilePath;
        out << YAML::Key << "Type" << YAML::Value << AssetTypeToString(entry.Type);
        out << YAML::EndMap;
    }
    out << YAML::EndSeq;
    out << YAML::EndMap;
    std::string text = out.c_str();
    text += '\n';
    return text;
}

std::filesystem::path NormalizeAssetPath(const std::filesystem::path& path)
{
    std::string text = path.string();
    // Outside Windows a backslash is an ordinary file name character, so it has to be replaced
    // before normalizing. "Meshes\..\Textures\a.png" then becomes "Textures/a.png". The disk is
    // not consulted.
    std::replace(text.begin(), text.end(), '\\', '/');
    return std::filesystem::path(text).lexically_normal();
}

std::optional<std::filesystem::path> RelocateMissingAsset(const std::filesystem::path& assetDirectory,
                                                          const std::filesystem::path& filePath,
                                                          std::string_view storedText,
                                                          const std::filesystem::path& registryPath)
{
    TV_CORE_WARN_TAG("AssetManager", "Missing asset '{0}' detected in registry file '{1}', trying to locate...",
                     filePath.string(), registryPath.string());

    const std::string fileName = filePath.filename().string();
    std::string bestPath;
    uint32_t bestScore = 0;
    std::error_code error;
    auto options = std::filesystem::directory_options::skip_permission_denied;
    // An error while walking ends the search without failing it: the best candidate found so far
    // is still used.
    for (auto it = std::filesystem::recursive_directory_iterator(assetDirectory, options, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::filesystem::path& candidate = it->path();
        if (candidate.filename().native() != fileName)
            continue;
        if (bestScore != 0)
            TV_CORE_WARN_TAG("AssetManager", "Multiple candidates found...");

        const std::string candidateText = candidate.string();
        uint32_t score = 0;
        size_t start = 0;
        while (start < candidateText.size()) {
            size_t end = candidateText.find_first_of("/\\", start);
            if (end == std::string::npos)
                end = candidateText.size();
            // A substring test, not a comparison part by part. With the stored text
            // "Meshes/Old/box.fbx", the candidate "/proj/Assets/Meshes/New/box.fbx" scores 2, for
            // "Meshes" and "box.fbx". Empty parts, as before a leading slash, are not counted.
            if (end > start && storedText.find(std::string_view(candidateText).substr(start, end - start)) != std::string_view::npos)
                score++;
            start = end + 1;
        }
        TV_CORE_WARN_TAG("AssetManager", "'{0}' has a score of {1}, best score is {2}", candidateText, score, bestScore);
        // Strictly greater, so a tie keeps the earlier candidate, and a score of 0 is never taken.
        if (score > bestScore) {
            bestPath = candidateText;
            bestScore = score;
        }
    }

    if (bestPath.empty() && bestScore == 0) {
        TV_CORE_ERROR("[AssetManager] Failed to locate a potential match for '{0}'", filePath.string());
        return std::nullopt;
    }
    std::replace(bestPath.begin(), bestPath.end(), '\\', '/');
    std::filesystem::path found = std::filesystem::relative(bestPath, assetDirectory, error);
    // relative() consults the file system and can fail or give an empty path; the fallback works
    // on the path text alone.
    if (error || found.empty())
        found = std::filesystem::path(bestPath).lexically_relative(assetDirectory);
    TV_CORE_WARN_TAG("AssetManager", "Found most likely match '{0}'", found.string());
    return found;
}

} // namespace Tovin
