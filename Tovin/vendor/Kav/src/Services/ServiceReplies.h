#pragma once

#include <string>

namespace Kav::Services {

// The diagnostics one operation of the model service writes for the four ways its envelope can fail.
struct EnvelopeTexts {
    const char* emptyResponse;
    const char* apiErrorPrefix;
    const char* missingMemberPrefix;
    const char* jsonErrorPrefix;
};

// The text "data"/`member` of a model-service reply ({"code": 0, "data": {...}}), or "" with `diagnostic`
// holding the line to log. A reply without the member is described by its size, not its bytes.
std::string readEnvelope(const std::string& body, const char* member, const EnvelopeTexts& texts,
                         std::string& diagnostic);

// One status reply of a model-generation task.
struct TaskStatus {
    enum class State { Running, Succeeded, Failed };
    State state = State::Running;
    bool reported = false; // the reply held "data": its status is logged
    std::string status;
    std::string modelUrl;  // Succeeded
    std::string warning;   // Running: a reply that could not be read
    std::string error;     // Failed
};
TaskStatus readTaskStatus(const std::string& body);

// The image of a chat-completions reply of the image model: its URL (a data URL or an address), or the
// tool's "Error: ..." text.
struct ImageReply {
    std::string imageUrl;
    std::string error;
};
ImageReply readImageReply(const std::string& body);

} // namespace Kav::Services
