#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace Kav {

// One entry of the agent's conversation, copied by value. The fields from `text` to `undo_state_id` are the
// ones the history file stores.
struct Message {
    Message();
    ~Message();
    Message(const Message&);
    Message(Message&&) noexcept;
    Message& operator=(const Message&);
    Message& operator=(Message&&) noexcept;

    // For an image message the base64 text of a PNG image.
    std::string text;
    // "user", "assistant" or "tool".
    std::string role;
    bool isStreaming = false;
    // Left out of the view and, unless a tool result or an image, out of the request.
    bool hide_message = false;
    std::chrono::system_clock::time_point timestamp {};
    // A tool message: the id of the call it answers. An image message: "SCREENSHOT_PROMPT:" and the question.
    std::string tool_call_id;
    nlohmann::json tool_calls;
    // The newest undo entry of the file open when a user message was written; 0 without entries, -1 no file.
    int32_t undo_state_id = -1;
    bool hasPendingEdit = false;
    std::string pendingEditId;
    bool isImage = false;
    std::string attachedImagePath;
    std::string reasoning;
};

} // namespace Kav
