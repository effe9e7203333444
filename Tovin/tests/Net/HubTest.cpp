/*
 * Exercises sign-in, token renewal and the hub calls against fake HTTPS services that run beside
 * the tests. A test scripts the replies, calls Auth or Hub, then reads back the requests the fake
 * recorded, the log text or the token file. Login hands its page address to an opener that stores
 * it, and the test answers with a redirect carrying the same state. Auth is one object for the
 * process, so its session is cleared before each test.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "Support/FakeServices.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Net/Http/HttpClient.h"
#include "Tovin/Net/Http/HttpHelpers.h"
#include "Tovin/Net/Hub/Auth.h"
#include "Tovin/Net/Hub/HubApi.h"
#include "Tovin/Net/Hub/HubHttpClient.h"

namespace Tovin {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The query of a URL or the fields of a form body, decoded only as far as the tests compare them.
std::map<std::string, std::string> Fields(std::string text)
{
    // A form body has no question mark and is split whole. Values stay percent-encoded, which is
    // why expected texts contain %3A and %2F.
    if (const size_t query = text.find('?'); query != std::string::npos)
        text = text.substr(query + 1);
    std::map<std::string, std::string> fields;
    std::stringstream stream(text);
    for (std::string pair; std::getline(stream, pair, '&');) {
        const size_t equals = pair.find('=');
        // A field without an equals sign gets an empty value; substr with npos then takes the
        // whole pair as the key.
        fields[pair.substr(0, equals)] = equals == std::string::npos ? "" : pair.substr(equals + 1);
    }
    return fields;
}

// Pairs that begin with a string make nlohmann build an object here, not an array.
json Reply(int status, const std::string& body) { return {{"status", status}, {"body", body}}; }
// Replies are given in order of use: with a 401 and then a 200, the first matching request gets
// the 401 and the next the 200.
json Rule(const std::string& method, const std::string& path, std::vector<json> replies)
{
    return {{"method", method}, {"path", path}, {"replies", replies}};
}

// One process's hub: a fresh working directory whose "Resources/ai/cacert.pem" is a directory and whose
// "cacert.pem" is the fake's CA (the search is made once per process, so every test here shares it), the
// hub address in TV_HUB_URL and the HUB log kept in memory.
class HubTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // mkdtemp writes the final name into this buffer, so it has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/tovin-hub-XXXXXX";
        s_Directory = new fs::path(mkdtemp(pattern));
        // The working directory changes first, because the paths below and the certificate search
        // are relative to it.
        fs::current_path(*s_Directory);
        fs::create_directories("Resources/ai/cacert.pem");
        s_Services = new Testing::FakeServices(*s_Directory / "cacert.pem");
        // The environment is set before the tests make their first hub call, so the address and
        // the configuration directory are in place by then.
        setenv("TV_HUB_URL", s_Services->HubUrl().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (*s_Directory / "config").c_str(), 1);
        s_Log = new std::ostringstream;
        // Replaces the hub logger with one that writes into a string stream, as "level: message",
        // so tests can search the text.
        Log::GetHubLogger() = std::make_shared<spdlog::logger>("HUB", std::make_shared<spdlog::sinks::ostream_sink_mt>(*s_Log));
        Log::GetHubLogger()->set_pattern("%l: %v");
    }
    static void TearDownTestSuite()
    {
        // The logger goes before the stream its sink writes to.
        Log::GetHubLogger().reset();
        delete s_Services;
        // Leaves the directory before it is removed, so the process does not keep a deleted
        // working directory.
        fs::current_path("/");
        fs::remove_all(*s_Directory);
        delete s_Directory;
        delete s_Log;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_Services->IsRunning());
        // The opener captures this test's fixture, so each SetUp replaces the one that pointed at
        // the previous fixture.
        Auth::Get().SetOpener([this](const std::string& url) { m_Opened.push_back(url); });
        Auth::Get().SetTokenFilePath(TokenFile());
        // Clears what an earlier test left in the session, after the token path is set. The log is
        // emptied last, so lines from this clean-up do not count for the test.
        Auth::Get().ClearSession();
        s_Log->str("");
    }

    static fs::path TokenFile() { return *s_Directory / "config/Tovin/hub-token.json"; }
    static std::string LogText() { return s_Log->str(); }
    // A new script also starts the record of requests afresh, so Requests()[0] is the first
    // request after the latest Script call.
    void Script(std::vector<json> rules) { s_Services->Script(json(rules).dump()); }
    json Requests() { return json::parse(s_Services->Requests()); }

    // A sign-in through the browser leg: the state of the page Login opened, the token reply scripted.
    bool SignIn(const std::string& tokenReply)
    {
        Auth::Get().Login();
        // The state is made anew by Login, so it has to be read from the page just opened; a fixed
        // one would be refused.
        const std::string state = Fields(m_Opened.back())["state"];
        Script({Rule("POST", "/api/auth/oauth2/token", {Reply(200, tokenReply)})});
        return Auth::Get().HandleRedirect("ruzivizovez://auth/callback?code=the-code&state=" + state);
    }

    std::vector<std::string> m_Opened;
    static inline fs::path* s_Directory = nullptr;
    static inline Testing::FakeServices* s_Services = nullptr;
    static inline std::ostringstream* s_Log = nullptr;
};

// The three tokens differ, so a test can tell which one was sent, stored or logged.
constexpr const char* Tokens =
    R"({"access_token":"acc-1","refresh_token":"ref-1","id_token":"id-1","expires_in":3600,"scope":"s","device_id":"d"})";

TEST_F(HubTest, TheSignInPageAsksForACodeWithAnS256Challenge)
{
    Auth::Get().Login();
    ASSERT_EQ(m_Opened.size(), 1u);
    EXPECT_TRUE(m_Opened[0].starts_with(s_Services->HubUrl() + "/oauth/device?")) << m_Opened[0];
    auto fields = Fields(m_Opened[0]);
    EXPECT_EQ(fields["response_type"], "code");
    EXPECT_EQ(fields["redirect_uri"], "ruzivizovez%3A%2F%2Fauth%2Fcallback");
    EXPECT_EQ(fields["state"].size(), 16u);
    // A SHA-256 digest has 32 bytes, which base64url without padding writes in 43 characters.
    EXPECT_EQ(fields["code_challenge"].size(), 43u);
    EXPECT_EQ(fields["code_challenge_method"], "S256");
    EXPECT_EQ(fields["client_id"].size(), 32u);
    EXPECT_EQ(Auth::Get().GetState(), AuthState::LoginPending);

    Auth::Get().Login();
    // A second sign-in must not reuse the state or the challenge of the first.
    EXPECT_NE(Fields(m_Opened[1])["state"], fields["state"]);
    EXPECT_NE(Fields(m_Opened[1])["code_challenge"], fields["code_challenge"]);
}

TEST_F(HubTest, TheRedirectTradesTheCodeForTokensKeptInAPrivateFile)
{
    Auth::Get().Login();
    const auto page = Fields(m_Opened.back());
    Script({Rule("POST", "/api/auth/oauth2/token", {Reply(200, Tokens)})});
    ASSERT_TRUE(Auth::Get().HandleRedirect("ruzivizovez://auth/callback?code=the-code&state=" + page.at("state")));

    const json requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    auto form = Fields(requests[0]["body"].get<std::string>());
    EXPECT_EQ(form["grant_type"], "authorization_code");
    EXPECT_EQ(form["code"], "the-code");
    EXPECT_EQ(form["redirect_uri"], "ruzivizovez%3A%2F%2Fauth%2Fcallback");
    EXPECT_EQ(form["code_verifier"].size(), 64u);
    // Ties the two legs together: the challenge shown on the page must be the hash of the verifier
    // that is sent only now.
    EXPECT_EQ(Auth::MakeChallenge(form["code_verifier"]), page.at("code_challenge"));

    EXPECT_EQ(Auth::Get().GetState(), AuthState::SignedIn);
    EXPECT_TRUE(Auth::Get().IsAuthenticated());
    // The bearer is the ID token, not the access token.
    EXPECT_EQ(Auth::Get().GetBearerHeader(), "Authorization: Bearer id-1");
    struct stat status {};
    ASSERT_EQ(stat(TokenFile().c_str(), &status), 0);
    // Only the owner may read or write the file, and the directory holding it is closed to others
    // as well.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ((fs::status(TokenFile().parent_path()).permissions() & fs::perms::all), fs::perms::owner_all);
    std::ifstream file(TokenFile());
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The lifetime from the reply is stored as a point in time, expires_at, and the whole file is
    // a single line.
    EXPECT_TRUE(text.starts_with(R"({"access_token":"acc-1","refresh_token":"ref-1","id_token":"id-1","expires_at":)")) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos);

    // The same reply again finds no sign-in pending.
    EXPECT_FALSE(Auth::Get().HandleRedirect("ruzivizovez://auth/callback?code=the-code&state=" + page.at("state")));
}

TEST_F(HubTest, RedirectsThatDoNotAnswerThePendingSignInAreRefused)
{
    // A good token reply stands ready, so a redirect accepted by mistake would show up in the
    // requests and the token file.
    Script({Rule("POST", "/api/auth/oauth2/token", {Reply(200, Tokens)})});
    EXPECT_FALSE(Auth::Get().HandleRedirect("ruzivizovez://auth/callback?code=c&state=x"));
    EXPECT_NE(LogText().find("Auth: sign-in reply refused: no sign-in is pending"), std::string::npos);
    EXPECT_EQ(Auth::Get().GetState(), AuthState::SignedOut);

    Auth::Get().Login();
    const std::string state = Fields(m_Opened.back())["state"];
    // Sixteen characters, like a real state, so the length alone cannot give the mismatch away.
    EXPECT_FALSE(Auth::Get().HandleRedirect("ruzivizovez://auth/callback?code=c&state=" + std::string(16, 'A')));
    EXPECT_NE(LogText().find("Auth: sign-in reply refused: state does not match"), std::string::npos);
    EXPECT_FALSE(Auth::Get().HandleRedirect("ruzivizovez://auth/callback?state=" + state));
    EXPECT_NE(LogText().find("Auth: sign-in reply refused: missing code"), std::string::npos);
    // Code and state are both right here; the foreign address alone must cause the refusal.
    EXPECT_FALSE(Auth::Get().HandleRedirect("https://elsewhere/callback?code=c&state=" + state));
    // Refused replies do not end the pending sign-in, so the genuine one could still arrive.
    EXPECT_EQ(Auth::Get().GetState(), AuthState::LoginPending);
    EXPECT_TRUE(Requests().empty());
    EXPECT_FALSE(fs::exists(TokenFile()));
}

TEST_F(HubTest, RefreshReplies)
{
    ASSERT_TRUE(SignIn(Tokens));
    Script({Rule("POST", "/api/auth/oauth2/token", {Reply(200, R"({"id_token":"id-2","expires_in":3600.5})")})});
    Auth::Get().RefreshToken();
    EXPECT_EQ(Auth::Get().GetIdToken(), "id-2");
    // The fractional lifetime 3600.5 gives a delay of one second, whereas the whole number 3600
    // below gives more than 3000 seconds.
    EXPECT_EQ(Auth::Get().GetRefreshDelay(), 1.0f);
    // The refresh token was not in the reply: the one held goes out again.
    Script({Rule("POST", "/api/auth/oauth2/token", {Reply(200, R"({"id_token":"id-3","expires_in":3600})")})});
    Auth::Get().RefreshToken();
    // Both earlier refreshes left the stored token as it was, so ref-1 from the sign-in is still
    // sent.
    EXPECT_EQ(Fields(Requests()[0]["body"].get<std::string>())["refresh_token"], "ref-1");
    EXPECT_GT(Auth::Get().GetRefreshDelay(), 3000.0f);

    // A refused refresh and an unreadable answer with status 200 end alike: signed out, no ID
    // token and no file. Each round signs in again, since the one before ended the session.
    for (json reply : {Reply(400, R"({"error":"invalid_grant"})"), Reply(200, "not json")}) {
        SCOPED_TRACE(reply.dump());
        ASSERT_TRUE(SignIn(Tokens));
        ASSERT_TRUE(fs::exists(TokenFile()));
        Script({Rule("POST", "/api/auth/oauth2/token", {reply})});
        Auth::Get().RefreshToken();
        EXPECT_EQ(Auth::Get().GetState(), AuthState::SignedOut);
        EXPECT_EQ(Auth::Get().GetIdToken(), "");
        EXPECT_FALSE(fs::exists(TokenFile()));
    }
}

TEST_F(HubTest, TheCurrentUserInEveryShapeTheHubAnswers)
{
    ASSERT_TRUE(SignIn(Tokens));
    // The user may stand at the top level or under "data", and the fields have several spellings.
    // In the last shape the empty "name" must give way to "full_name".
    const char* shapes[] = {
        R"({"id":"u1","username":"ada","email":"a@b","name":"Ada L","image":"i.png","createdAt":"2024"})",
        R"({"data":{"id":"u1","username":"ada","email":"a@b","fullName":"Ada L","avatarUrl":"i.png","created":"2024"}})",
        R"({"id":"u1","username":"ada","email":"a@b","name":"","full_name":"Ada L","avatar_url":"i.png","created":"2024"})",
    };
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        Script({Rule("GET", "/api/users/me", {Reply(200, shape)})});
        const HubUser user = Hub::GetCurrentUser();
        EXPECT_TRUE(user.ok);
        EXPECT_EQ(user.id, "u1");
        EXPECT_EQ(user.username, "ada");
        EXPECT_EQ(user.name, "Ada L");
        EXPECT_EQ(user.avatarUrl, "i.png");
        EXPECT_EQ(user.createdAt, "2024");
        // The raw text is kept as received, wrapper included.
        EXPECT_EQ(user.raw, shape);
        const json requests = Requests();
        ASSERT_EQ(requests.size(), 1u);
        const auto& headers = requests[0]["headers"];
        EXPECT_NE(std::find(headers.begin(), headers.end(), "Authorization: Bearer id-1"), headers.end());
    }

    Script({Rule("GET", "/api/users/me", {Reply(204, "")})});
    const HubUser empty = Hub::GetCurrentUser();
    EXPECT_FALSE(empty.ok);
    // 204 is a success status, but without a body there is no user to report, so the result is not
    // ok.
    EXPECT_EQ(empty.error, "HTTP 204");
}

TEST_F(HubTest, A401RenewsTheTokensOnceAndRetriesOnce)
{
    ASSERT_TRUE(SignIn(Tokens));
    // Expected path: the call gets 401, the tokens are renewed, and the call is repeated with the
    // new bearer and gets 200. That makes three requests.
    Script({Rule("GET", "/api/users/me", {Reply(401, ""), Reply(200, R"({"id":"u1"})")}),
            Rule("POST", "/api/auth/oauth2/token", {Reply(200, R"({"id_token":"id-2","expires_in":60})")})});
    EXPECT_EQ(Hub::GetCurrentUser().id, "u1");
    json requests = Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1]["path"], "/api/auth/oauth2/token");
    const auto& headers = requests[2]["headers"];
    EXPECT_NE(std::find(headers.begin(), headers.end(), "Authorization: Bearer id-2"), headers.end());

    Script({Rule("GET", "/api/users/me", {Reply(401, "first"), Reply(401, "second")}),
            Rule("POST", "/api/auth/oauth2/token", {Reply(200, R"({"id_token":"id-3"})")})});
    const HubUser refused = Hub::GetCurrentUser();
    EXPECT_EQ(refused.status, 401);
    // The second 401 goes back to the caller with its own body. The count of three shows that no
    // further renewal was tried, which could otherwise go round for ever.
    EXPECT_EQ(refused.raw, "second");
    EXPECT_EQ(Requests().size(), 3u);
}

TEST_F(HubTest, OrganizationIdsOutsideTheAlphabetSendNothing)
{
    // Signed in first, so a missing session cannot be the reason that nothing is sent.
    ASSERT_TRUE(SignIn(Tokens));
    // Clears the record of the sign-in's own request, or the check for no requests at the end
    // would fail.
    Script({});
    // 129 characters is one over the longest accepted ID; the others hold a slash, nothing and a
    // space. The 400 is set locally, as no request leaves.
    for (const std::string& id : {std::string(129, 'a'), std::string("a/b"), std::string(""), std::string("a b")}) {
        SCOPED_TRACE(id);
        const HubOrganizationMembers members = Hub::GetOrganizationMembers(id);
        EXPECT_EQ(members.status, 400);
        EXPECT_EQ(members.error, "Invalid org ID");
        EXPECT_EQ(Hub::SwitchOrganization(id).ok, false);
    }
    EXPECT_TRUE(Hub::IsValidOrgId(std::string(128, 'a')));
    EXPECT_TRUE(Requests().empty());
}

// HTTPS only, redirects included: the hub's redirect to plain HTTP fails before anything is sent there.
TEST_F(HubTest, ARedirectToPlainHttpFailsWithoutSendingTheBearer)
{
    ASSERT_TRUE(SignIn(Tokens));
    // Written out by hand because Reply has no place for headers, and the redirect needs a
    // Location.
    Script({{{"method", "GET"},
             {"path", "/api/users/me"},
             {"replies", {{{"status", 302}, {"body", ""}, {"headers", {{"Location", s_Services->PlainUrl() + "/api/users/me"}}}}}}}});
    const HubUser user = Hub::GetCurrentUser();
    // -1 stands for a call that ended without a usable HTTP answer.
    EXPECT_EQ(user.status, -1);
    EXPECT_EQ(user.error, "HTTP -1");
    // The fake records which port a request came in on, so a followed redirect would show as one
    // not marked https.
    for (const json& request : Requests())
        EXPECT_EQ(request["port"], "https") << request.dump();
}

TEST_F(HubTest, TheCaSearchTakesOnlyARegularFile)
{
    // The directory at Resources/ai/cacert.pem has the right name but is no file, so the search
    // must go on to the next place.
    EXPECT_EQ(Http::FindCaBundle(), "cacert.pem");
    Script({Rule("GET", "/hello", {Reply(404, "not here")})});
    // The scripts' client through the same bundle: a 404 still gives its body.
    EXPECT_EQ(HttpClient::Get(s_Services->HubUrl() + "/hello", ""), "not here");
}

TEST_F(HubTest, NoSecretReachesTheLog)
{
    ASSERT_TRUE(SignIn(Tokens));
    // The error body repeats the refresh token, so logging the body of a failed reply would be
    // caught below.
    Script({Rule("POST", "/api/auth/oauth2/token", {Reply(400, R"({"leak":"ref-1"})")})});
    Auth::Get().RefreshToken();
    // Login makes a fresh verifier, which gives that part of the code a chance to write to the log
    // too.
    Auth::Get().Login();
    const std::string text = LogText();
    // Makes sure the log did receive the failure; in an empty log the searches below would prove
    // nothing.
    EXPECT_NE(text.find("Auth: POST form returned HTTP 400"), std::string::npos) << text;
    for (const char* secret : {"acc-1", "ref-1", "id-1", "the-code", "code_verifier"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
}

} // namespace
} // namespace Tovin
