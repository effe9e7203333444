/*
 * Runs real servers and clients against each other over loopback TCP and checks connecting,
 * message order, exclusion, shutdown, failure reports and limits. The fixture's callbacks write
 * what the server saw into locked containers, while the test thread polls with WaitUntil until the
 * expected state is reached. Tests start the server first, because the address to connect to holds
 * the port the system picked. Where a well-behaved client could not produce the traffic, a raw
 * socket sends the bytes itself.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <regex>
#include <vector>

#include <gtest/gtest.h>

#include "NetWaits.h"
#include "Support/LogCapture.h"
#include "Tovin/Net/Client.h"
#include "Tovin/Net/Server.h"
#include "Tovin/Project/Project.h"

namespace Tovin::Net {
namespace {

using Testing::WaitUntil;

// Uses the size, not a terminator, so an empty or zero-containing buffer is copied correctly.
std::string Text(const Buffer& buffer) { return std::string(reinterpret_cast<const char*>(buffer.Data), buffer.Size); }

// What a callback saw, in order, from any thread.
class Inbox {
public:
    void Add(std::string text)
    {
        std::lock_guard lock(m_Mutex);
        m_Texts.push_back(std::move(text));
    }
    // Returns a copy made under the lock, so the caller can compare it while callbacks go on
    // adding.
    std::vector<std::string> Texts() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Texts;
    }
    size_t Size() const { return Texts().size(); }

private:
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Texts;
};

// Holds one server and the records its callbacks fill. Tests call StartServer first, then Connect
// as often as they need; ClientID gives the server's number for a client by order of connection.
class ClientServerTest : public ::testing::Test {
protected:
    void StartServer()
    {
        // The callbacks are set before Start, so no early connection or message can slip past
        // them. Received data is stored as "id:text", which shows the sender too.
        m_Server.SetDataReceivedCallback([this](const ClientInfo& client, const Buffer data) {
            m_ServerGot.Add(std::to_string(client.ID) + ":" + Text(data));
        });
        m_Server.SetClientConnectedCallback([this](const ClientInfo& client) {
            std::lock_guard lock(m_Mutex);
            m_Connected.push_back(client);
        });
        m_Server.SetClientDisconnectedCallback([this](const ClientInfo& client) { m_Disconnected.Add(std::to_string(client.ID)); });
        m_Server.Start(0);
        // Port 0 lets the system choose a free port. The listening port reads 0 until the server
        // listens, so Address is useful only after this wait.
        ASSERT_TRUE(WaitUntil([&] { return m_Server.GetListeningPort() != 0; }));
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_Server.GetListeningPort()); }

    // A connected client whose messages go to the inbox.
    std::unique_ptr<Client> Connect(Inbox* inbox = nullptr)
    {
        auto client = std::make_unique<Client>();
        // The callback keeps the bare pointer, so the inbox has to outlive the client; tests
        // declare the inbox first.
        if (inbox)
            client->SetDataReceivedCallback([inbox](const Buffer data) { inbox->Add(Text(data)); });
        // Taken before connecting, or the new client might already be counted and the wait below
        // would look for one too many.
        const size_t before = m_Server.GetClientCount();
        client->ConnectToServer(Address());
        EXPECT_TRUE(WaitUntil([&] { return client->GetConnectionStatus() == ConnectionStatus::Connected; }));
        // Both ends are awaited: the client may know it is connected before the test sees the
        // server's count rise, and a broadcast sent too early could miss it.
        EXPECT_TRUE(WaitUntil([&] { return m_Server.GetClientCount() == before + 1; }));
        return client;
    }
    uint32_t ClientID(size_t index)
    {
        // The server's callback appends to this list under the same mutex. An index with no client
        // makes at() throw.
        std::lock_guard lock(m_Mutex);
        return m_Connected.at(index).ID;
    }

    Inbox m_ServerGot;
    Inbox m_Disconnected;
    std::mutex m_Mutex;
    std::vector<ClientInfo> m_Connected;
    Server m_Server; // last, so its thread ends before what its callbacks write to goes
};

TEST_F(ClientServerTest, AClientConnectsAndTheServerDescribesIt)
{
    StartServer();
    auto client = Connect();
    EXPECT_EQ(client->GetServerIP(), Address());
    // Copies the entry under the lock; the lambda limits the lock to this one read, so the
    // callback is not held up during the checks.
    const ClientInfo info = [&] {
        std::lock_guard lock(m_Mutex);
        return m_Connected.at(0);
    }();
    EXPECT_NE(info.ID, 0u);
    EXPECT_TRUE(std::regex_match(info.ConnectionDesc, std::regex("#" + std::to_string(info.ID) + R"( 127\.0\.0\.1:\d+)")))
        << info.ConnectionDesc;
    EXPECT_EQ(m_Server.GetClientDescription(info.ID), info.ConnectionDesc);
    // An ID that no client has gives empty text, not an error.
    EXPECT_EQ(m_Server.GetClientDescription(info.ID + 1000), "");

    client->Disconnect();
    EXPECT_EQ(client->GetConnectionStatus(), ConnectionStatus::Disconnected);
    EXPECT_TRUE(WaitUntil([&] { return m_Disconnected.Size() == 1; }));
    EXPECT_EQ(m_Server.GetClientCount(), 0u);
}

// Messages keep their order whichever flag sent them; an empty one reaches only the client's callback.
TEST_F(ClientServerTest, MessagesArriveWholeAndInOrder)
{
    StartServer();
    Inbox clientGot;
    auto client = Connect(&clientGot);
    const uint32_t id = ClientID(0);
    std::vector<std::string> sent;
    for (int i = 0; i < 8; i++) {
        // Each message is 1024 copies of its own letter, 'a' to 'h', so a mixed, cut or swapped
        // message shows in the comparison.
        std::string message(1024, char('a' + i));
        // Even messages go as reliable and odd ones not, so a separate path for either kind could
        // break the order.
        const bool reliable = i % 2 == 0;
        EXPECT_EQ(client->SendString(message, reliable), TransportResult::OK);
        m_Server.SendStringToAllClients(message, 0, reliable);
        sent.push_back(message);
    }
    EXPECT_EQ(client->SendString("", true), TransportResult::OK);
    m_Server.SendStringToAllClients("", 0, true);
    // The client waits for nine texts, the empty one included, and the server for eight.
    ASSERT_TRUE(WaitUntil([&] { return clientGot.Size() == sent.size() + 1 && m_ServerGot.Size() == sent.size(); }));
    std::vector<std::string> expectedAtClient = sent;
    expectedAtClient.push_back("");
    EXPECT_EQ(clientGot.Texts(), expectedAtClient);
    std::vector<std::string> expectedAtServer;
    for (const std::string& message : sent)
        expectedAtServer.push_back(std::to_string(id) + ":" + message);
    // The empty message was the client's last: nothing after it can still be on its way.
    EXPECT_EQ(m_ServerGot.Texts(), expectedAtServer);
}

TEST_F(ClientServerTest, SendToAllSkipsOnlyTheExcludedClient)
{
    StartServer();
    Inbox got[3];
    std::unique_ptr<Client> clients[3];
    // Connect returns only once the server has counted the client, so connection order matches
    // array order and ClientID(1) belongs to got[1].
    for (int i = 0; i < 3; i++)
        clients[i] = Connect(&got[i]);
    // Excluding ID 0 leaves nobody out, since a connected client's ID is not 0.
    m_Server.SendStringToAllClients("all", 0, true);
    m_Server.SendStringToAllClients("not 2", ClientID(1), true);
    // The second client's count stays at 1 while the others reach 2, so the wait needs a separate
    // number for each.
    ASSERT_TRUE(WaitUntil([&] { return got[0].Size() == 2 && got[1].Size() == 1 && got[2].Size() == 2; }));
    EXPECT_EQ(got[0].Texts(), (std::vector<std::string>{"all", "not 2"}));
    EXPECT_EQ(got[1].Texts(), (std::vector<std::string>{"all"}));
    EXPECT_EQ(got[2].Texts(), (std::vector<std::string>{"all", "not 2"}));
}

TEST_F(ClientServerTest, DisconnectFromTheDataCallbackAndDestroyingAConnectedClientReturn)
{
    StartServer();
    Client client;
    std::atomic<int> calls = 0;
    // Disconnect is called while the callback is still running. If it waited for that same
    // callback to end, neither would finish and the wait below would fail.
    client.SetDataReceivedCallback([&](const Buffer) {
        calls++;
        client.Disconnect();
    });
    client.ConnectToServer(Address());
    // Only a client the server has counted gets the broadcast, so this wait comes before sending.
    ASSERT_TRUE(WaitUntil([&] { return m_Server.GetClientCount() == 1; }));
    m_Server.SendStringToAllClients("bye", 0, true);
    ASSERT_TRUE(WaitUntil([&] { return client.GetConnectionStatus() == ConnectionStatus::Disconnected; }));
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(WaitUntil([&] { return m_Server.GetClientCount() == 0; }));

    auto connected = Connect();
    // Destroyed without Disconnect: the destructor itself has to return and end the connection,
    // which the server then notices.
    connected.reset();
    EXPECT_TRUE(WaitUntil([&] { return m_Server.GetClientCount() == 0; }));
}

TEST_F(ClientServerTest, StoppingTheServerDisconnectsEveryClient)
{
    StartServer();
    auto first = Connect();
    auto second = Connect();
    // Capturing starts before Stop, so the lines of the server and of both clients fall into the
    // same text.
    testing::internal::CaptureStdout();
    m_Server.Stop();
    const bool ended = WaitUntil([&] {
        return first->GetConnectionStatus() == ConnectionStatus::Disconnected &&
               second->GetConnectionStatus() == ConnectionStatus::Disconnected && !m_Server.IsRunning() &&
               m_Server.GetListeningPort() == 0;
    });
    // The clients go before the capture ends, so a line printed as late as their destruction is
    // still included.
    first.reset();
    second.reset();
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ended) << output;
    size_t count = 0;
    // Counts how often the line occurs by searching again one character past the last find; two
    // clients must give two lines.
    for (size_t at = output.find("Disconnected from host. Server Shutdown\n"); at != std::string::npos;
         at = output.find("Disconnected from host. Server Shutdown\n", at + 1))
        count++;
    EXPECT_EQ(count, 2u) << output;
    EXPECT_NE(output.find("Closing connections...\n"), std::string::npos);
    EXPECT_EQ(m_Disconnected.Size(), 0u); // the server ended them itself
}

TEST_F(ClientServerTest, ConnectionFailuresAreReported)
{
    StartServer();
    struct Case {
        std::string Address;
        std::string Line;
        std::string ServerIP;
    };
    // A closed loopback port: the port of a server that has stopped.
    Server closed;
    closed.Start(0);
    ASSERT_TRUE(WaitUntil([&] { return closed.GetListeningPort() != 0; }));
    // The port is noted while the server still listens, because after Stop it reads 0.
    const std::string closedAddress = "127.0.0.1:" + std::to_string(closed.GetListeningPort());
    closed.Stop();
    ASSERT_TRUE(WaitUntil([&] { return closed.GetListeningPort() == 0; }));

    // The first two texts are refused before parsing, so the message and the server address are
    // empty. The third looks numeric, passes through unchanged and is named by the parser. The
    // last parses well and fails only at the connection.
    const Case cases[] = {
        {"host:a:b", "Invalid IP address - could not parse \n", ""},
        {":80", "Invalid IP address - could not parse \n", ""},
        {"999.1.1.1:5", "Invalid IP address - could not parse 999.1.1.1:5\n", "999.1.1.1:5"},
        {closedAddress, "Could not connect to remote host. Connection refused\n", closedAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Address);
        Client client;
        testing::internal::CaptureStdout();
        client.ConnectToServer(c.Address);
        const bool failed = WaitUntil([&] { return client.GetConnectionStatus() == ConnectionStatus::FailedToConnect; });
        // Disconnecting before the capture is read keeps late output inside it. The comparison is
        // exact, so one extra line would fail the case.
        client.Disconnect();
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(failed);
        EXPECT_EQ(output, c.Line);
        EXPECT_EQ(client.GetServerIP(), c.ServerIP);
    }

    // A port in use: this fixture's server holds it.
    Server second;
    testing::internal::CaptureStdout();
    second.Start(m_Server.GetListeningPort());
    // Start does not report the failure itself; it shows as the server no longer running.
    EXPECT_TRUE(WaitUntil([&] { return !second.IsRunning(); }));
    second.Stop();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Fatal error: Failed to listen on port " + std::to_string(m_Server.GetListeningPort()) + "\n");
}

// The active project's listen address is where the server listens: another loopback address answers, the
// usual one does not; without a project it is the usual one.
TEST(ServerListenAddressTest, TheProjectsAddressIsWhereTheServerListens)
{
    // With no active project the address is the default loopback, and port 0 stands for none
    // chosen yet.
    EXPECT_EQ(Server::ProjectListenAddress().ToString(), "127.0.0.1:0");
    Ref<Project> project = Ref<Project>::Create();
    project->Config.NetworkListenAddress = "127.0.0.2";
    Project::SetActiveProject(project);
    const IPAddress configured = Server::ProjectListenAddress();
    // The active project is global. It is cleared before the first check, and the address already
    // read stays in a local.
    Project::SetActiveProject(nullptr);
    EXPECT_EQ(configured.ToString(), "127.0.0.2:0");

    Server server;
    server.SetListenAddress(configured);
    testing::internal::CaptureStdout();
    server.Start(0);
    ASSERT_TRUE(WaitUntil([&] { return server.GetListeningPort() != 0; }));
    const std::string port = std::to_string(server.GetListeningPort());
    struct Case {
        std::string Address;
        ConnectionStatus Status;
    };
    for (const Case& c : {Case{"127.0.0.2:" + port, ConnectionStatus::Connected},
                          Case{"127.0.0.1:" + port, ConnectionStatus::FailedToConnect}}) {
        Client client;
        client.ConnectToServer(c.Address);
        EXPECT_TRUE(WaitUntil([&] { return client.GetConnectionStatus() == c.Status; })) << c.Address;
        client.Disconnect();
    }
    server.Stop();
    ASSERT_TRUE(WaitUntil([&] { return server.GetListeningPort() == 0; }));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Server listening on port " + port), std::string::npos);
}

// A raw socket speaking the frames by hand.
class RawPeer {
public:
    explicit RawPeer(uint16_t port)
    {
        m_Fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Port and address go into the structure in network byte order.
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    }
    ~RawPeer() { close(m_Fd); }
    // MSG_NOSIGNAL turns a write to a closed connection into a failed send; otherwise SIGPIPE
    // could end the test process.
    void Write(std::vector<uint8_t> bytes) { EXPECT_EQ(send(m_Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }
    // True when the other side closed the stream (after whatever it sent first).
    bool WaitForClose()
    {
        uint8_t scratch[256];
        while (true) {
            const ssize_t n = recv(m_Fd, scratch, sizeof(scratch), 0);
            // recv blocks until something arrives. 0 is an orderly close, and a negative result,
            // such as a reset, counts as closed as well.
            if (n <= 0)
                return true;
        }
    }

private:
    int m_Fd = -1;
};

TEST_F(ClientServerTest, OversizedMessagesAndFramesAreRefused)
{
    Testing::LogCapture log;
    StartServer();
    Inbox clientGot;
    auto client = Connect(&clientGot);

    // 600 * 1024 is 614400 bytes, above the limit of 524288.
    const std::string large(600 * 1024, 'x');
    EXPECT_EQ(client->SendString(large), TransportResult::LimitExceeded);
    m_Server.SendStringToAllClients(large, 0, true);
    // One line comes from the client's refused send and one from the server's. Both are refused
    // before sending, so the connection stays usable.
    EXPECT_EQ(log.Count("Net: message of 614400 bytes exceeds the limit of 524288 bytes; not sent"), 2u);

    RawPeer peer(m_Server.GetListeningPort());
    // A peer counts as a client once its connection is accepted, before it has sent a byte.
    ASSERT_TRUE(WaitUntil([&] { return m_Server.GetClientCount() == 2; }));
    // The first four bytes are the length, highest byte first: 0x80000000 is 2147483648. The fifth
    // is the frame kind. The header alone is enough for the refusal; no payload follows.
    peer.Write({0x80, 0, 0, 0, 0});
    EXPECT_TRUE(peer.WaitForClose());
    EXPECT_TRUE(log.WaitFor("sent a frame of 2147483648 bytes (limit 524288); closed"));
    EXPECT_TRUE(std::regex_search(log.Text(), std::regex(R"(Net: peer #\d+ 127\.0\.0\.1:\d+ sent a frame)")));
    EXPECT_TRUE(WaitUntil([&] { return m_Server.GetClientCount() == 1; }));

    // The server runs on for the others.
    m_Server.SendStringToAllClients("still here", 0, true);
    EXPECT_TRUE(WaitUntil([&] { return clientGot.Size() == 1; }));
    EXPECT_TRUE(m_Server.IsRunning());
    // Exactly one text also proves that the oversized broadcast did not reach this client.
    EXPECT_EQ(clientGot.Texts(), (std::vector<std::string>{"still here"}));
}

TEST_F(ClientServerTest, TheSixtyFifthClientIsRefused)
{
    Testing::LogCapture log;
    StartServer();
    // Held by pointer, so a growing vector moves pointers. Copied peers would share a descriptor
    // and close it more than once.
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (size_t i = 0; i < Server::MaxClients; i++)
        peers.push_back(std::make_unique<RawPeer>(m_Server.GetListeningPort()));
    // The places must be taken before the extra client tries, or it could still find a free one.
    ASSERT_TRUE(WaitUntil([&] { return m_Server.GetClientCount() == Server::MaxClients; }));
    Client refused;
    testing::internal::CaptureStdout();
    refused.ConnectToServer(Address());
    const bool failed = WaitUntil([&] { return refused.GetConnectionStatus() == ConnectionStatus::FailedToConnect; });
    refused.Disconnect();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(failed) << output;
    // Only the start of the line is checked, since the reason after it may differ with how the
    // refusal reaches the client.
    EXPECT_NE(output.find("Could not connect to remote host. "), std::string::npos) << output;
    EXPECT_TRUE(std::regex_search(log.Text(), std::regex(R"(Net: client limit of 64 reached; connection from 127\.0\.0\.1:\d+ refused)")))
        << log.Text();
    EXPECT_EQ(m_Server.GetClientCount(), Server::MaxClients);
}

} // namespace
} // namespace Tovin::Net
