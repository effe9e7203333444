/*
 * Performs GET and POST requests and returns the response body. Get and Post fill in a request
 * from their arguments; Send adds the settings common to both, carries it out and logs failures. A
 * transfer that fails gives an empty string.
 */
#include "Tovin/Net/Http/HttpClient.h"

#include <curl/curl.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Net/Http/HttpHelpers.h"

namespace Tovin {

namespace {

constexpr const char* UserAgent = "Tovin-HttpClient/1.0";

std::string Send(Http::Request request, const char* method)
{
    request.UserAgent = UserAgent;
    request.Protocols = "http,https";
    request.MaxRedirects = 10;
    // EnsureInitialized logs its own failure, so nothing is logged here.
    if (!HttpClient::EnsureInitialized())
        return {};
    const Http::Reply reply = Http::Perform(request);
    switch (reply.Result) {
        case Http::Reply::Outcome::InitFailed: TV_ERROR("HttpClient: Failed to initialize CURL: {0}", "global initialisation failed"); return {};
        case Http::Reply::Outcome::HandleFailed: TV_ERROR("HttpClient: Failed to create CURL handle"); return {};
        case Http::Reply::Outcome::TransferFailed: TV_ERROR("HttpClient: {0} request failed: {1}", method, reply.Error); return {};
        case Http::Reply::Outcome::Done: break;
    }
    // A status outside 200 to 299 is only logged: the body of a 404 is returned just like that of
    // a 200.
    if (reply.Status < 200 || reply.Status > 299)
        TV_ERROR("HttpClient: {0} request returned HTTP {1}", method, reply.Status);
    return reply.Body;
}

} // namespace

std::string HttpClient::Get(const std::string& url, std::string_view headers)
{
    Http::Request request;
    request.Url = url;
    request.Headers = ParseHeaders(headers);
    return Send(std::move(request), "GET");
}

std::string HttpClient::Post(const std::string& url, std::string_view body, std::string_view headers)
{
    Http::Request request;
    request.Method = "POST";
    request.Url = url;
    request.Headers = {"Content-Type: application/json", "Accept: application/json"};
    // The caller's headers are added after the defaults and do not replace a default of the same
    // name in the list.
    for (std::string& header : ParseHeaders(headers))
        request.Headers.push_back(std::move(header));
    // The body ends before its first NUL; without one, find gives npos and substr keeps the whole
    // text.
    request.Body = std::string(body.substr(0, body.find('\0')));
    return Send(std::move(request), "POST");
}

bool HttpClient::EnsureInitialized()
{
    if (Http::EnsureCurlGlobalInit())
        return true;
    TV_ERROR("HttpClient: Failed to initialize CURL: {0}", "global initialisation failed");
    return false;
}

// Splits at newlines and drops empty lines, so "A: 1\n\nB: 2" gives two headers.
std::vector<std::string> HttpClient::ParseHeaders(std::string_view text)
{
    std::vector<std::string> headers;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!line.empty())
            headers.emplace_back(line);
        // The last line has no newline after it; without this break, npos + 1 would wrap to 0,
        // remove nothing and loop for ever.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return headers;
}

size_t HttpClient::WriteCallback(char* data, size_t size, size_t count, void* text)
{
    return Http::WriteToString(data, size, count, text);
}

void HttpClient::ConfigureTls(CURL* curl) { Http::ConfigureCaBundle(curl); }

} // namespace Tovin
