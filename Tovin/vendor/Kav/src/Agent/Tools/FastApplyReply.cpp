#include "Agent/Tools/FastApplyReply.h"

#include <nlohmann/json.hpp>

namespace Kav::MCP {

std::string ReadFastApplyReply(const std::string& body, std::string& error)
{
    error.clear();
    try {
        const nlohmann::json reply = nlohmann::json::parse(body);
        if (!reply.is_object() || !reply.contains("choices") || !reply["choices"].is_array() || reply["choices"].empty()) {
            error = "ERROR: Invalid response format from OpenRouter Morph API.";
            return {};
        }
        const nlohmann::json& choice = reply["choices"][0];
        std::string content;
        if (choice.is_object() && choice.contains("message") && choice["message"].contains("content") &&
            !choice["message"]["content"].is_null())
            content = choice["message"]["content"].get<std::string>();
        if (content.empty()) {
            error = "ERROR: Empty response from OpenRouter Morph API.";
            return {};
        }
        const nlohmann::json finish = choice.value("finish_reason", nlohmann::json());
        const std::string reason = finish.is_string() ? finish.get<std::string>() : finish.dump();
        if (reason != "stop") {
            error = "ERROR: the merged file was cut short (finish_reason '" + reason + "'); nothing changed.";
            return {};
        }
        return content;
    } catch (const nlohmann::json::exception& exception) {
        error = std::string("ERROR: Failed to parse JSON response from OpenRouter Morph API: ") + exception.what();
        return {};
    }
}

} // namespace Kav::MCP
