/*
 * Posts a chat payload over https with libcurl and decodes the event stream of the answer while it
 * arrives. jsonPayloadStreamWithResponse builds a StreamingContext on its stack, prepares the
 * handle and blocks in curl_easy_perform. During that call libcurl enters the write callback,
 * which cuts the bytes into lines and passes decoded chunks to applyChunk, and the transfer-info
 * callback, which polls the cancel flags. The content, reasoning and completion callbacks
 * therefore run inside the transfer. Failures of setup, transport or HTTP status all come back as
 * a StreamResult.
 */
#include "Agent/Stream.h"

#include <filesystem>
#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "Agent/StreamingContext.h"
#include "Core/KavLog.h"
#include "Core/ResourceRoot.h"

namespace Kav::OpenRouter {

namespace {
    using json = nlohmann::json;

    // Held across both the check and curl_global_init, so that two workers starting together
    // cannot both run the process-wide setup. After a failed setup the next request tries again.
    std::mutex s_InitMutex;
    std::atomic<bool> s_Initialized { false };

    // The system bundles searched after the component's own two places.
    const char* const SystemCaBundles[] = { "/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt",
                                            "/etc/ssl/cert.pem" };

    void Log(int level, const std::string& text)
    {
        if (KavLog::isEnabled())
            KavLog::write(level, "AI", text);
    }

    StreamResult Failure(const std::string& error) { return { false, error }; }

    bool Cancelled(const StreamingContext& context)
    {
        return requestCancelFlag.load() || (context.cancelFlag && context.cancelFlag->load());
    }

    // One complete line of the stream; false at the end-of-stream marker.
    bool HandleLine(StreamingContext& context, std::string_view line)
    {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Blank separators, "event: x" or a ": ping" comment are passed over; true keeps the
        // caller reading.
        if (line.size() < 5 || line.substr(0, 5) != "data:")
            return true;
        std::string_view value = line.substr(5);
        // A single space belongs to the field syntax, so "data:{}" and "data: {}" both give "{}".
        if (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        if (value == "[DONE]") {
            finishStream(context);
            return false;
        }
        // The catch lets a bad line go by without ending the answer. It takes JSON errors only;
        // another exception, from a content callback for instance, travels up to the write
        // callback and ends the transfer.
        try {
            applyChunk(context, json::parse(value));
        } catch (const json::exception&) {
            // A malformed line or a chunk of unexpected types is skipped; what it changed before stays.
        }
        return true;
    }

    struct CurlCleanup {
        void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    };
    struct HeaderCleanup {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
}

bool ensureCurlInitialized()
{
    std::lock_guard lock(s_InitMutex);
    if (s_Initialized.load())
        return true;
    const CURLcode code = curl_global_init(CURL_GLOBAL_ALL);
    if (code != CURLE_OK) {
        Log(3, "CURL initialization failed with code: " + std::to_string(int(code)));
        return false;
    }
    s_Initialized.store(true);
    Log(1, "CURL initialized successfully");
    return true;
}

std::pair<bool, json> enableStreaming(const std::string& payload)
{
    json parsed;
    try {
        parsed = json::parse(payload, nullptr, true, false);
    } catch (const json::parse_error& error) {
        Log(3, std::string("Failed to parse JSON payload: ") + error.what());
        return { false, nullptr };
    }
    // Overwrites whatever the payload said, since the write callback decodes nothing but "data:"
    // lines. A JSON array as payload raises a type error here, which jsonPayloadStreamWithResponse
    // turns into a failure.
    parsed["stream"] = true;
    return { true, std::move(parsed) };
}

curl_slist* buildHeaders(const std::string& apiKey)
{
    curl_slist* headers = nullptr;
    for (const std::string& line : { std::string("Content-Type: application/json"), "Authorization: Bearer " + apiKey,
                                     std::string("HTTP-Referer: ra-rari-vevive"), std::string("Accept: text/event-stream") }) {
        // libcurl copies the text into the list. On failure it returns null and leaves the old
        // list alone, hence the separate `next`: assigning straight to `headers` would leak the
        // nodes already built.
        curl_slist* next = curl_slist_append(headers, line.c_str());
        if (!next) {
            curl_slist_free_all(headers);
            throw std::bad_alloc();
        }
        headers = next;
    }
    return headers;
}

std::string findCaBundle()
{
    std::vector<std::string> candidates { getKavResourceRoot() + "/ai/cacert.pem", "ai/cacert.pem" };
    candidates.insert(candidates.end(), std::begin(SystemCaBundles), std::end(SystemCaBundles));
    for (const std::string& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    return {};
}

void configureSsl(void* handle)
{
    CURL* curl = static_cast<CURL*>(handle);
    const std::string bundle = findCaBundle();
    if (!bundle.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, bundle.c_str());
    else
        Log(2, "No CA certificate bundle found; the TLS library's own trust store is used");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 asks that the certificate match the host being contacted; with the peer check alone, a
    // valid certificate of another host would pass.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
}

size_t WriteDataStreamWithResponse(const char* data, size_t size, size_t count, void* userData)
{
    auto* context = static_cast<StreamingContext*>(userData);
    // Returning fewer bytes than were delivered makes libcurl stop with a write error, so a cancel
    // takes effect at the next data received.
    if (!context || !data || Cancelled(*context))
        return 0;
    const size_t total = size * count;
    // No exception may pass through libcurl's C code, so each one ends here and becomes the 0 that
    // aborts the transfer.
    try {
        // Puts the unfinished tail of the last write before the new bytes: after `data: {"a"` a
        // write of `:1}` and a newline completes `data: {"a":1}`. A moved-from string has no
        // specified content, hence the clear.
        std::string buffer = std::move(context->pendingLine);
        context->pendingLine.clear();
        buffer.append(data, total);
        size_t start = 0;
        for (size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1) {
            // At the end marker the rest of this write is dropped, yet all its bytes are reported
            // as taken; a smaller count would turn the finished stream into a write error.
            if (!HandleLine(*context, std::string_view(buffer).substr(start, end - start)))
                return total;
        }
        context->pendingLine = buffer.substr(start);
        return total;
    } catch (const std::exception& error) {
        Log(3, std::string("Exception in WriteDataStreamWithResponse: ") + error.what());
    } catch (...) {
        Log(3, "Unknown exception in WriteDataStreamWithResponse");
    }
    return 0;
}

int cancelCheckCallback(void* userData, int64_t, int64_t, int64_t, int64_t)
{
    const auto* context = static_cast<const StreamingContext*>(userData);
    // libcurl also calls this while no data arrives, so a cancel can end a transfer that is still
    // waiting for the server.
    if (requestCancelFlag.load())
        return 1;
    return context && context->cancelFlag && context->cancelFlag->load() ? 1 : 0;
}

std::string httpStatusText(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Unknown";
    }
}

std::string describeHttpError(int status)
{
    switch (status) {
    case 401: return "Invalid or expired API key. Please check your OpenRouter API key in Settings.";
    case 402: return "OpenRouter insufficient credits.";
    case 429: return "Rate limit exceeded. Please wait a moment before trying again.";
    case 500: return "Server error. Please try again later.";
    // For instance, 503 gives "HTTP error 503 (Service Unavailable)" and a redirect, which is not
    // followed, "HTTP error 302 (Unknown)".
    default: return "HTTP error " + std::to_string(status) + " (" + httpStatusText(status) + ")";
    }
}

void reportApiError(int status)
{
    Log(3, "HTTP " + std::to_string(status) + " (" + httpStatusText(status) + ") from OpenRouter API");
}

StreamResult jsonPayloadStreamWithResponse(const std::string& payload, const ChatApiConfig& chat,
                                           std::function<void(const std::string&)> onContent,
                                           std::function<void(const json&)> onComplete,
                                           const std::atomic<bool>* cancelRequested,
                                           std::function<void(const std::string&)> onReasoning)
{
    Log(1, "Starting streaming AI request");
    if (cancelRequested && cancelRequested->load())
        return Failure("Request cancelled");
    if (!chat.valid || chat.endpoint.empty())
        return Failure("No chat endpoint configured");
    try {
        // Declared before the handle and so destroyed after it: libcurl holds a bare pointer to it
        // for both callbacks.
        StreamingContext context;
        context.onContent = std::move(onContent);
        context.onReasoning = std::move(onReasoning);
        context.onComplete = std::move(onComplete);
        context.cancelFlag = cancelRequested;

        if (!ensureCurlInitialized()) {
            Log(3, "Failed to initialize CURL");
            return Failure("Failed to initialize CURL");
        }
        std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
        if (!curl) {
            Log(3, "Failed to create CURL handle");
            return Failure("Failed to create CURL handle");
        }
        auto [parsed, body] = enableStreaming(payload);
        if (!parsed)
            return Failure("Failed to parse JSON payload");
        // Strict mode raises on text that is not valid UTF-8, so such a payload fails before
        // anything is sent.
        const std::string text = body.dump(-1, ' ', false, json::error_handler_t::strict);
        std::unique_ptr<curl_slist, HeaderCleanup> headers(buildHeaders(chat.apiKey));

        CURL* handle = curl.get();
        curl_easy_setopt(handle, CURLOPT_URL, chat.endpoint.c_str());
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(handle, CURLOPT_VERBOSE, 0L);
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
        // libcurl keeps this pointer without copying the body, so `text` must stay unchanged until
        // curl_easy_perform returns.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, text.c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WriteDataStreamWithResponse);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &context);
        // In seconds: 180 for the whole transfer and 10 to connect. A stalled stream ends sooner,
        // once it stays under 100 bytes per second for 60 seconds.
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, 180L);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 10L);
        // Keeps libcurl from using signals for its timeouts, as they would affect the whole
        // process while requests run on worker threads.
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 100L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 60L);
        // Needed for the transfer-info callback to be called at all.
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &cancelCheckCallback);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &context);
        configureSsl(handle);

        const CURLcode code = curl_easy_perform(handle);
        // A cancel during the transfer lands here too, as a write error or an abort by callback,
        // depending on which callback noticed it first.
        if (code != CURLE_OK) {
            const std::string error = std::string("CURL request failed: ") + curl_easy_strerror(code);
            Log(3, error);
            return Failure(error);
        }
        long status = 0;
        // An HTTP error is no transport error: a 401 arrives with CURLE_OK, its body having
        // already gone through the write callback, where lines without "data:" change nothing.
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) {
            reportApiError(int(status));
            return Failure(describeHttpError(int(status)));
        }
        return { true, {} };
    } catch (const std::exception& error) {
        Log(3, std::string("Exception in jsonPayloadStreamWithResponse: ") + error.what());
        return Failure(std::string("Exception occurred: ") + error.what());
    } catch (...) {
        Log(3, "Unknown exception in jsonPayloadStreamWithResponse");
        return Failure("Unknown error occurred");
    }
}

} // namespace Kav::OpenRouter
