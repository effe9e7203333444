#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The typed records of the protocol messages the client handles, read from JSON (a missing member or one of
// another type throws a nlohmann::json exception).
namespace lsp {

struct Position {
    int32_t line = 0;
    int32_t character = 0;
};

struct Range {
    Position start;
    Position end;
};

struct Diagnostic {
    Range range;
    std::optional<int32_t> severity; // 1 error, 2 warning, 3 information, 4 hint
    std::string message;
};

struct PublishDiagnosticsParams {
    std::string uri;
    std::vector<Diagnostic> diagnostics;
};

// The params of window/logMessage and window/showMessage.
struct MessageParams {
    int32_t type = 0; // 1 error, 2 warning, 3 info, 4 log
    std::string message;
};
using LogMessageParams = MessageParams;
using ShowMessageParams = MessageParams;

struct ConfigurationItem {
    std::optional<std::string> scopeUri;
    std::optional<std::string> section;
};

struct ConfigurationParams {
    std::vector<ConfigurationItem> items;
};

void from_json(const nlohmann::json& json, Position& value);
void from_json(const nlohmann::json& json, Range& value);
void from_json(const nlohmann::json& json, Diagnostic& value);
void from_json(const nlohmann::json& json, PublishDiagnosticsParams& value);
void from_json(const nlohmann::json& json, MessageParams& value);
void from_json(const nlohmann::json& json, ConfigurationItem& value);
void from_json(const nlohmann::json& json, ConfigurationParams& value);

namespace requests {
    struct Workspace_Configuration {
        static constexpr bool IsRequest = true;
        static constexpr const char* Method = "workspace/configuration";
        using Params = ConfigurationParams;
        using Result = nlohmann::json; // one value per item
    };
}

namespace notifications {
    struct Window_LogMessage {
        static constexpr bool IsRequest = false;
        static constexpr const char* Method = "window/logMessage";
        using Params = LogMessageParams;
    };
    struct TextDocument_PublishDiagnostics {
        static constexpr bool IsRequest = false;
        static constexpr const char* Method = "textDocument/publishDiagnostics";
        using Params = PublishDiagnosticsParams;
    };
    struct Window_ShowMessage {
        static constexpr bool IsRequest = false;
        static constexpr const char* Method = "window/showMessage";
        using Params = ShowMessageParams;
    };
}

} // namespace lsp
