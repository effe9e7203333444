// The language-server client's reader of what a server writes to its pipe: Content-Length frames, their
// JSON, and the dispatch to the pending requests and the client's handlers. The input's first byte picks
// the size of the pieces the bytes arrive in.
#include <algorithm>

#include "Lsp/LSPClient.h"
#include "Lsp/Rpc/Connection.h"
#include "Lsp/Rpc/Errors.h"
#include "Lsp/Rpc/MessageHandler.h"
#include "Lsp/Rpc/Stream.h"
#include "Settings/Settings.h"
#include "Support/FuzzTarget.h"

namespace Tovin::Fuzzing {

namespace {
    // Run puts a message handler on a connection that reads the input from memory, and its four
    // handlers pass what arrives to a language-server client. Handlers are registered and three
    // requests sent before the first message is processed, so that answers in the input find a
    // request waiting. Whatever the connection writes is dropped by the stream. The stream,
    // connection and handler are declared in that order because each is built on the one before
    // and must not outlive it.
    class InputStream : public lsp::Stream {
    public:
        InputStream(std::string_view input, size_t piece) : m_Input(input), m_Piece(piece) {}
        size_t read(char* buffer, size_t size) override
        {
            // Gives at most one piece per call and 0 once the input is used up. With a piece of 65
            // and 100 bytes left, reads of 4096 return 65, then 35, then 0. The count never
            // exceeds what is left, so m_At cannot pass the end.
            const size_t count = std::min({ size, m_Piece, m_Input.size() - m_At });
            std::copy_n(m_Input.data() + m_At, count, buffer);
            m_At += count;
            return count;
        }
        void write(const char*, size_t) override {}

    private:
        // Only a view: the input bytes must outlive the stream.
        std::string_view m_Input;
        size_t m_At = 0;
        size_t m_Piece;
    };

    // The length counts bytes of the body alone, without the header or the blank line: "{broken"
    // is announced as 7.
    std::string Frame(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }
}

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    if (input.empty())
        return;
    // The + 1 keeps the piece from being 0, which would make the stream look ended at once. A
    // first byte of 0 delivers one byte at a time, 2 gives 129 and 255 gives 16321.
    const size_t piece = size_t(input[0]) * 64 + 1;
    InputStream stream(AsText(input.subspan(1)), piece);
    lsp::Connection connection(stream);
    lsp::MessageHandler handler(connection);
    Kav::Settings settings;
    Kav::LSPClient client(settings, "", nullptr, nullptr);
    handler.add<lsp::requests::Workspace_Configuration>(
        [&](const lsp::ConfigurationParams& params) { return client.handleWorkspaceConfiguration(params); });
    handler.add<lsp::notifications::Window_LogMessage>([&](const lsp::LogMessageParams& params) { client.handleLogMessage(params); });
    handler.add<lsp::notifications::TextDocument_PublishDiagnostics>(
        [&](const lsp::PublishDiagnosticsParams& params) { client.handlePublishDiagnostics(params); });
    handler.add<lsp::notifications::Window_ShowMessage>([&](const lsp::ShowMessageParams& params) { client.handleShowMessage(params); });
    // Three requests wait for their answers, ids 1 to 3.
    auto first = handler.sendRequest("initialize", nlohmann::json::object());
    auto second = handler.sendRequest("shutdown", std::nullopt);
    auto third = handler.sendRequest("textDocument/hover", nlohmann::json::object());
    while (true) {
        try {
            handler.processIncomingMessages();
        } catch (const lsp::ConnectionError&) {
            // The loop has no other way out, so the end of the input must arrive as a
            // ConnectionError. This clause stands first because the first matching one wins, and
            // the general one would carry on.
            break;
        } catch (const std::exception&) {
            // a message that cannot be handled is skipped
        }
    }
}

void WriteSeeds(SeedWriter& seeds)
{
    // Ids 1 and 2 answer the first two waiting requests, one with a result and one with an error,
    // while the third answer carries its id as the string "3". The last three frames are well
    // framed but hold broken JSON, an array and a fractional id.
    const std::string session =
        Frame(R"({"jsonrpc":"2.0","id":1,"result":{"capabilities":{}}})") +
        Frame(R"({"jsonrpc":"2.0","id":2,"error":{"code":-32000,"message":"busy"}})") +
        Frame(R"({"jsonrpc":"2.0","id":"3","result":null})") +
        Frame(R"({"jsonrpc":"2.0","id":7,"method":"workspace/configuration","params":{"items":[{"section":"a"}]}})") +
        Frame(R"({"jsonrpc":"2.0","id":null,"method":"x/y"})") +
        Frame(R"({"jsonrpc":"2.0","method":"window/logMessage","params":{"type":1,"message":"log"}})") +
        Frame(R"({"jsonrpc":"2.0","method":"window/showMessage","params":{"type":9,"message":"shown"}})") +
        Frame(R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///w/a%20b.cpp",)"
              R"("diagnostics":[{"range":{"start":{"line":1,"character":2},"end":{"line":1,"character":3}},"severity":1,)"
              R"("message":"expected ';'"},{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":1}},)"
              R"("severity":2,"message":"unused"}]}})") +
        Frame("{broken") + Frame("[1,2]") + Frame(R"({"id":1.5,"result":2})");
    // The same session is cut in two ways: into single bytes here, and into pieces of 129 by the
    // selector 2 below.
    seeds.Add("session.bin", std::string(1, '\0') + session);
    seeds.Add("pieces.bin", std::string(1, '\x02') + session);
    // The selector has a literal of its own because a hex escape takes in all hex digits that
    // follow, and the C of Content is one.
    seeds.Add("headers.bin", std::string("\x01") + "Content-Type: a\r\ncontent-length: 2\r\n\r\n{}Content-Length: 9x\r\n\r\n");
    seeds.Add("oversized.bin", std::string("\x01") + "Content-Length: 67108865\r\n\r\n");
    // The selector 5 makes pieces of 321 bytes, so this one header line is spread over many reads.
    seeds.Add("long-header.bin", std::string("\x05") + "X: " + std::string(9000, 'h') + "\r\n\r\n");
}

} // namespace Tovin::Fuzzing
