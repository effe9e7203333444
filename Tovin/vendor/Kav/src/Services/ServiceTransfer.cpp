/*
 * Runs one HTTPS request through libcurl's easy interface and reports how it ended, with the body
 * either collected or streamed to a sink. perform first looks for a hook, whose answer passes
 * through Delivered; without one it sets up a handle, blocks until libcurl is finished and gets
 * the bytes through the Receive callback. Outcome Done means that the exchange completed, whatever
 * the HTTP status, so callers must check the status themselves. The hook and its mutex are the
 * state shared between calls.
 */
#include "Services/ServiceTransfer.h"

#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "Agent/Stream.h"

namespace Kav::Services {

namespace {

std::mutex s_HookMutex;
TransferHook s_Hook;

// The state of one transfer, handed to Receive as its target. It borrows the sink and the body
// from perform, so both must outlive curl_easy_perform.
struct Receiver {
    const BodySink* sink = nullptr;
    std::string* body = nullptr;
    uint64_t maxBytes = 0;
    uint64_t received = 0;
    bool tooLarge = false;
};

// Returning fewer bytes than were offered makes libcurl stop with a write error; that is how the
// limit and a refusing sink end a transfer.
size_t Receive(char* data, size_t size, size_t count, void* target)
{
    auto* receiver = static_cast<Receiver*>(target);
    const size_t bytes = size * count;
    receiver->received += bytes;
    // Counted before delivery, so the chunk that crosses the limit is dropped whole. With a limit
    // of 100 and chunks of 60, the first is delivered, the second brings the count to 120 and
    // stops the transfer; exactly 100 would pass. The flag tells this stop from a sink's refusal.
    if (receiver->maxBytes && receiver->received > receiver->maxBytes) {
        receiver->tooLarge = true;
        return 0;
    }
    if (receiver->sink && *receiver->sink)
        return (*receiver->sink)(data, bytes) ? bytes : 0;
    receiver->body->append(data, bytes);
    return bytes;
}

struct CurlCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeCleanup {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

// A hook's reply as the network would have delivered it: through the sink and the byte limit.
TransferReply Delivered(const Transfer& transfer, TransferReply reply, const BodySink& sink)
{
    if (reply.outcome != TransferReply::Outcome::Done)
        return reply;
    // The whole body is measured before the sink sees any of it, whereas a network transfer may
    // have delivered earlier chunks by the time it passes the limit.
    if (transfer.maxBytes && reply.body.size() > transfer.maxBytes) {
        reply.body.clear();
        reply.outcome = TransferReply::Outcome::TransferFailed;
        reply.error = "Maximum file size exceeded";
        reply.tooLarge = true;
        return reply;
    }
    if (sink) {
        // Moved out because a reply whose bytes went to a sink has an empty body; the clear makes
        // that certain for the moved-from string.
        const std::string body = std::move(reply.body);
        reply.body.clear();
        if (!body.empty() && !sink(body.data(), body.size())) {
            reply.outcome = TransferReply::Outcome::TransferFailed;
            reply.error = "Failed writing received data to disk/application";
        }
    }
    return reply;
}

} // namespace

void setTransferHook(TransferHook hook)
{
    std::lock_guard lock(s_HookMutex);
    s_Hook = std::move(hook);
}

// "a/b?x=1#y" becomes "a/b"; without either mark the search gives npos and the whole text is
// returned.
std::string withoutQuery(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

TransferReply perform(const Transfer& transfer, const BodySink& sink)
{
    TransferHook hook;
    {
        // The lock covers the copy alone, so a slow hook does not hold up other threads and may
        // itself call setTransferHook. A transfer that has copied the old hook still uses it.
        std::lock_guard lock(s_HookMutex);
        hook = s_Hook;
    }
    if (hook)
        return Delivered(transfer, hook(transfer), sink);

    TransferReply reply;
    if (!OpenRouter::ensureCurlInitialized()) {
        reply.outcome = TransferReply::Outcome::InitFailed;
        return reply;
    }
    std::unique_ptr<CURL, CurlCleanup> handle(curl_easy_init());
    if (!handle) {
        reply.outcome = TransferReply::Outcome::InitFailed;
        return reply;
    }
    CURL* curl = handle.get();
    std::unique_ptr<curl_slist, HeaderCleanup> headers;
    for (const std::string& line : transfer.headers) {
        curl_slist* next = curl_slist_append(headers.get(), line.c_str());
        if (!next) {
            reply.outcome = TransferReply::Outcome::InitFailed;
            return reply;
        }
        // Appending returns the head of the list, which stays the same after the first line.
        // Without the release, reset would free the very list it is given. A failed append leaves
        // the old list owned by `headers`.
        headers.release();
        headers.reset(next);
    }
    std::unique_ptr<curl_mime, MimeCleanup> form;
    Receiver receiver { &sink, &reply.body, transfer.maxBytes };
    // Zeroed so that an empty first character later means libcurl wrote no detail.
    char error[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, transfer.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects have a protocol list of their own, which the line above does not set.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, transfer.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, transfer.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &receiver);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, transfer.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    // Timeouts must not rely on signals in a process with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Refuses early when the server announces a larger size; Receive's count covers replies that
    // announce none.
    if (transfer.maxBytes)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(transfer.maxBytes));
    // Get and Download need no branch, as GET is libcurl's default.
    if (transfer.kind == Transfer::Kind::PostJson) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying, so transfer.body must stay unchanged until
        // the call ends. The explicit size lets the body hold zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, transfer.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(transfer.body.size()));
    } else if (transfer.kind == Transfer::Kind::PostMultipart) {
        form.reset(curl_mime_init(curl));
        curl_mimepart* part = form ? curl_mime_addpart(form.get()) : nullptr;
        if (!part || curl_mime_name(part, transfer.fieldName.c_str()) != CURLE_OK) {
            reply.outcome = TransferReply::Outcome::InitFailed;
            return reply;
        }
        if (const CURLcode code = curl_mime_filedata(part, transfer.filePath.c_str()); code != CURLE_OK) {
            reply.outcome = TransferReply::Outcome::TransferFailed;
            reply.error = curl_easy_strerror(code);
            return reply;
        }
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, form.get());
    }
    OpenRouter::configureSsl(curl);

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    // Joins the two ways of passing the limit: stopped by Receive midway, or refused by libcurl
    // itself.
    reply.tooLarge = receiver.tooLarge || code == CURLE_FILESIZE_EXCEEDED;
    if (code != CURLE_OK) {
        reply.outcome = TransferReply::Outcome::TransferFailed;
        reply.error = error[0] ? error : curl_easy_strerror(code);
    }
    return reply;
}

} // namespace Kav::Services
