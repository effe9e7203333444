#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Tovin {

struct HubResponse {
    int status = -1;  // the HTTP status; -1 when no transfer could be made or it failed
    std::string body; // with -1, the error text
};

// One request to the hub's REST API with the JSON headers, the user agent and the sign-in's bearer
// header; a 401 renews the tokens once and repeats the request. HTTPS only, redirects included (libcurl
// sends the bearer header to the first host alone). Synchronous, any thread.
class HubHttpClient {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    static HubResponse Request(const std::string& method, const std::string& path, const std::string& body,
                               const Headers& extraHeaders, bool retryAllowed);
    static HubResponse Get(const std::string& path, const Headers& extraHeaders = {});
    static HubResponse Post(const std::string& path, const std::string& body, const Headers& extraHeaders = {});
};

} // namespace Tovin
