/*
 * Runs HTTP transfers through libcurl and holds small helpers for the hub's address and for
 * reading JSON members. Perform first offers the request to the test hook; without one it
 * initialises the library, sets up a fresh easy handle, applies the CA bundle last, runs the
 * transfer and frees what it allocated. A reply with an HTTP error status still counts as Done, so
 * callers check Status themselves. The hook and the library flag are shared between threads, each
 * under its own mutex.
 */
#include "Tovin/Net/Http/HttpHelpers.h"

#include <curl/curl.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "Tovin/Net/Http/HubLog.h"

namespace Tovin::Http {

namespace {

std::mutex s_InitMutex;
bool s_LibraryReady = false;

std::mutex s_HookMutex;
TransferHook s_Hook;

const char* const CaCandidates[] = {"Resources/ai/cacert.pem",           "ai/cacert.pem",
                                    "cacert.pem",                        "/etc/ssl/certs/ca-certificates.crt",
                                    "/etc/pki/tls/certs/ca-bundle.crt", "/etc/ssl/cert.pem"};

} // namespace

bool EnsureCurlGlobalInit()
{
    // Held across curl_global_init, so two first callers cannot initialise at once; the flag is
    // set only after success.
    std::lock_guard lock(s_InitMutex);
    if (s_LibraryReady)
        return true;
    if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK)
        return false;
    s_LibraryReady = true;
    return true;
}

// A directory of a candidate's name is no bundle: only a regular file is taken.
const std::string& FindCaBundle()
{
    // The outcome is fixed by the first call, an empty one too: a bundle put in place later is not
    // seen until the process restarts.
    static std::once_flag s_Once;
    static std::string s_Path;
    std::call_once(s_Once, [] {
        for (const char* candidate : CaCandidates) {
            std::error_code error;
            // The error_code overload reports instead of throwing, so a candidate that cannot be
            // examined is simply passed over.
            if (std::filesystem::is_regular_file(candidate, error)) {
                s_Path = candidate;
                return;
            }
        }
    });
    return s_Path;
}

void ConfigureCaBundle(CURL* curl)
{
    const std::string& bundle = FindCaBundle();
    if (!bundle.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, bundle.c_str());
    else
        HubLog::Error("SSL: No CA certificate bundle found. HTTPS requests will fail. Install ca-certificates or place "
                      "cacert.pem in Resources/ai/");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
}

size_t WriteToString(char* data, size_t size, size_t count, void* text)
{
    // The length is explicit, so zero bytes in a body survive. Returning any other count would
    // make libcurl abort the transfer.
    static_cast<std::string*>(text)->append(data, size * count);
    return size * count;
}

void SetTransferHook(TransferHook hook)
{
    std::lock_guard lock(s_HookMutex);
    s_Hook = std::move(hook);
}

Reply Perform(const Request& request)
{
    // The hook is copied under the lock and run outside it, so it may itself call Perform or
    // SetTransferHook without deadlock.
    TransferHook hook;
    {
        std::lock_guard lock(s_HookMutex);
        hook = s_Hook;
    }
    if (hook)
        return hook(request);

    Reply reply;
    if (!EnsureCurlGlobalInit()) {
        reply.Result = Reply::Outcome::InitFailed;
        return reply;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        reply.Result = Reply::Outcome::HandleFailed;
        return reply;
    }
    curl_slist* headers = nullptr;
    for (const std::string& header : request.Headers)
        headers = curl_slist_append(headers, header.c_str());
    // Starts empty so that the end of the function can tell whether libcurl wrote a message; it
    // must outlive the handle.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, request.Url.c_str());
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteToString);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.Body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, request.MaxRedirects);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, request.Protocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, request.Protocols);
    // Credentials for the first host are not passed on to another host by a redirect.
    curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
    // Keeps libcurl from using signals for time-outs, which would be unsound with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!request.UserAgent.empty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, request.UserAgent.c_str());
    const bool withBody = request.Method == "POST" || request.Method == "PUT" || request.Method == "PATCH";
    if (withBody) {
        // libcurl keeps this pointer without copying; the request outlives the transfer. The
        // explicit size lets a body hold zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.Body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.Body.size()));
    }
    // POSTFIELDS alone makes the request a POST, so PUT and PATCH replace the verb here; DELETE
    // goes without a body.
    if (request.Method == "PUT" || request.Method == "PATCH" || request.Method == "DELETE")
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
    ConfigureCaBundle(curl);

    const CURLcode result = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.Status);
    // libcurl does not copy the header list, so it is freed only once the transfer is over.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) {
        reply.Result = Reply::Outcome::TransferFailed;
        reply.Error = error[0] ? error : curl_easy_strerror(result);
    }
    return reply;
}

} // namespace Tovin::Http

namespace Tovin::Hub {

HubSettings& GetSettings()
{
    static HubSettings s_Settings;
    return s_Settings;
}

std::string GetBaseUrl()
{
    if (const char* url = std::getenv("TV_HUB_URL"); url && *url)
        return url;
    const HubSettings& settings = GetSettings();
    const int32_t environment = settings.Environment;
    // Any value but 1 or 2 falls back to the first address, so the index stays in range: 2 gives
    // Addresses[2], 7 gives Addresses[0].
    return settings.Addresses[environment == 1 ? 1 : environment == 2 ? 2 : 0];
}

} // namespace Tovin::Hub

namespace Tovin {

namespace {

bool FindMember(simdjson::dom::element element, std::string_view key, simdjson::dom::element& value)
{
    simdjson::dom::object object;
    if (element.get_object().get(object) != simdjson::SUCCESS)
        return false;
    for (auto field : object) {
        // With a duplicated key the first member wins.
        if (field.key == key) {
            value = field.value;
            return true;
        }
    }
    return false;
}

} // namespace

std::string GetJsonString(simdjson::dom::element element, std::string_view key)
{
    simdjson::dom::element value;
    std::string_view text;
    if (!FindMember(element, key, value) || value.get_string().get(text) != simdjson::SUCCESS)
        return {};
    // The view points into the parser's memory, so the text is copied before the parser can go
    // away.
    return std::string(text);
}

int64_t GetJsonInt64(simdjson::dom::element element, std::string_view key)
{
    simdjson::dom::element value;
    int64_t number = 0;
    if (!FindMember(element, key, value) || !value.is_int64() || value.get_int64().get(number) != simdjson::SUCCESS)
        return 0;
    return number;
}

} // namespace Tovin
