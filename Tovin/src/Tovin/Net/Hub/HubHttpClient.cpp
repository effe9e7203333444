/*
 * Sends one request to the hub and brings the outcome down to a status and a text. Get and Post
 * are thin ways into Request, which adds the common headers and the current bearer header,
 * performs the transfer and renews the sign-in after a 401. The repeat is a second call to Request
 * that may not retry again, so one call makes at most two transfers.
 */
#include "Tovin/Net/Hub/HubHttpClient.h"

#include <algorithm>

#include "Tovin/Net/Http/HttpHelpers.h"
#include "Tovin/Net/Http/HubLog.h"
#include "Tovin/Net/Hub/Auth.h"

namespace Tovin {

namespace {

// A line break inside a header would end it and start another, so "a\r\nb" is sent as "ab".
std::string WithoutLineBreaks(std::string text)
{
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

} // namespace

HubResponse HubHttpClient::Request(const std::string& method, const std::string& path, const std::string& body,
                                   const Headers& extraHeaders, bool retryAllowed)
{
    Http::Request request;
    // The comparison is exact: a method outside these four, "post" in small letters included, goes
    // out as GET.
    request.Method = method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE" ? method : "GET";
    request.Url = Hub::GetBaseUrl() + path;
    // The bearer header is asked for anew on each pass, which is how the repeated request picks up
    // the renewed token.
    request.Headers = {"Accept: application/json", "Content-Type: application/json",
                       std::string("User-Agent: ") + Auth::UserAgent, Auth::Get().GetBearerHeader()};
    for (const auto& [name, value] : extraHeaders)
        request.Headers.push_back(WithoutLineBreaks(name) + ": " + WithoutLineBreaks(value));
    request.Body = body;
    request.Protocols = "https";
    request.MaxRedirects = 30;
    const Http::Reply reply = Http::Perform(request);
    if (reply.Result == Http::Reply::Outcome::InitFailed || reply.Result == Http::Reply::Outcome::HandleFailed)
        return {-1, "Failed to init curl"};
    if (reply.Result == Http::Reply::Outcome::TransferFailed) {
        HubLog::Error("HubHttpClient: {} {} failed: {}", method, path, reply.Error);
        return {-1, reply.Error};
    }
    // If the renewal leaves no sign-in, or this is already the repeat, the 401 goes back to the
    // caller with its body. The repeat sends the same method and body, POST included.
    if (reply.Status == 401 && retryAllowed) {
        HubLog::Warn("HubHttpClient: 401 response, attempting token refresh");
        Auth::Get().RefreshToken();
        if (Auth::Get().IsAuthenticated())
            return Request(method, path, body, extraHeaders, false);
    }
    return {int(reply.Status), reply.Body};
}

HubResponse HubHttpClient::Get(const std::string& path, const Headers& extraHeaders)
{
    return Request("GET", path, {}, extraHeaders, true);
}

HubResponse HubHttpClient::Post(const std::string& path, const std::string& body, const Headers& extraHeaders)
{
    return Request("POST", path, body, extraHeaders, true);
}

} // namespace Tovin
