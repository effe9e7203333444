/*
 * Runs the networking and HTTP wrappers from managed code: the tests invoke static methods of the
 * script class Game.NetProbe and check the text or number it returns. ProbeNet packs one argument
 * with its type code, and ProbeText wraps a C++ string for it. The runtime must be started first,
 * which SetUp does. The servers involved are local ones, a script server on a free loopback port
 * and FakeServices for HTTP.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Brenn/Type.h"
#include "Brenn/TypeCode.h"
#include "ScriptRuntimeSupport.h"
#include "Support/FakeServices.h"
#include "Support/LogCapture.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// A loopback port no one listens on now.
uint16_t FreePort()
{
    // The port in the address stays 0, which asks the system to choose one. getsockname reads the
    // choice back in network byte order, and closing the socket lets the script server bind the
    // port.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// A probe method of one argument (an unsigned number or a text) returning a text.
std::string ProbeNet(const char* method, const void* argument, Brenn::TypeCode code)
{
    // The callee gets a pointer to each value and, at the same index, its type code. The two must
    // agree in width, since a raw pointer carries no type.
    const void* arguments[] = {argument};
    const int32_t codes[] = {int32_t(code)};
    Brenn::String result;
    ScriptEngine::GetInstance().GetTypeByName("Game.NetProbe")->InvokeStaticMethodRaw(method, arguments, codes, 1, &result);
    // The text is copied before the managed string is freed; a null result becomes a visible
    // marker.
    std::string text = result.IsNull() ? "<null>" : std::string(result);
    result.Free();
    return text;
}

std::string ProbeText(const char* method, const std::string& text)
{
    Brenn::String argument = Brenn::String::New(text);
    std::string result = ProbeNet(method, &argument, Brenn::TypeCode::String);
    argument.Free();
    return result;
}

class NetCallsTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartRuntime();
        // The clock stands still, so the time a test takes has no influence on which reports pass
        // the limit.
        ScriptCall::ResetReports([] { return std::chrono::steady_clock::time_point{}; });
    }
};

} // namespace

TEST_F(NetCallsTest, AScriptServerAnswersItsScriptClient)
{
    // Held in 64 bits because it is passed by address under the code UInt64.
    const uint64_t port = FreePort();
    const std::string result = ProbeNet("PingPong", &port, Brenn::TypeCode::UInt64);
    // The number after # and the port vary between runs, so the pattern leaves them open and fixes
    // the rest.
    EXPECT_TRUE(std::regex_match(result, std::regex(R"(ping\|pong\|#\d+ 127\.0\.0\.1:\d+)"))) << result;
}

TEST_F(NetCallsTest, ADestroyedHandleIsReportedAndGivesTheDefault)
{
    LogCapture log;
    // Starts at -1, so that the 0 must have been written. The result is a number, which ProbeNet,
    // returning text, cannot fetch.
    int32_t status = -1;
    ScriptEngine::GetInstance().GetTypeByName("Game.NetProbe")->InvokeStaticMethodRaw("StatusAfterDispose", nullptr, nullptr, 0,
                                                                                       &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::regex_search(log.Text(), std::regex(R"(Net_Client_GetConnectionStatus: \d+ is not a live network client)")))
        << log.Text();
}

TEST_F(NetCallsTest, HttpCallsReturnBodiesAndSendTheJsonHeaders)
{
    // The process ID keeps test processes that run at the same time out of each other's directory.
    const std::filesystem::path directory = std::filesystem::temp_directory_path() / ("tovin-http-" + std::to_string(getpid()));
    FakeServices services(directory / "cacert.pem");
    ASSERT_TRUE(services.IsRunning());
    services.Script(R"([{"method":"GET","path":"/missing","replies":[{"status":404,"body":"no such page"}]},
                        {"method":"POST","path":"/echo","replies":[{"status":200,"body":"ok"}]}])");
    LogCapture log;
    // A 404 is no failure to the caller: the body still comes back, and the status shows up in the
    // log.
    EXPECT_EQ(ProbeText("Get", services.PlainUrl() + "/missing"), "no such page");
    EXPECT_TRUE(log.Contains("HttpClient: GET request returned HTTP 404")) << log.Text();

    EXPECT_EQ(ProbeText("Post", services.PlainUrl() + "/echo"), "ok");
    const nlohmann::json requests = nlohmann::json::parse(services.Requests());
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1]["body"], R"({"a":1})");
    std::vector<std::string> sent;
    for (const auto& header : requests[1]["headers"]) {
        const std::string line = header.get<std::string>();
        const std::string name = line.substr(0, line.find(':'));
        // Host, User-Agent and Content-Length are left out, and the rest must match exactly and in
        // order. For "Accept: application/json" the name compared is "Accept".
        if (name != "Host" && name != "User-Agent" && name != "Content-Length")
            sent.push_back(line);
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"Content-Type: application/json", "Accept: application/json"}));
    std::filesystem::remove_all(directory);
}
