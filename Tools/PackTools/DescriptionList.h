#pragma once

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

namespace Tovin {

// The entries of a YAML list of a tvpack description (`name` stands for its file, `kind` what it lists), each
// made by read(entry, error). Nothing, with "'<name>' entry <n>: <what>" in error, for the first entry that does
// not hold; the text that is no YAML or no list gives its own error.
template <typename T, typename Read>
std::optional<std::vector<T>> ReadDescriptionList(const std::string& text, const std::string& name, const char* kind, Read read,
                                                  std::string& error)
{
    YAML::Node list;
    try {
        list = YAML::Load(text);
    } catch (const YAML::Exception& e) {
        error = fmt::format("'{}' cannot be read: {}", name, e.what());
        return std::nullopt;
    }
    if (!list.IsSequence()) {
        error = fmt::format("'{}' is not a list of {}", name, kind);
        return std::nullopt;
    }
    std::vector<T> entries;
    for (size_t i = 0; i < list.size(); i++) {
        std::string what;
        std::optional<T> entry;
        try {
            entry = read(list[i], what);
        } catch (const YAML::Exception& e) {
            what = e.what();
        }
        if (!entry) {
            error = fmt::format("'{}' entry {}: {}", name, i, what);
            return std::nullopt;
        }
        entries.push_back(std::move(*entry));
    }
    return entries;
}

} // namespace Tovin
