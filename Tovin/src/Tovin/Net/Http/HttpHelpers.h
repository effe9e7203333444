#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

typedef void CURL;

namespace Tovin::Http {

// True once libcurl's global initialisation has succeeded; a failure is tried again on the next call.
bool EnsureCurlGlobalInit();
// The CA bundle file and full peer and host verification for one transfer; callers apply it last.
// Without a bundle it logs "SSL: No CA certificate bundle found. ..." (HUB) and verifies all the same.
void ConfigureCaBundle(CURL* curl);
// The one search behind ConfigureCaBundle, once per process: the first regular file of
// "Resources/ai/cacert.pem", "ai/cacert.pem", "cacert.pem" (from the working directory), then the
// system's bundles; empty when there is none.
const std::string& FindCaBundle();
// libcurl's body callback: appends the bytes to the std::string given as user data.
size_t WriteToString(char* data, size_t size, size_t count, void* text);

// One HTTP transfer as the hub, the sign-in and the scripts' client make them.
struct Request {
    std::string Method = "GET"; // GET, POST, PUT, PATCH, DELETE; anything else is a GET
    std::string Url;
    std::vector<std::string> Headers; // whole lines, "Name: value"
    std::string Body;                 // POST, PUT and PATCH
    std::string UserAgent;
    const char* Protocols = "https"; // for the first request and every redirect
    long MaxRedirects = 30;
};
struct Reply {
    enum class Outcome { Done, InitFailed, HandleFailed, TransferFailed };
    Outcome Result = Outcome::Done;
    long Status = 0;
    std::string Body;
    std::string Error; // libcurl's text for TransferFailed
};
// Time-outs 30 s in all and 10 s to connect; TLS always verified.
Reply Perform(const Request& request);

// Tests and fuzz targets: a hook that answers every transfer in Perform's place (null: libcurl again).
using TransferHook = std::function<Reply(const Request&)>;
void SetTransferHook(TransferHook hook);

} // namespace Tovin::Http

namespace Tovin::Hub {

// The hub's deployments: three base addresses (scheme and host, no trailing slash) and the one used.
// TV_HUB_URL, when set, replaces the chosen address (tests point it at a local hub).
struct HubSettings {
    int32_t Environment = 1;
    std::string Addresses[3] = {"https://hub.tovin.example", "https://hub-staging.tovin.example",
                                "https://hub-dev.tovin.example"};
    std::string ClientID = "3e0d9c2b1a4f6e8d7c5b0a9f8e1d2c3b";
};
HubSettings& GetSettings();
std::string GetBaseUrl();

} // namespace Tovin::Hub

namespace Tovin {

// The member's text when the element is an object holding that key with a string value; empty otherwise.
std::string GetJsonString(simdjson::dom::element element, std::string_view key);
// The member's value when it is an integer that fits 64 signed bits; 0 otherwise (3600.0 included).
int64_t GetJsonInt64(simdjson::dom::element element, std::string_view key);

} // namespace Tovin
