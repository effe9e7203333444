/*
 * Picks the key and endpoint for a chat call from one of two sources: the user's own key, or the
 * hub account through callbacks copied from the editor context. The copies sit behind s_HubMutex,
 * with s_HubCopied marking them as taken, so later calls can use them on threads that have no
 * context.
 */
#include "Agent/ChatConfig.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>

#include "Core/CurrentContext.h"
#include "Settings/Settings.h"
#include "Shell/KavContext.h"

namespace Kav {

namespace {
    constexpr const char* DefaultOwnKeyEndpoint = "https://openrouter.ai/api/v1/chat/completions";

    std::mutex s_HubMutex;
    std::atomic<bool> s_HubCopied { false };
    std::function<bool()> s_HubIsSignedIn;
    std::function<std::string()> s_HubGetToken;
    std::function<std::string()> s_HubGetEndpoint;
}

std::string getOwnKeyEndpoint(const Settings& settings)
{
    if (const char* chosen = std::getenv("TV_KAV_CHAT"); chosen && *chosen)
        return chosen;
    return settings.getAgentEndpoint().value_or(DefaultOwnKeyEndpoint);
}

void initHubApiCallbacks()
{
    if (s_HubCopied.load())
        return;
    KavContext* context = GetCurrentContext();
    if (!context)
        return;
    std::lock_guard lock(s_HubMutex);
    // Another thread may have finished the copy while this one waited for the lock.
    if (s_HubCopied.load())
        return;
    s_HubIsSignedIn = context->callbacks.hubIsSignedIn;
    s_HubGetToken = context->callbacks.hubGetToken;
    s_HubGetEndpoint = context->callbacks.hubGetEndpoint;
    s_HubCopied.store(true);
}

ChatApiConfig getChatApiConfig()
{
    ChatApiConfig config;
    initHubApiCallbacks();
    KavContext* context = GetCurrentContext();
    if (context && context->settings.getUseOpenRouter()) {
        const std::string key = Settings::loadOpenRouterKey();
        if (!key.empty()) {
            config.valid = true;
            config.apiKey = key;
            config.endpoint = getOwnKeyEndpoint(context->settings);
        }
        // With no stored key the result stays invalid; it does not fall back to the hub account.
        return config;
    }
    // Copied under the lock and called outside it, so a slow callback does not hold up other
    // threads.
    std::function<bool()> isSignedIn;
    std::function<std::string()> getToken, getEndpoint;
    {
        std::lock_guard lock(s_HubMutex);
        isSignedIn = s_HubIsSignedIn;
        getToken = s_HubGetToken;
        getEndpoint = s_HubGetEndpoint;
    }
    if (!isSignedIn || !getToken || !getEndpoint)
        return config;
    config.valid = isSignedIn();
    if (config.valid) {
        config.apiKey = getToken();
        config.endpoint = getEndpoint();
    }
    return config;
}

} // namespace Kav
