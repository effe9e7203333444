/*
 * Runs one sign-in from start to end over a local socket. Login produces a URL, the state taken
 * from it goes back through Forward, and the test waits until Auth reports a session. Auth and the
 * HTTP transfer hook are shared by the whole process, so they are set before Login and the hook
 * and session are cleared at the end.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "NetWaits.h"
#include "Tovin/Net/Http/HttpHelpers.h"
#include "Tovin/Net/Hub/Auth.h"
#include "Tovin/Net/Hub/RedirectReceiver.h"

namespace Tovin {
namespace {

namespace fs = std::filesystem;

// The browser's return through the socket completes a pending sign-in; the token exchange is answered here.
TEST(RedirectReceiverTest, AForwardedRedirectCompletesTheSignIn)
{
    // The process id keeps two runs at the same time out of each other's directory and socket.
    const fs::path directory = fs::temp_directory_path() / ("tovin-redirect-" + std::to_string(getpid()));
    fs::create_directories(directory);
    Auth::Get().SetTokenFilePath(directory / "hub-token.json");
    std::string opened;
    Auth::Get().SetOpener([&](const std::string& url) { opened = url; });
    Http::SetTransferHook([](const Http::Request& request) {
        Http::Reply reply;
        reply.Status = request.Url.ends_with("/api/auth/oauth2/token") ? 200 : 404;
        reply.Body = R"({"id_token":"id-9","refresh_token":"r","expires_in":600})";
        return reply;
    });

    RedirectReceiver receiver;
    const fs::path socket = directory / "auth.sock";
    ASSERT_TRUE(receiver.Start(socket));
    struct stat status {};
    ASSERT_EQ(stat(socket.c_str(), &status), 0);
    // The mask drops the file type bits, so only the permissions are compared: read and write for
    // the owner.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // A second receiver finds the first one answering and leaves it the socket.
    RedirectReceiver second;
    EXPECT_FALSE(second.Start(socket));

    Auth::Get().Login();
    const size_t at = opened.find("state=");
    ASSERT_NE(at, std::string::npos);
    // "state=" has six characters, so the value starts at at + 6; 16 characters of it are taken.
    const std::string state = opened.substr(at + 6, 16);
    ASSERT_TRUE(RedirectReceiver::Forward("ruzivizovez://auth/callback?code=c&state=" + state, socket));
    // A true result from Forward does not mean the sign-in is finished, hence the polling.
    EXPECT_TRUE(Testing::WaitUntil([] { return Auth::Get().IsAuthenticated(); }));
    EXPECT_EQ(Auth::Get().GetIdToken(), "id-9");

    receiver.Stop();
    EXPECT_FALSE(fs::exists(socket));
    EXPECT_FALSE(RedirectReceiver::Forward("ruzivizovez://auth/callback?code=c", socket));
    EXPECT_NE(RedirectReceiver::DesktopEntry("/opt/tovin/MirelRuntime").find(
                  "Exec=\"/opt/tovin/MirelRuntime\" --handle-url %u\nNoDisplay=true\nMimeType=x-scheme-handler/ruzivizovez;"),
              std::string::npos);
    Http::SetTransferHook(nullptr);
    Auth::Get().ClearSession();
    fs::remove_all(directory);
}

} // namespace
} // namespace Tovin
