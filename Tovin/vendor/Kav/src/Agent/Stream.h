#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "Agent/ChatConfig.h"

struct curl_slist;

namespace Kav {

struct StreamingContext;

struct StreamResult {
    bool success = false;
    std::string error;
};

namespace OpenRouter {

    // Raised to stop every running chat transfer (a cancel, the agent going away); cleared when a turn starts.
    inline std::atomic<bool> requestCancelFlag { false };

    // Posts `payload` with "stream": true to the endpoint of `chat` with its key as the bearer credential, and
    // hands the decoded events to the callbacks on the calling thread while the transfer runs. Blocks until
    // the stream ends, fails or is cancelled: by `cancelRequested` (may be null; read before the start and
    // during the transfer, so a cancelled turn stays cancelled) or by requestCancelFlag. Only https, no
    // redirect followed, the peer always verified. The key reaches no log.
    StreamResult jsonPayloadStreamWithResponse(const std::string& payload, const ChatApiConfig& chat,
                                               std::function<void(const std::string&)> onContent,
                                               std::function<void(const nlohmann::json&)> onComplete,
                                               const std::atomic<bool>* cancelRequested,
                                               std::function<void(const std::string&)> onReasoning);

    bool ensureCurlInitialized();
    // True and the parsed payload with "stream" set, or false and null.
    std::pair<bool, nlohmann::json> enableStreaming(const std::string& payload);
    // The caller frees the list.
    curl_slist* buildHeaders(const std::string& apiKey);
    void configureSsl(void* curl);
    // The first regular file of the resource root's "ai/cacert.pem", "ai/cacert.pem" and the system bundles;
    // "" when none is there (the TLS backend's own store is used, verification still on).
    std::string findCaBundle();

    // libcurl's write callback over a StreamingContext: splits the bytes into lines (a line may span writes,
    // "\r\n" and "\n" alike), decodes the "data:" lines and applies them. 0 ends the transfer.
    size_t WriteDataStreamWithResponse(const char* data, size_t size, size_t count, void* context);
    // libcurl's transfer-info callback: 1 (abort) once requestCancelFlag or the context's cancel flag is raised.
    int cancelCheckCallback(void* context, int64_t, int64_t, int64_t, int64_t);

    std::string describeHttpError(int status);
    std::string httpStatusText(int status);
    void reportApiError(int status);

} // namespace OpenRouter

} // namespace Kav
