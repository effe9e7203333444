/*
 * Turns the lsp_servers setting into the list of language server configurations. Without the
 * setting the built-in list is returned; otherwise each record is checked member by member, and a
 * record that fails is logged and left out while the others still load. The result keeps the order
 * of the records.
 */
#include <optional>

#include "Lsp/LanguageServerConfig.h"
#include "Lsp/LspLog.h"
#include "Settings/Settings.h"

namespace Kav {

namespace {
    // Returns nullopt for a missing member, a non-array or an array with one non-string item, so
    // ["a", 3] is refused as a whole. An empty array is valid and gives an empty list.
    std::optional<std::vector<std::string>> StringList(const nlohmann::json& record, const char* key)
    {
        auto member = record.find(key);
        if (member == record.end() || !member->is_array())
            return std::nullopt;
        std::vector<std::string> list;
        for (const nlohmann::json& item : *member) {
            if (!item.is_string())
                return std::nullopt;
            list.push_back(item.get<std::string>());
        }
        return list;
    }

    std::string LowerAscii(std::string text)
    {
        // Only A to Z change, whatever the locale: ".CPP" becomes ".cpp", and bytes outside ASCII
        // stay as they are.
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        return text;
    }

    void Skip(size_t index, const char* member, const char* type)
    {
        LspLog(2, "LSP: server record " + std::to_string(index) + " in lsp_servers: " + member + " is missing or not " +
                      type + "; skipped");
    }

    std::vector<LanguageServerConfig> BuiltInConfigs()
    {
        return {
            { "cpp", { ".c", ".cc", ".cpp", ".cxx", ".h", ".hpp" }, { "/usr/bin/clangd" }, {} },
            { "python", { ".py" }, { "/usr/bin/pylsp" }, {} },
        };
    }
}

std::vector<LanguageServerConfig> readServerConfigs(const Settings& settings)
{
    const std::optional<nlohmann::json> records = settings.getLspServers();
    // Only an absent setting selects the built-ins. An empty array gives an empty result, and so
    // does an array whose records are all skipped.
    if (!records)
        return BuiltInConfigs();

    std::vector<LanguageServerConfig> configs;
    for (size_t i = 0; i < records->size(); ++i) {
        const nlohmann::json& record = (*records)[i];
        auto language = record.find("language"); // end() for a record that is no object
        if (language == record.end() || !language->is_string()) {
            Skip(i, "language", "a string");
            continue;
        }
        LanguageServerConfig config;
        config.language = language->get<std::string>();
        std::optional<std::vector<std::string>> extensions = StringList(record, "extensions");
        if (!extensions) {
            Skip(i, "extensions", "an array of strings");
            continue;
        }
        std::optional<std::vector<std::string>> paths = StringList(record, "paths");
        if (!paths) {
            Skip(i, "paths", "an array of strings");
            continue;
        }
        // The one optional member: absent means no arguments, but a present value of the wrong
        // type still drops the record.
        std::optional<std::vector<std::string>> arguments =
            record.contains("arguments") ? StringList(record, "arguments") : std::vector<std::string>();
        if (!arguments) {
            Skip(i, "arguments", "an array of strings");
            continue;
        }
        // Extensions are folded to lower case; paths and arguments keep their spelling.
        for (const std::string& extension : *extensions)
            config.extensions.push_back(LowerAscii(extension));
        config.candidatePaths = std::move(*paths);
        config.arguments = std::move(*arguments);
        configs.push_back(std::move(config));
    }
    return configs;
}

} // namespace Kav
