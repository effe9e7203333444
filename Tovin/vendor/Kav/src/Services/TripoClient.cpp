/*
 * Takes a model-generation service through its steps: upload an image, create a task from a prompt
 * or from the uploaded image's token, poll the task until it ends, and download the result.
 * Requests are described as a Services::Transfer and run by Services::perform; BodyOf reduces the
 * API replies to a body or "", which the readers of ServiceReplies then interpret. Failures come
 * back as "" or false, with the reason in the log. A task id goes to pollTask, and the URL that
 * yields goes to downloadModel. downloadError describes the latest download, so it must be asked
 * before another one starts.
 */
#include "Services/TripoClient.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "Core/KavLog.h"
#include "Services/ServiceReplies.h"
#include "Services/ServiceTransfer.h"
#include "Settings/Settings.h"

namespace Kav {

namespace {

constexpr const char* Tag = "MCP";
enum Level { Trace = 0, Info = 1, Warn = 2, Error = 3 };

void Write(int level, const std::string& text)
{
    if (KavLog::isEnabled())
        KavLog::write(level, Tag, text);
}

constexpr Services::EnvelopeTexts UploadTexts { "Empty response from upload API", "Upload API error: ",
                                                "No image_token in upload response: ",
                                                "JSON parse error in upload response: " };
constexpr Services::EnvelopeTexts TextTaskTexts { "Empty response from create task API", "API error: ",
                                                  "No task_id in response: ", "JSON parse error: " };
constexpr Services::EnvelopeTexts ImageTaskTexts { "Empty response from create image-to-model task API", "API error: ",
                                                   "No task_id in response: ", "JSON parse error: " };

// Asks Settings for the key at every request; the client keeps no copy in the transfer code here.
std::string Authorization() { return "Authorization: Bearer " + Settings::loadTripoKey(); }

// The reply's body when the transfer ended with 200; "" after logging why not.
std::string BodyOf(const Services::TransferReply& reply, const char* initFailure, const char* curlPrefix,
                   const char* httpPrefix, const char* tracePrefix)
{
    if (reply.outcome == Services::TransferReply::Outcome::InitFailed) {
        Write(Error, initFailure);
        return {};
    }
    if (reply.outcome == Services::TransferReply::Outcome::TransferFailed) {
        Write(Error, curlPrefix + reply.error);
        return {};
    }
    // Logs the size and not the content, before the status is judged, so refused replies are
    // traced too. The prefix ends in an open bracket: "Response (" with status 200 and 512 bytes
    // gives "Response (200): 512 bytes". httpGet passes null, which spares the log a line for each
    // poll.
    if (tracePrefix)
        Write(Trace, std::string(tracePrefix) + std::to_string(reply.status) + "): " + std::to_string(reply.body.size()) + " bytes");
    // Other 2xx codes, such as 201, count as errors too.
    if (reply.status != 200) {
        Write(Error, httpPrefix + std::to_string(reply.status));
        return {};
    }
    return reply.body;
}

std::string CreateTask(const std::string& url, const nlohmann::json& request, const Services::EnvelopeTexts& texts,
                       TripoClient& client)
{
    // Ascending keys, no blanks, UTF-8 unescaped; bytes that are no UTF-8 throw here, before any request.
    const std::string body = request.dump();
    const std::string reply = client.httpPostJson(url, body);
    std::string diagnostic;
    // A failed transfer arrives here as "", so the log shows the transfer's own error followed by
    // the "Empty response" line.
    const std::string id = Services::readEnvelope(reply, "task_id", texts, diagnostic);
    if (!diagnostic.empty())
        Write(Error, diagnostic);
    return id;
}

} // namespace

TripoClient::TripoClient(const std::string& apiHost)
{
    std::string host = apiHost;
    // Strips every trailing slash, so "host//" and "host" give the same root and paths get no
    // double slash.
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    apiRoot = host + "/v2/openapi";
}

// Progress goes to both the log and the callback, which runs on the calling thread. Errors use
// Write directly and so reach the log only.
void TripoClient::log(const std::string& message)
{
    Write(Info, message);
    if (progressCallback)
        progressCallback(message);
}

std::string TripoClient::httpGet(const std::string& url)
{
    // Keeps the defaults of Transfer: 30 seconds and no redirects, so a 3xx reply ends as an HTTP
    // error and the key is not carried to another address.
    Services::Transfer transfer;
    transfer.url = url;
    transfer.headers = { Authorization() };
    return BodyOf(Services::perform(transfer), "Failed to initialize CURL", "CURL GET error: ", "HTTP GET error: ", nullptr);
}

std::string TripoClient::httpPostJson(const std::string& url, const std::string& body)
{
    Services::Transfer transfer;
    transfer.kind = Services::Transfer::Kind::PostJson;
    transfer.url = url;
    transfer.headers = { "Content-Type: application/json", Authorization() };
    transfer.body = body;
    Write(Trace, "POST " + Services::withoutQuery(url));
    return BodyOf(Services::perform(transfer), "Failed to initialize CURL", "CURL error: ", "HTTP error: ", "Response (");
}

std::string TripoClient::httpPostMultipart(const std::string& url, const std::string& filePath, const std::string& fieldName)
{
    Services::Transfer transfer;
    transfer.kind = Services::Transfer::Kind::PostMultipart;
    transfer.url = url;
    transfer.headers = { Authorization() };
    transfer.filePath = filePath;
    transfer.fieldName = fieldName;
    // Twice the default, as the whole file must be sent within this time.
    transfer.timeoutSeconds = 60;
    Write(Trace, "POST multipart " + Services::withoutQuery(url) + " file: " + filePath);
    return BodyOf(Services::perform(transfer), "Failed to initialize CURL for multipart upload", "CURL multipart error: ",
                  "HTTP multipart error: ", "Multipart response (");
}

bool TripoClient::downloadFile(const std::string& url, const std::string& outputPath)
{
    // Cleared before anything can fail, so that downloadError does not blame this download for the
    // size of an earlier one.
    lastDownloadTooLarge = false;
    // An existing file at this path is emptied here, before the request, and is removed below if
    // the download fails.
    std::ofstream file(outputPath, std::ios::binary | std::ios::trunc);
    if (!file) {
        Write(Error, "Failed to open output file: " + outputPath);
        return false;
    }
    Write(Trace, "Downloading model from: " + Services::withoutQuery(url));
    Write(Trace, "Saving to: " + outputPath);
    Services::Transfer transfer;
    transfer.kind = Services::Transfer::Kind::Download;
    transfer.url = url;
    transfer.timeoutSeconds = 300;
    // Redirects are followed here, unlike in the API calls; this transfer carries no Authorization
    // header, so the key is not sent along.
    transfer.maxRedirects = 5;
    transfer.maxBytes = MaxModelBytes;
    // Streams to disk, so the model is not held in memory. A failed write, for instance on a full
    // disk, returns false and stops the transfer.
    const Services::TransferReply reply = Services::perform(transfer, [&file](const char* data, size_t size) {
        file.write(data, std::streamsize(size));
        return bool(file);
    });
    // Closing flushes the buffered bytes, and a failure there sets the stream state that the chain
    // below tests. It also has to precede the removal, since Windows does not delete a file this
    // stream holds open.
    file.close();
    bool saved = false;
    // The order matters: an oversized reply is also a failed transfer, so tooLarge is tested first
    // to give the more exact reason.
    if (reply.outcome == Services::TransferReply::Outcome::InitFailed)
        Write(Error, "Failed to initialize CURL for download");
    else if (reply.tooLarge) {
        lastDownloadTooLarge = true;
        Write(Error, "Download refused: the model file is larger than " + std::to_string(MaxModelBytes) + " bytes");
    } else if (reply.outcome == Services::TransferReply::Outcome::TransferFailed)
        Write(Error, "Download CURL error: " + reply.error);
    else if (reply.status != 200)
        Write(Error, "Download HTTP error: " + std::to_string(reply.status));
    else if (!file)
        Write(Error, "Failed to write output file: " + outputPath);
    else
        saved = true;
    // The sink writes whatever arrives, so after a 404 the file may hold the error page, and after
    // a broken transfer a part of the model. Neither may stay. The error_code overload keeps a
    // failed removal from throwing.
    if (!saved) {
        std::error_code ignored;
        std::filesystem::remove(outputPath, ignored);
        return false;
    }
    Write(Info, "Download complete!");
    return true;
}

bool TripoClient::downloadModel(const std::string& url, const std::string& outputPath) { return downloadFile(url, outputPath); }

// Gives the size message after an oversized download, otherwise the caller's own text.
std::string TripoClient::downloadError(const char* otherwise) const
{
    if (lastDownloadTooLarge)
        return "ERROR: model file is larger than " + std::to_string(MaxModelBytes) + " bytes; not saved.";
    return otherwise;
}

std::string TripoClient::uploadImage(const std::string& imagePath)
{
    log("Uploading image: " + imagePath);
    // A missing file is reported by name here, before any request is made.
    if (!std::filesystem::exists(imagePath)) {
        Write(Error, "Image file not found: " + imagePath);
        return {};
    }
    const std::string body = httpPostMultipart(apiRoot + "/upload", imagePath, "file");
    std::string diagnostic;
    const std::string token = Services::readEnvelope(body, "image_token", UploadTexts, diagnostic);
    if (!diagnostic.empty()) {
        Write(Error, diagnostic);
        return {};
    }
    log("Image uploaded, token: <redacted>");
    return token;
}

std::string TripoClient::createTextToModelTask(const std::string& prompt, const std::string& modelVersion,
                                               bool detailedGeometry, bool detailedTexture, bool geometryOnly)
{
    // Optional settings are added only when asked for; an absent key leaves the choice to the
    // service.
    nlohmann::json request = { { "type", "text_to_model" }, { "prompt", prompt } };
    if (!modelVersion.empty())
        request["model_version"] = modelVersion;
    // All three are sent as an explicit false, not left out.
    if (geometryOnly)
        request["texture"] = request["pbr"] = request["export_uv"] = false;
    if (detailedGeometry)
        request["geometry_quality"] = "detailed";
    if (detailedTexture)
        request["texture_quality"] = "detailed";
    return CreateTask(apiRoot + "/task", request, TextTaskTexts, *this);
}

std::string TripoClient::createImageToModelTask(const std::string& imageToken, const std::string& fileType,
                                                const std::string& modelVersion, bool geometryOnly)
{
    // The nested pairs become JSON objects: type "png" and token "t1" give
    // {"file":{"file_token":"t1","type":"png"},"type":"image_to_model"}.
    nlohmann::json request = { { "type", "image_to_model" },
                               { "file", { { "type", fileType }, { "file_token", imageToken } } } };
    if (!modelVersion.empty())
        request["model_version"] = modelVersion;
    if (geometryOnly)
        request["texture"] = request["pbr"] = request["export_uv"] = false;
    return CreateTask(apiRoot + "/task", request, ImageTaskTexts, *this);
}

// The id comes from a reply and becomes part of a URL path in pollTask, so characters that could
// alter the path, such as "/", "?", "." and "%", are refused: "ab-12" passes, "ab/12" does not.
// Empty ids fail as well, which catches a task that was never created.
bool TripoClient::isValidTaskId(const std::string& taskId)
{
    if (taskId.empty() || taskId.size() > 64)
        return false;
    for (const char c : taskId) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

// Blocks the calling thread until the task ends or the attempts run out. modelUrl is written on
// success only.
bool TripoClient::pollTask(const std::string& taskId, std::string& modelUrl)
{
    if (!isValidTaskId(taskId)) {
        Write(Error, "The service returned an invalid task id");
        return false;
    }
    const std::string attempts = std::to_string(pollPolicy.attempts);
    for (int32_t attempt = 1; attempt <= pollPolicy.attempts; ++attempt) {
        // A failed GET yields "", which reads as Running with a warning, so a passing network
        // error costs one attempt and not the task.
        const Services::TaskStatus status = Services::readTaskStatus(httpGet(apiRoot + "/task/" + taskId));
        if (status.reported)
            log("Task status: " + status.status + " (attempt " + std::to_string(attempt) + "/" + attempts + ")");
        if (!status.warning.empty())
            Write(Warn, status.warning);
        if (status.state == Services::TaskStatus::State::Succeeded) {
            modelUrl = status.modelUrl;
            return true;
        }
        if (status.state == Services::TaskStatus::State::Failed) {
            Write(Error, status.error);
            return false;
        }
        // Follows every unfinished attempt, the last included: 3 attempts at an interval of 2
        // seconds wait 6 seconds in all, besides the requests themselves.
        std::this_thread::sleep_for(pollPolicy.interval);
    }
    Write(Error, "Task timed out after " + attempts + " attempts");
    return false;
}

} // namespace Kav
