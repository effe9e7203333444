/*
 * Signs the user in to the hub through the browser and keeps the resulting token set in memory and
 * on disk. Login creates the verifier and state and opens the sign-in page; HandleRedirect matches
 * the returning state and trades the code for tokens. That exchange and RefreshToken both end in
 * TakeTokenReply, which passes a parsed reply to SetTokens to store, mark as signed in and save.
 * ClearSession undoes all of this, the file included. Tokens, profile and pending sign-in each
 * have their own mutex, while the state is atomic and read without one.
 */
#include "Tovin/Net/Hub/Auth.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <simdjson.h>

#include "Tovin/Core/ProcessHelper.h"
#include "Tovin/Net/Http/HttpHelpers.h"
#include "Tovin/Net/Http/HubLog.h"
#include "Tovin/Net/Hub/RedirectReceiver.h"

namespace Tovin {

namespace {

constexpr const char* SignInPath = "/oauth/device";
constexpr const char* TokenPath = "/api/auth/oauth2/token";
constexpr const char* SignOutPath = "/api/auth/sign-out";
// The percent-encoded form of Auth::RedirectUri, ready for the sign-in URL. Both must name the
// same URI, because the token request sends RedirectUri again and OAuth expects the two to agree;
// change them together.
constexpr const char* EncodedRedirectUri = "ruzivizovez%3A%2F%2Fauth%2Fcallback";
// Characters, each carrying 6 random bits: 384 bits for the verifier, 96 for the state below. PKCE
// accepts verifiers of 43 to 128 characters.
constexpr size_t VerifierLength = 64;
constexpr size_t StateLength = 16;
// Seconds taken off a token's remaining life so that renewal falls due before expiry: with 3600 s
// left the refresh delay is 3540 s.
constexpr int64_t ExpiryMargin = 60;

int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::filesystem::path DefaultTokenFilePath()
{
    std::filesystem::path config;
    // An empty variable counts as unset. With neither variable usable the path is empty, which
    // SaveTokens, LoadTokens and ClearSession take as having no file.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = std::filesystem::path(home) / ".config";
    else
        return {};
    return config / "Tovin" / "hub-token.json";
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(std::string_view text)
{
    std::string decoded;
    for (size_t i = 0; i < text.size(); i++) {
        // Decodes only when two characters follow the '%' and both are hex digits: "%2F" gives 2 *
        // 16 + 15 = 47, a '/'. Anything else, such as "%zz" or a final "%4", is kept as written,
        // and '+' stays a plus.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded.push_back(char(high * 16 + low));
                i += 2;
                continue;
            }
        }
        decoded.push_back(text[i]);
    }
    return decoded;
}

bool SameSecret(const std::string& a, const std::string& b)
{
    // Compares in constant time, so the duration does not tell how many leading characters
    // matched. Two empty texts do not match: otherwise a reply without a state would pass once
    // m_OAuthState has been cleared.
    return a.size() == b.size() && !a.empty() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Post(const std::string& url, const std::string& body, std::vector<std::string> headers,
                 const std::string& extraHeader, const char* what)
{
    if (!extraHeader.empty())
        headers.push_back(extraHeader);
    Http::Request request;
    request.Method = "POST";
    request.Url = url;
    request.Headers = std::move(headers);
    request.Body = body;
    request.UserAgent = Auth::UserAgent;
    const Http::Reply reply = Http::Perform(request);
    // Every failure comes back as an empty string, and so does a 2xx reply without a body; callers
    // that need a body take empty as failure. The log lines carry the label, the status or
    // libcurl's error text, not the form or the reply.
    if (reply.Result == Http::Reply::Outcome::InitFailed || reply.Result == Http::Reply::Outcome::HandleFailed)
        return {};
    if (reply.Result == Http::Reply::Outcome::TransferFailed) {
        HubLog::Error("Auth: {} failed: {}", what, reply.Error);
        return {};
    }
    if (reply.Status < 200 || reply.Status > 299) {
        HubLog::Error("Auth: {} returned HTTP {}", what, reply.Status);
        return {};
    }
    HubLog::Info("Auth: {} HTTP {} OK", what, reply.Status);
    return reply.Body;
}

} // namespace

Auth& Auth::Get()
{
    static Auth s_Auth;
    return s_Auth;
}

Auth::Auth() : m_TokenFilePath(DefaultTokenFilePath()), m_Opener([](const std::string& url) { ProcessHelper::ShellOpen(url); })
{
    // Needs m_TokenFilePath, set in the initialiser list. The first Auth::Get therefore reads the
    // token file and may already leave the state at SignedIn.
    LoadTokens();
}

void Auth::SetTokenFilePath(std::filesystem::path path)
{
    std::lock_guard lock(m_TokenMutex);
    // Nothing is reloaded or moved: the tokens in memory stay, and the new path counts from the
    // next save, load or clear.
    m_TokenFilePath = std::move(path);
}

void Auth::SetOpener(Opener opener)
{
    std::lock_guard lock(m_LoginMutex);
    m_Opener = std::move(opener);
    m_OpensBrowser = false;
}

void Auth::Login()
{
    std::lock_guard lock(m_LoginMutex);
    // The verifier stays in memory until the token request; the URL carries just its hash, so
    // seeing the URL is not enough to redeem the code. A new Login overwrites both values, and a
    // reply to an earlier sign-in no longer matches.
    m_CodeVerifier = GenerateRandomString(VerifierLength);
    m_OAuthState = GenerateRandomString(StateLength);
    const std::string url =
        fmt::format("{}{}?response_type=code&client_id={}&redirect_uri={}&state={}&code_challenge={}"
                    "&code_challenge_method=S256",
                    Hub::GetBaseUrl(), SignInPath, Hub::GetSettings().ClientID, EncodedRedirectUri, m_OAuthState,
                    MakeChallenge(m_CodeVerifier));
    // The browser's return reaches this program through the receiver (its own thread).
    if (m_OpensBrowser)
        RedirectReceiver::Get().Start();
    // Runs with m_LoginMutex held, so an opener must not call Login, HandleRedirect or SetOpener
    // on the same thread: the mutex is not recursive.
    if (m_Opener)
        m_Opener(url);
    // Set after the opener, yet a quick reply is not lost: HandleRedirect waits for m_LoginMutex
    // and then finds LoginPending.
    m_State.exchange(int32_t(AuthState::LoginPending));
    HubLog::Info("Auth: browser opened for login");
}

bool Auth::HandleRedirect(std::string_view uri)
{
    std::string code, verifier;
    {
        // Covers the checks and the taking of the verifier as one step, so of two simultaneous
        // replies only one can go on. The block ends before the token request, which would
        // otherwise hold up other sign-in calls for its whole duration.
        std::lock_guard lock(m_LoginMutex);
        if (GetState() != AuthState::LoginPending) {
            HubLog::Error("Auth: sign-in reply refused: no sign-in is pending");
            return false;
        }
        std::string state;
        if (!ParseRedirectUri(uri, code, state) || !SameSecret(state, m_OAuthState)) {
            HubLog::Error("Auth: sign-in reply refused: state does not match");
            return false;
        }
        // Returns before the verifier and state are consumed, so the sign-in stays pending and a
        // complete reply can still follow.
        if (code.empty()) {
            HubLog::Error("Auth: sign-in reply refused: missing code");
            return false;
        }
        // A reply is taken once: a second one with the same state finds none pending to match.
        verifier = std::move(m_CodeVerifier);
        // A moved-from string has unspecified content, hence the explicit clear.
        m_CodeVerifier.clear();
        m_OAuthState.clear();
    }
    const std::map<std::string, std::string> fields = {{"client_id", Hub::GetSettings().ClientID},
                                                       {"code", code},
                                                       {"code_verifier", verifier},
                                                       {"grant_type", "authorization_code"},
                                                       {"redirect_uri", RedirectUri}};
    const std::string body = PostForm(Hub::GetBaseUrl() + TokenPath, fields, {});
    if (body.empty()) {
        HubLog::Error("Auth: sign-in failed");
        m_State.exchange(int32_t(AuthState::SignedOut));
        return false;
    }
    // On a parse failure TakeTokenReply has already cleared the session, so the state needs no
    // change here.
    if (!TakeTokenReply(body, "Auth: failed to parse sign-in response"))
        return false;
    HubLog::Info("Auth: signed in");
    return true;
}

void Auth::Logout()
{
    if (GetState() != AuthState::SignedIn) {
        // Also drops a pending sign-in: with the state back at SignedOut, HandleRedirect refuses
        // the browser's return.
        ClearSession();
        return;
    }
    // Built before ClearSession, which wipes the token it carries. The result of the request is
    // ignored, so the local session ends even when the hub cannot be reached.
    const std::string header = GetBearerHeader();
    PostJson(Hub::GetBaseUrl() + SignOutPath, "{}", header);
    ClearSession();
    HubLog::Info("Auth: logged out");
}

bool Auth::IsAuthenticated() const
{
    if (GetState() != AuthState::SignedIn)
        return false;
    std::lock_guard lock(m_TokenMutex);
    // A reply without an id_token still leads to SignedIn, but gives no bearer credential; this
    // test tells the two apart.
    return !m_Tokens.id_token.empty();
}

std::string Auth::GetBearerHeader() const { return "Authorization: Bearer " + GetIdToken(); }

std::string Auth::GetIdToken() const
{
    std::lock_guard lock(m_TokenMutex);
    return m_Tokens.id_token;
}

std::string Auth::GetUsername() const
{
    std::lock_guard lock(m_ProfileMutex);
    return m_Username;
}

float Auth::GetRefreshDelay() const
{
    std::lock_guard lock(m_TokenMutex);
    return m_RefreshDelay;
}

// The token set of a token endpoint's reply; a reply without a refresh token keeps the one held.
bool Auth::TakeTokenReply(const std::string& body, const char* parseFailure)
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(body).get(root) != simdjson::SUCCESS) {
        HubLog::Error("{}", parseFailure);
        ClearSession();
        return false;
    }
    AuthTokens tokens;
    tokens.access_token = GetJsonString(root, "access_token");
    tokens.refresh_token = GetJsonString(root, "refresh_token");
    tokens.id_token = GetJsonString(root, "id_token");
    tokens.scope = GetJsonString(root, "scope");
    tokens.device_id = GetJsonString(root, "device_id");
    if (tokens.refresh_token.empty()) {
        std::lock_guard lock(m_TokenMutex);
        tokens.refresh_token = m_Tokens.refresh_token;
    }
    // The reply gives a lifetime, the token set holds a point in time. A missing "expires_in"
    // reads as 0, so the set counts as expiring now and SetTokens picks the shortest delay.
    tokens.expires_at = GetJsonInt64(root, "expires_in") + Now();
    SetTokens(tokens);
    return true;
}

void Auth::RefreshToken()
{
    std::string refreshToken;
    {
        // The token is copied out so that the lock is not held during the request; getters on
        // other threads go on answering with the old set meanwhile.
        std::lock_guard lock(m_TokenMutex);
        refreshToken = m_Tokens.refresh_token;
    }
    if (refreshToken.empty()) {
        HubLog::Error("Auth: no refresh token");
        ClearSession();
        return;
    }
    const std::map<std::string, std::string> fields = {
        {"grant_type", "refresh_token"}, {"refresh_token", refreshToken}, {"client_id", Hub::GetSettings().ClientID}};
    const std::string body = PostForm(Hub::GetBaseUrl() + TokenPath, fields, {});
    // A failed transfer and a refusal by the hub both arrive as an empty body, and either one ends
    // the session and deletes the token file.
    if (body.empty()) {
        HubLog::Error("Auth: token refresh failed");
        ClearSession();
        return;
    }
    if (TakeTokenReply(body, "Auth: failed to parse refresh response"))
        HubLog::Info("Auth: token refreshed");
}

void Auth::SetTokens(const AuthTokens& tokens)
{
    {
        std::lock_guard lock(m_TokenMutex);
        m_Tokens = tokens;
        // Seconds until renewal, at least 1: 600 s of life left gives 540, while 30 s left or an
        // expired set gives 1 instead of a negative delay.
        m_RefreshDelay = std::max(float(tokens.expires_at - Now() - ExpiryMargin), 1.0f);
    }
    // Follows the store, so a thread that sees SignedIn finds the new tokens in place. SaveTokens
    // takes m_TokenMutex itself and must be called after the block above has released it.
    m_State.exchange(int32_t(AuthState::SignedIn));
    SaveTokens();
}

// Written beside the file under a unique name, flushed and renamed over it, so a reader never sees half a
// file; the file is the user's alone from its creation on.
void Auth::SaveTokens()
{
    // Tokens and path are copied together under the lock; the slow file work then runs on the
    // copies without blocking the getters.
    AuthTokens tokens;
    std::filesystem::path path;
    {
        std::lock_guard lock(m_TokenMutex);
        tokens = m_Tokens;
        path = m_TokenFilePath;
    }
    if (path.empty())
        return;
    auto fail = [&](int error) {
        HubLog::Error("Auth: failed to write token file '{}': {}", path.string(), std::strerror(error));
    };
    const std::filesystem::path directory = path.parent_path();
    std::error_code created;
    if (!directory.empty() && !std::filesystem::exists(directory, created)) {
        std::filesystem::create_directories(directory, created);
        if (created) {
            fail(created.value());
            return;
        }
        // Only a directory created here is narrowed to its owner; one that already existed keeps
        // its mode.
        chmod(directory.c_str(), 0700);
    }
    // The same directory means the same file system, which rename needs to replace the file in one
    // step. mkstemp writes the unique name over the X's, so the string must be writable.
    std::string temporary = path.string() + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        fail(errno);
        return;
    }
    const std::string line = FormatTokenFile(tokens);
    size_t written = 0;
    int error = 0;
    if (fchmod(fd, 0600) != 0)
        error = errno;
    // write may accept just part of the line, so it repeats from where it stopped. An interrupted
    // call is retried, and a return of 0 becomes EIO to keep the loop from spinning forever.
    while (!error && written < line.size()) {
        const ssize_t n = write(fd, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? errno : EIO;
        else
            written += size_t(n);
    }
    // Flushed before the rename: otherwise a crash could leave the new name pointing at data that
    // never reached the disk. The first error is the one kept, and each later step but close is
    // skipped after it.
    if (!error && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error && rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error) {
        // On failure the temporary file goes and the previous token file stays as it was.
        unlink(temporary.c_str());
        fail(error);
    }
}

void Auth::LoadTokens()
{
    std::filesystem::path path;
    {
        std::lock_guard lock(m_TokenMutex);
        path = m_TokenFilePath;
    }
    struct stat status {};
    // No file is the normal case before the first sign-in, so it is not logged.
    if (path.empty() || stat(path.c_str(), &status) != 0)
        return;
    // Any permission bit for group or others refuses the file: 0644 & 077 is 044 and is refused,
    // 0600 & 077 is 0 and passes.
    if ((status.st_mode & 077) != 0) {
        HubLog::Error("Auth: token file '{}' is readable by others; ignored", path.string());
        return;
    }
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // Parsed into a local set, since ParseTokenFile may fill some members before it fails;
    // m_Tokens changes only after full success.
    AuthTokens tokens;
    std::string reason;
    if (!ParseTokenFile(text.str(), tokens, reason)) {
        HubLog::Error("Auth: token file '{}' is not valid: {}; ignored", path.string(), reason);
        return;
    }
    {
        std::lock_guard lock(m_TokenMutex);
        // An expired set is loaded too and leaves the state at SignedIn, with the delay at its
        // minimum of 1 s. Nothing is written back, as the file already holds these values.
        m_Tokens = tokens;
        m_RefreshDelay = std::max(float(tokens.expires_at - Now() - ExpiryMargin), 1.0f);
    }
    m_State.exchange(int32_t(AuthState::SignedIn));
}

void Auth::ClearSession()
{
    std::filesystem::path path;
    {
        std::lock_guard lock(m_TokenMutex);
        m_Tokens = {};
        m_RefreshDelay = 0.0f;
        path = m_TokenFilePath;
    }
    {
        std::lock_guard lock(m_ProfileMutex);
        m_Username.clear();
    }
    m_State.exchange(int32_t(AuthState::SignedOut));
    if (!path.empty()) {
        // The file may well not exist, so the result of the removal is ignored.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
}

std::string Auth::GenerateRandomString(size_t length)
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string bytes(length, '\0');
    // Without random bytes the result is empty, not predictable. SameSecret refuses an empty
    // state, so such a sign-in cannot be completed.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), int(length)) != 1)
        return {};
    // 256 is a multiple of 64, so keeping the low six bits favours no character: byte 197 & 63 is
    // 5, an 'F'.
    for (char& c : bytes)
        c = Alphabet[uint8_t(c) & 63];
    return bytes;
}

std::string Auth::Base64UrlEncode(const uint8_t* bytes, size_t count)
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    size_t i = 0;
    // Three bytes become four characters: "Man" is 0x4D616E and gives "TWFu". Writing the test as
    // i + 2 < count avoids the unsigned wrap that count - 2 would have for short input.
    for (; i + 2 < count; i += 3) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        text += {Alphabet[v >> 18], Alphabet[(v >> 12) & 63], Alphabet[(v >> 6) & 63], Alphabet[v & 63]};
    }
    // One byte left over gives two characters, two give three, with no '=' padding: the single
    // byte 0xFF becomes "_w". A 32-byte digest is ten triples and two bytes, so 40 + 3 = 43
    // characters.
    if (count - i == 1) {
        const uint32_t v = uint32_t(bytes[i]) << 16;
        text += {Alphabet[v >> 18], Alphabet[(v >> 12) & 63]};
    } else if (count - i == 2) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8;
        text += {Alphabet[v >> 18], Alphabet[(v >> 12) & 63], Alphabet[(v >> 6) & 63]};
    }
    return text;
}

std::string Auth::MakeChallenge(std::string_view verifier)
{
    uint8_t digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    return Base64UrlEncode(digest, sizeof(digest));
}

std::string Auth::PostForm(const std::string& url, const std::map<std::string, std::string>& fields,
                           const std::string& extraHeader)
{
    // curl_easy_escape below runs before Http::Perform would initialise the library, so that is
    // done here first.
    if (!Http::EnsureCurlGlobalInit())
        return {};
    std::string body;
    for (const auto& [key, value] : fields) {
        if (!body.empty())
            body += '&';
        // Only values are escaped; keys are written as given and must already be fit for a form.
        // The map yields its keys in sorted order, so the body is the same for the same fields.
        char* escaped = curl_easy_escape(nullptr, value.data(), int(value.size()));
        body += key + "=" + (escaped ? std::string(escaped) : value);
        curl_free(escaped);
    }
    return Post(url, body, {"Content-Type: application/x-www-form-urlencoded", "Accept: application/json"},
                extraHeader, "POST form");
}

std::string Auth::PostJson(const std::string& url, const std::string& body, const std::string& extraHeader)
{
    return Post(url, body, {"Content-Type: application/json", "Accept: application/json"}, extraHeader, "POST");
}

std::string EscapeJsonString(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\t': escaped += "\\t"; break;
            case '\n': escaped += "\\n"; break;
            case '\r': escaped += "\\r"; break;
            case '"': escaped += "\\\""; break;
            case '\\': escaped += "\\\\"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string FormatTokenFile(const AuthTokens& tokens)
{
    // Doubled braces are fmt's way of writing one. ParseTokenFile reads this text back: expires_at
    // stays unquoted because it must parse as an integer, and a member renamed or added here has
    // to change there too.
    return fmt::format(R"({{"access_token":"{}","refresh_token":"{}","id_token":"{}","expires_at":{},"device_id":"{}","scope":"{}"}})",
                       EscapeJsonString(tokens.access_token), EscapeJsonString(tokens.refresh_token),
                       EscapeJsonString(tokens.id_token), tokens.expires_at, EscapeJsonString(tokens.device_id),
                       EscapeJsonString(tokens.scope));
}

bool ParseTokenFile(std::string_view text, AuthTokens& tokens, std::string& reason)
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (auto error = parser.parse(text.data(), text.size()).get(root)) {
        reason = simdjson::error_message(error);
        return false;
    }
    if (!root.is_object()) {
        reason = "not a JSON object";
        return false;
    }
    struct Member {
        const char* Key;
        std::string* Text;
    };
    const Member members[] = {{"access_token", &tokens.access_token}, {"refresh_token", &tokens.refresh_token},
                              {"id_token", &tokens.id_token},         {"device_id", &tokens.device_id},
                              {"scope", &tokens.scope}};
    for (const Member& member : members) {
        std::string_view value;
        // The lookup's error carries through get_string, so a missing member fails just like one
        // of another type. All five texts are required, though they may be empty.
        if (root[member.Key].get_string().get(value) != simdjson::SUCCESS) {
            reason = fmt::format("'{}' is not a string", member.Key);
            return false;
        }
        *member.Text = std::string(value);
    }
    if (root["expires_at"].get_int64().get(tokens.expires_at) != simdjson::SUCCESS) {
        reason = "'expires_at' is not an integer";
        return false;
    }
    return true;
}

bool ParseRedirectUri(std::string_view uri, std::string& code, std::string& state)
{
    const std::string_view prefix = "ruzivizovez://auth/callback?";
    if (!uri.starts_with(prefix))
        return false;
    std::string_view query = uri.substr(prefix.size());
    // A fragment is no part of the query; left in, it would end up in the last value.
    if (const size_t fragment = query.find('#'); fragment != std::string_view::npos)
        query = query.substr(0, fragment);
    bool seenCode = false, seenState = false;
    while (!query.empty()) {
        const size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        const size_t equals = pair.find('=');
        const std::string_view key = pair.substr(0, equals);
        // Decoded only after the split, so an encoded '&' stays inside its value:
        // "code=a%26b&state=x" gives the code "a&b" and the state "x". A name without '=' has an
        // empty value.
        const std::string value = equals == std::string_view::npos ? std::string() : PercentDecode(pair.substr(equals + 1));
        // A parameter given twice makes the reply ambiguous: refused.
        if (key == "code") {
            if (seenCode)
                return false;
            seenCode = true;
            code = value;
        } else if (key == "state") {
            if (seenState)
                return false;
            seenState = true;
            state = value;
        }
    }
    // Unknown parameters are ignored, and a missing code or state is no failure here: its text
    // stays as the caller passed it, and HandleRedirect, which starts with empty ones, refuses
    // them.
    return true;
}

} // namespace Tovin
