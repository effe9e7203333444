#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

typedef void CURL;

namespace Tovin {

// The scripts' plain HTTP(S) client: GET and JSON POST with the script's extra headers, redirects (up to
// 10, HTTP or HTTPS) followed and TLS always verified. Errors go to the "APP" log; a failure gives an
// empty body, a non-2xx status its body. Synchronous, any thread.
class HttpClient {
public:
    static std::string Get(const std::string& url, std::string_view headers);
    static std::string Post(const std::string& url, std::string_view body, std::string_view headers);

    // libcurl's global initialisation, once; false after "HttpClient: Failed to initialize CURL: {}".
    static bool EnsureInitialized();
    // One header per line; empty lines skipped, every other line kept as written (a '\r' included).
    static std::vector<std::string> ParseHeaders(std::string_view text);
    static size_t WriteCallback(char* data, size_t size, size_t count, void* text);
    static void ConfigureTls(CURL* curl);
};

} // namespace Tovin
