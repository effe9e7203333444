#pragma once

#include <string>

namespace Kav {

class Settings;

// The credentials and endpoint of one chat-completions call, chosen together so that a key only ever goes
// to the endpoint it was chosen for.
struct ChatApiConfig {
    std::string apiKey;
    std::string endpoint;
    bool valid = false;
};

// The chat-completions address used with the user's own key: "agent_endpoint" of the settings, else the
// service's default; the environment variable TV_KAV_CHAT, when set, overrides both.
std::string getOwnKeyEndpoint(const Settings& settings);

// Recomputed at every call from the calling thread's editor context: with "use_openrouter" the user's own key
// and getOwnKeyEndpoint; otherwise (and on a thread without a context) the hub account's token and endpoint,
// valid only while the hub says it is signed in. Logs nothing itself.
ChatApiConfig getChatApiConfig();

// Copies the host's three hub callbacks once per process, from the first thread that has a current editor
// context; a call without a context leaves them for a later call.
void initHubApiCallbacks();

} // namespace Kav
