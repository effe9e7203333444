#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace Tovin {

struct AuthTokens {
    std::string access_token;
    std::string refresh_token;
    std::string id_token; // the bearer credential of every hub request
    std::string device_id;
    std::string scope;
    int64_t expires_at = 0; // Unix seconds; 0 without a token set
};

enum class AuthState : int32_t { SignedOut = 0, LoginPending = 1, SignedIn = 2 };

// The process's sign-in with the hub: a browser sign-in with PKCE toward "ruzivizovez://auth/callback",
// the token set, its renewal and the bearer header of every hub request. Any thread; no operation holds
// two of its locks at once or makes a request under one. Tokens, codes and the verifier never reach a log.
// The token set is kept in the token file (mode 0600) between runs.
class Auth {
public:
    using Opener = std::function<void(const std::string& url)>;

    static Auth& Get();

    // Opens the sign-in page; the state becomes LoginPending (a held token set stays).
    void Login();
    // The browser's return to the redirect URI: checks the state against the pending sign-in's and trades
    // the code for the token set. Refused, with nothing stored, outside LoginPending, for another state
    // or without a code.
    bool HandleRedirect(std::string_view uri);
    void Logout();
    bool IsAuthenticated() const;
    std::string GetBearerHeader() const;
    std::string GetIdToken() const;
    std::string GetUsername() const;
    AuthState GetState() const { return AuthState(m_State.load()); }
    float GetRefreshDelay() const;

    void RefreshToken();
    void SetTokens(const AuthTokens& tokens);
    void SaveTokens();
    // Reads the token file back (at start): a file others may read, or one that is not a token set, is
    // ignored with a line saying so.
    void LoadTokens();
    void ClearSession();

    // "$XDG_CONFIG_HOME/Tovin/hub-token.json" ("~/.config" when unset) unless set; empty: no file.
    void SetTokenFilePath(std::filesystem::path path);
    const std::filesystem::path& GetTokenFilePath() const { return m_TokenFilePath; }
    // How the sign-in page is opened (default: the desktop's handler of the URL, with the redirect receiver
    // started at the first sign-in; another opener starts no receiver).
    void SetOpener(Opener opener);

    static std::string GenerateRandomString(size_t length);
    static std::string Base64UrlEncode(const uint8_t* bytes, size_t count);
    static std::string PostForm(const std::string& url, const std::map<std::string, std::string>& fields,
                                const std::string& extraHeader);
    static std::string PostJson(const std::string& url, const std::string& body, const std::string& extraHeader);
    // base64url(SHA-256(verifier)): 43 characters.
    static std::string MakeChallenge(std::string_view verifier);

    static constexpr const char* RedirectUri = "ruzivizovez://auth/callback";
    static constexpr const char* UserAgent = "RuzivIzovez/1.0";

private:
    Auth();
    bool TakeTokenReply(const std::string& body, const char* parseFailure);

    AuthTokens m_Tokens;
    std::atomic<int32_t> m_State = int32_t(AuthState::SignedOut);
    std::string m_CodeVerifier;
    std::string m_OAuthState;
    std::string m_Username;
    float m_RefreshDelay = 0.0f;
    std::filesystem::path m_TokenFilePath;
    Opener m_Opener;
    bool m_OpensBrowser = true;
    mutable std::mutex m_TokenMutex;
    mutable std::mutex m_ProfileMutex;
    mutable std::mutex m_LoginMutex;
};

// Escapes a text for a JSON string literal: tab, line feed, carriage return, quote and backslash.
std::string EscapeJsonString(std::string_view text);

// The token file's one line (no white space, members in the file's order).
std::string FormatTokenFile(const AuthTokens& tokens);
// The token set of a token file's text, or the reason it is none.
bool ParseTokenFile(std::string_view text, AuthTokens& tokens, std::string& reason);
// The code and state of "ruzivizovez://auth/callback?code=...&state=..." (percent-decoded); false when
// the text is not that URI.
bool ParseRedirectUri(std::string_view uri, std::string& code, std::string& state);

} // namespace Tovin
