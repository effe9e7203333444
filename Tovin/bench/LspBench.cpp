#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Lsp/LSPClient.h"
#include "Lsp/Rpc/Connection.h"
#include "Lsp/Rpc/Errors.h"
#include "Lsp/Rpc/MessageHandler.h"
#include "Lsp/Rpc/Stream.h"
#include "Settings/Settings.h"

namespace {

constexpr int RoundTrips = 10000;

// One end of a pipe pair: reads one descriptor, writes the other.
class PipeStream : public lsp::Stream {
public:
    PipeStream(int in, int out) : m_In(in), m_Out(out) {}
    size_t read(char* buffer, size_t size) override
    {
        const ssize_t count = ::read(m_In, buffer, size);
        return count > 0 ? size_t(count) : 0;
    }
    void write(const char* data, size_t size) override
    {
        while (size > 0) {
            const ssize_t count = ::write(m_Out, data, size);
            if (count <= 0)
                throw lsp::ConnectionError("pipe closed");
            data += count;
            size -= size_t(count);
        }
    }

private:
    int m_In, m_Out;
};

// Two pipes between a client end and a server end.
struct PipePair {
    int toServer[2];
    int toClient[2];
    PipePair()
    {
        if (pipe(toServer) != 0 || pipe(toClient) != 0)
            std::abort();
    }
    ~PipePair()
    {
        for (int fd : { toServer[0], toServer[1], toClient[0], toClient[1] })
            close(fd);
    }
    PipeStream client() const { return PipeStream(toClient[0], toServer[1]); }
    PipeStream server() const { return PipeStream(toServer[0], toClient[1]); }
    // The server's reads end.
    void closeToServer()
    {
        close(toServer[1]);
        toServer[1] = -1;
    }
};

// Buffered Content-Length frames, read the plain way.
class RawFrames {
public:
    explicit RawFrames(lsp::Stream& stream) : m_Stream(stream) {}
    bool next(std::string& body)
    {
        size_t end;
        while ((end = m_Buffer.find("\r\n\r\n", m_Start)) == std::string::npos) {
            if (!fill())
                return false;
        }
        const size_t length = std::strtoul(m_Buffer.c_str() + m_Start + std::strlen("Content-Length: "), nullptr, 10);
        m_Start = end + 4;
        while (m_Buffer.size() - m_Start < length) {
            if (!fill())
                return false;
        }
        body.assign(m_Buffer, m_Start, length);
        m_Start += length;
        return true;
    }

private:
    bool fill()
    {
        m_Buffer.erase(0, m_Start);
        m_Start = 0;
        const size_t old = m_Buffer.size();
        m_Buffer.resize(old + 65536);
        const size_t count = m_Stream.read(m_Buffer.data() + old, 65536);
        m_Buffer.resize(old + count);
        return count > 0;
    }

    lsp::Stream& m_Stream;
    std::string m_Buffer;
    size_t m_Start = 0;
};

std::string Framed(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }

nlohmann::json EchoParams(int i) { return { { "text", "hello" }, { "n", i } }; }

} // namespace

// The in-process peer of both: answers each request frame with a response that carries the request's
// params as its result, cut out of the text (the keys of a dumped object come in name order: "id",
// "jsonrpc", "method", "params").
void Echo(lsp::Stream& server)
{
    RawFrames frames(server);
    std::string body;
    while (frames.next(body)) {
        const size_t id = body.find("\"id\":") + 5;
        const size_t params = body.find("\"params\":") + 9;
        const std::string response = "{\"id\":" + body.substr(id, body.find(',', id) - id) + ",\"jsonrpc\":\"2.0\",\"result\":" +
                                     body.substr(params, body.size() - 1 - params) + "}";
        const std::string framed = Framed(response);
        server.write(framed.data(), framed.size());
    }
}

// The same small JSON texts, framed by hand, sent and their answers read back.
static void LspRequestRoundTrip_Baseline(benchmark::State& state)
{
    PipePair pipes;
    PipeStream server = pipes.server();
    std::thread echo([&] { Echo(server); });
    std::vector<std::string> requests;
    for (int i = 0; i < RoundTrips; ++i)
        requests.push_back(Framed(nlohmann::json { { "jsonrpc", "2.0" }, { "id", i + 1 }, { "method", "bench/echo" }, { "params", EchoParams(i) } }.dump()));
    PipeStream client = pipes.client();
    RawFrames frames(client);
    std::string body;
    for (auto _ : state) {
        for (const std::string& request : requests) {
            client.write(request.data(), request.size());
            frames.next(body);
            benchmark::DoNotOptimize(body.data());
        }
    }
    pipes.closeToServer();
    echo.join();
}
BENCHMARK(LspRequestRoundTrip_Baseline)->Name("LspRequestRoundTrip/Baseline")->Unit(benchmark::kMillisecond);

// Requests through the message handler: ids, the pending map, the future, the JSON both ways.
static void LspRequestRoundTrip_Subject(benchmark::State& state)
{
    PipePair pipes;
    PipeStream server = pipes.server();
    std::thread echo([&] { Echo(server); });
    PipeStream client = pipes.client();
    lsp::Connection connection(client);
    lsp::MessageHandler handler(connection);
    int i = 0;
    for (auto _ : state) {
        for (int n = 0; n < RoundTrips; ++n, ++i) {
            auto [id, future] = handler.sendRequest("bench/echo", EchoParams(i % RoundTrips));
            handler.processIncomingMessages();
            benchmark::DoNotOptimize(future.get());
        }
    }
    pipes.closeToServer();
    echo.join();
    state.SetLabel("limit=1.5");
}
BENCHMARK(LspRequestRoundTrip_Subject)->Name("LspRequestRoundTrip/Subject")->Unit(benchmark::kMillisecond);

namespace {

class DiscardStream : public lsp::Stream {
public:
    size_t read(char*, size_t) override { return 0; }
    void write(const char*, size_t size) override { benchmark::DoNotOptimize(size); }
};

// 1 MiB of source-like lines, in two versions that differ in the middle.
std::string Document(char mark)
{
    std::string text;
    for (int line = 0; text.size() < 1048576; ++line)
        text += "    int value" + std::to_string(line) + " = \"compute\"(" + std::to_string(line * 7) + ");\t\n";
    text.resize(1048576);
    text[text.size() / 2] = mark;
    return text;
}

} // namespace

// The JSON text of the document alone.
static void LspDidChange1MiB_Baseline(benchmark::State& state)
{
    const std::string text = Document('a');
    for (auto _ : state) {
        nlohmann::json value = text;
        std::string dumped = value.dump();
        benchmark::DoNotOptimize(dumped.data());
    }
}
BENCHMARK(LspDidChange1MiB_Baseline)->Name("LspDidChange1MiB/Baseline")->Unit(benchmark::kMillisecond);

// A didChange of a ready client: the notification's JSON, its frame, and the text kept for the next change.
static void LspDidChange1MiB_Subject(benchmark::State& state)
{
    const std::string texts[2] = { Document('a'), Document('b') };
    DiscardStream stream;
    Kav::Settings settings;
    Kav::LSPClient client(settings, "", nullptr, nullptr);
    client.connection = std::make_unique<lsp::Connection>(stream);
    client.messageHandler = std::make_unique<lsp::MessageHandler>(*client.connection);
    client.serverReady = true;
    const std::string path = "/bench/a.cpp";
    const std::string key = "file://" + path;
    client.openDocuments.insert(key);
    client.documentVersions[key] = 1;
    client.documentTexts[key] = texts[1];
    size_t next = 0;
    for (auto _ : state) {
        client.lastChangeTimes.clear(); // every change counts as the first in its interval
        client.didChange(path, texts[next]);
        next ^= 1;
    }
    client.serverReady = false;
    state.SetLabel("limit=1.3");
}
BENCHMARK(LspDidChange1MiB_Subject)->Name("LspDidChange1MiB/Subject")->Unit(benchmark::kMillisecond);
