/*
 * Times two network paths against hand-written equivalents: 1 KiB round trips over loopback, and
 * parsing a list of organizations from JSON. The round-trip baseline uses blocking sockets with an
 * echo thread, while the subject lets the callbacks of a Net::Client and a Net::Server bounce the
 * message and wakes the benchmark thread after the last reply. The parsing pair reads the same
 * generated body into the same record type.
 */
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <simdjson.h>

#include "Tovin/Net/Client.h"
#include "Tovin/Net/Hub/HubApi.h"
#include "Tovin/Net/Server.h"

namespace {

// Counted per benchmark iteration, so the 3 fixed iterations make 30000 round trips.
constexpr int RoundTrips = 10000;
constexpr size_t MessageBytes = 1024;

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        // A stream socket may accept only part of the data, so the loop goes on from where it
        // stopped. MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a
        // SIGPIPE that would end the process.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool ReadAll(int fd, uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = recv(fd, data, size, 0);
        // Zero means the peer closed the connection, which is how the echo thread learns to stop.
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// A framed message as the transport writes it: length, kind, payload.
std::vector<uint8_t> Frame()
{
    // Fills all 1029 bytes, then overwrites the first five as the header. The length is
    // big-endian: 1024 is 0x0400, so its bytes are 0, 0, 4, 0, and the fifth byte is the kind. The
    // two upper bytes are fixed at zero, so this holds only for payloads below 65536 bytes.
    std::vector<uint8_t> frame(5 + MessageBytes, 0x5a);
    frame[0] = 0;
    frame[1] = 0;
    frame[2] = uint8_t(MessageBytes >> 8);
    frame[3] = uint8_t(MessageBytes);
    frame[4] = 0;
    return frame;
}

// The same ping-pongs over a blocking loopback socket pair: each side writes a frame and reads one.
void NetRoundTrip_Baseline(benchmark::State& state)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero from the initialization, so the system picks a free one. getsockname
    // then reads it back into the address that the client connects to.
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    listen(listener, 1);
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    // Can run before accept on the same thread, because the kernel completes the connection into
    // the listen backlog.
    connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    const int server = accept(listener, nullptr, nullptr);
    int one = 1;
    // Turns off Nagle's algorithm on both ends, so a frame is not held back to be merged with
    // later data.
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    std::thread echo([server] {
        std::vector<uint8_t> frame(5 + MessageBytes);
        while (ReadAll(server, frame.data(), frame.size()) && WriteAll(server, frame.data(), frame.size())) {
        }
    });
    std::vector<uint8_t> frame = Frame();
    std::vector<uint8_t> reply(frame.size());
    for (auto _ : state)
        for (int i = 0; i < RoundTrips; i++)
            if (!WriteAll(client, frame.data(), frame.size()) || !ReadAll(client, reply.data(), reply.size()))
                state.SkipWithError("the echo broke");
    // Makes the echo thread's blocking read return, so the join can finish. The descriptors are
    // closed only after that, while no other thread uses them.
    shutdown(client, SHUT_RDWR);
    echo.join();
    close(client);
    close(server);
    close(listener);
}
BENCHMARK(NetRoundTrip_Baseline)->Name("NetRoundTrip/Baseline")->Unit(benchmark::kMillisecond)->Iterations(3);

// Reliable 1 KiB ping-pongs between a Net::Client and a Net::Server on loopback: the server echoes from its
// data callback and the client sends the next ping from its own, so each round trip crosses the two network
// threads as the baseline crosses its two.
void NetRoundTrip_Subject(benchmark::State& state)
{
    Tovin::Net::Server server;
    // Set before the server starts, so no message can arrive without a handler. With a single
    // client connected, sending to all clients is the echo.
    server.SetDataReceivedCallback([&server](const Tovin::Net::ClientInfo& client, const Tovin::Buffer data) {
        server.SendBufferToAllClients(data, 0, true);
    });
    // No fixed port is asked for, so the loop below polls until the server reports the one it got.
    server.Start(0);
    while (server.GetListeningPort() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Tovin::Net::Client client;
    const std::vector<uint8_t> ping(MessageBytes, 0x5a);
    std::mutex mutex;
    std::condition_variable done;
    // Atomic because the client's callback counts it down while the benchmark thread sets and
    // reads it.
    std::atomic<int> left = 0;
    client.SetDataReceivedCallback([&](const Tovin::Buffer) {
        // The benchmark thread sends the first ping and this callback the other 9999. Reply 10000
        // brings the count to zero, sends nothing and wakes the waiter.
        if (--left > 0) {
            client.SendBuffer(Tovin::Buffer(ping.data(), ping.size()), true);
            return;
        }
        // The waiter holds this mutex from before the first ping until it sleeps, so the
        // notification cannot slip in between its check and its sleep.
        std::lock_guard lock(mutex);
        done.notify_all();
    });
    client.ConnectToServer(fmt::format("127.0.0.1:{}", server.GetListeningPort()));
    // Waits for both ends, as the client may report a connection before the server counts it, and
    // an echo to all clients would then reach nobody.
    while (client.GetConnectionStatus() != Tovin::Net::ConnectionStatus::Connected || server.GetClientCount() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto _ : state) {
        std::unique_lock lock(mutex);
        left = RoundTrips;
        client.SendBuffer(Tovin::Buffer(ping.data(), ping.size()), true);
        done.wait(lock, [&] { return left.load() <= 0; });
    }
    // Called while the mutex, the condition variable and the counter still exist. They were
    // declared after the client and so are destroyed before it, though its callback refers to
    // them.
    client.Disconnect();
    server.Stop();
    state.SetLabel("limit=1.5");
}
BENCHMARK(NetRoundTrip_Subject)->Name("NetRoundTrip/Subject")->Unit(benchmark::kMillisecond)->Iterations(3);

std::string Organizations()
{
    std::string body = R"({"data":[)";
    // The comma goes before each entry but the first. Entry 0 gets the id org-0 and a member count
    // of 1.
    for (int i = 0; i < 1000; i++)
        body += fmt::format(R"({}{{"id":"org-{}","stringId":"acme-{}","slug":"acme-{}","name":"Acme {}","avatarUrl":"https://x/{}.png","description":"Team {}","memberCount":{}}})",
                            i ? "," : "", i, i, i, i, i, i, i + 1);
    return body + "]}";
}

// The same walk by hand: every organization's seven members by name into the same record.
void HubParseOrganizations_Baseline(benchmark::State& state)
{
    const std::string body = Organizations();
    // Kept across iterations so its buffers are reused. The strings it returns are views into
    // parser memory, hence the copies into the record before the next parse.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        std::string raw = body;
        std::vector<Tovin::HubOrganization> organizations;
        simdjson::dom::element root = parser.parse(raw);
        for (simdjson::dom::object entry : root["data"].get_array()) {
            Tovin::HubOrganization organization;
            organization.id = std::string(std::string_view(entry["id"]));
            organization.stringId = std::string(std::string_view(entry["stringId"]));
            organization.slug = std::string(std::string_view(entry["slug"]));
            organization.name = std::string(std::string_view(entry["name"]));
            organization.avatarUrl = std::string(std::string_view(entry["avatarUrl"]));
            organization.description = std::string(std::string_view(entry["description"]));
            // The parser yields 64-bit integers, and the counts here reach at most 1000, so
            // narrowing loses nothing.
            organization.memberCount = int32_t(int64_t(entry["memberCount"]));
            organizations.push_back(std::move(organization));
        }
        benchmark::DoNotOptimize(organizations.data());
        benchmark::DoNotOptimize(raw.data());
    }
}
BENCHMARK(HubParseOrganizations_Baseline)->Name("HubParseOrganizations/Baseline")->Unit(benchmark::kMicrosecond);

void HubParseOrganizations_Subject(benchmark::State& state)
{
    const std::string body = Organizations();
    for (auto _ : state) {
        // Passes the HTTP status for success together with the body.
        Tovin::HubOrganizations result = Tovin::Hub::ReadOrganizations(200, body);
        benchmark::DoNotOptimize(result.organizations.data());
    }
    state.SetLabel("limit=1.3");
}
BENCHMARK(HubParseOrganizations_Subject)->Name("HubParseOrganizations/Subject")->Unit(benchmark::kMicrosecond);

} // namespace
