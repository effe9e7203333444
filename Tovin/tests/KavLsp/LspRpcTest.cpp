/*
 * Checks the JSON-RPC layer below the client on bytes in memory: framing in lsp::Connection,
 * dispatch and pending requests in lsp::MessageHandler, and file URIs. A MemoryStream takes the
 * place of the server's pipes: the Connection reads its input and appends its output to `written`,
 * which Written() turns back into messages. The tests start no process and no thread, and call
 * processMessage themselves, so its effects can be checked right after it returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <string>

#include "Lsp/Rpc/Connection.h"
#include "Lsp/Rpc/Errors.h"
#include "Lsp/Rpc/MessageHandler.h"
#include "Lsp/Rpc/Messages.h"
#include "Lsp/Rpc/Stream.h"
#include "Lsp/Rpc/Uri.h"

namespace {

using nlohmann::json;

// Reads the given bytes in pieces of at most `piece`; keeps what is written.
class MemoryStream : public lsp::Stream {
public:
    // The default piece of 7 bytes is shorter than a header line, so the reader has to join
    // several reads for one frame.
    explicit MemoryStream(std::string input, size_t piece = 7) : m_Input(std::move(input)), m_Piece(piece) {}
    size_t read(char* buffer, size_t size) override
    {
        // Once the input is used up the count is 0, which the Connection takes as the end of the
        // stream.
        const size_t count = std::min({ size, m_Piece, m_Input.size() - m_At });
        std::copy_n(m_Input.data() + m_At, count, buffer);
        m_At += count;
        return count;
    }
    void write(const char* data, size_t size) override { written.append(data, size); }

    std::string written;

private:
    std::string m_Input;
    size_t m_At = 0;
    size_t m_Piece;
};

// The length counts bytes, not characters: {"a":1} gives "Content-Length: 7", and a two-byte
// letter counts twice.
std::string Frame(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }

// The messages a stream got, unframed.
std::vector<json> Written(const MemoryStream& stream)
{
    // The replay reads a copy, so the stream under test keeps its output and can be examined
    // again.
    MemoryStream replay(stream.written, 1 << 20);
    lsp::Connection connection(replay);
    std::vector<json> messages;
    try {
        // The end of the copied bytes makes readMessage throw a ConnectionError, the loop's normal
        // way out. A body that is not JSON throws another type, which is not caught here and fails
        // the test.
        while (true)
            messages.push_back(json::parse(connection.readMessage()));
    } catch (const lsp::ConnectionError&) {
    }
    return messages;
}

TEST(LspRpcTest, FramesAreReadWholeAndBadHeadersEndTheConnection)
{
    // The second frame has another header first, odd capitals and spaces around its length, and is
    // still read. The frames follow each other without a gap, so one byte too many or too few
    // taken from a frame would spoil the next.
    MemoryStream stream(Frame(R"({"a":1})") + "Content-Type: x\r\ncontent-LENGTH:  7 \r\n\r\n{\"b\":2}" + Frame("[]"));
    lsp::Connection connection(stream);
    EXPECT_EQ(connection.readMessage(), R"({"a":1})");
    EXPECT_EQ(connection.readMessage(), R"({"b":2})");
    EXPECT_EQ(connection.readMessage(), "[]");
    EXPECT_THROW(connection.readMessage(), lsp::ConnectionError); // the end of the stream

    struct Case {
        const char* name;
        std::string input;
        std::string error;
    };
    // The sizes sit near the limits or far beyond. "X-Padding: " is 11 bytes, the padding 9000 and
    // the two line ends 4, together 9015. 64 MiB is 67108864, so 67108865 is the first length
    // refused. The absurd length does not fit in 64 bits, yet the error repeats its digits as they
    // were sent.
    const Case cases[] = {
        { "header over 8 KiB", "X-Padding: " + std::string(9000, 'p') + "\r\n\r\n{}", "LSP: frame of 9015 bytes refused" },
        { "length over 64 MiB", "Content-Length: 67108865\r\n\r\n{}", "LSP: frame of 67108865 bytes refused" },
        { "absurd length", "Content-Length: 99999999999999999999999\r\n\r\n", "LSP: frame of 99999999999999999999999 bytes refused" },
        { "no length", "Content-Type: json\r\n\r\n{}", "LSP: frame header without a Content-Length" },
        { "length not a number", "Content-Length: 2x\r\n\r\n{}", "LSP: frame header with a Content-Length that is not a number: '2x'" },
        { "ends inside the body", "Content-Length: 10\r\n\r\n{}", "the server closed its output inside a frame of 10 bytes" },
        { "ends inside the header", "Content-Len", "the server closed its output inside a frame header" },
    };
    for (const Case& test : cases) {
        MemoryStream bad(test.input, 4096);
        lsp::Connection reader(bad);
        try {
            reader.readMessage();
            ADD_FAILURE() << test.name << ": no error";
        } catch (const lsp::ConnectionError& error) {
            EXPECT_EQ(std::string(error.what()), test.error) << test.name;
        }
    }
}

TEST(LspRpcTest, WritesCountBytesAndReplaceInvalidUtf8)
{
    MemoryStream stream("");
    lsp::Connection connection(stream);
    connection.writeMessage(json { { "text", "\xC3\xBC" } });
    connection.writeMessage(json { { "text", std::string("a\xFF") } });
    // The byte FF is not valid UTF-8 and becomes U+FFFD, three bytes long. The length is taken
    // after that: 11 bytes of JSON around the text, 1 for "a" and 3 for the replacement make 15.
    EXPECT_EQ(stream.written, Frame("{\"text\":\"\xC3\xBC\"}") + Frame("{\"text\":\"a\xEF\xBF\xBD\"}"));
}

TEST(LspRpcTest, DispatchAnswersRequestsAndSkipsBadMessages)
{
    MemoryStream stream("");
    lsp::Connection connection(stream);
    lsp::MessageHandler handler(connection);
    std::vector<std::string> logged;
    // The returned value becomes the "result" of the answer, here 2 for the two items of request
    // 1.
    handler.add<lsp::requests::Workspace_Configuration>([](const lsp::ConfigurationParams& params) {
        return json(params.items.size());
    });
    handler.add<lsp::notifications::Window_LogMessage>(
        [&](const lsp::LogMessageParams& params) { logged.push_back(std::to_string(params.type) + params.message); });

    // Three of these five messages carry an id and are answered, in order. The notifications are
    // not, even the one whose method has no handler.
    handler.processMessage(R"({"jsonrpc":"2.0","id":1,"method":"workspace/configuration","params":{"items":[{},{"section":"a"}]}})");
    handler.processMessage(R"({"jsonrpc":"2.0","id":"s","method":"x/y","params":{}})");
    // A number where an array belongs is answered with InvalidParams; processMessage itself does
    // not throw for it.
    handler.processMessage(R"({"jsonrpc":"2.0","id":2,"method":"workspace/configuration","params":{"items":3}})");
    handler.processMessage(R"({"jsonrpc":"2.0","method":"window/logMessage","params":{"type":1,"message":"m"}})");
    handler.processMessage(R"({"jsonrpc":"2.0","method":"other/notification"})");

    // A message that cannot be handled throws something other than a connection error: it is skipped.
    const char* bad[] = {
        "{", "[1]", R"({"method":3})", R"({"id":{},"method":"workspace/configuration"})", R"({"result":1})",
        R"({"id":77,"result":1})", R"({"id":1})",
        R"({"method":"window/logMessage","params":{"type":1.5,"message":"m"}})",
        R"({"method":"window/logMessage","params":{"type":4294967297,"message":"m"}})",
        R"({"method":"window/logMessage","params":{"type":1}})",
    };
    // ConnectionError is caught first, to tell an error that would end the connection from one
    // that skips a message.
    for (const char* message : bad) {
        try {
            handler.processMessage(message);
            ADD_FAILURE() << message << ": handled";
        } catch (const lsp::ConnectionError&) {
            ADD_FAILURE() << message << ": ended the connection";
        } catch (const std::exception&) {
        }
    }

    // A single entry shows that the bad log messages never reached the handler. The type
    // 4294967297 is 2^32 + 1 and would have passed for 1 if it were cut to 32 bits.
    EXPECT_EQ(logged, std::vector<std::string> { "1m" });
    const std::vector<json> answers = Written(stream);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], json::parse(R"({"jsonrpc":"2.0","id":1,"result":2})"));
    EXPECT_EQ(answers[1], json::parse(R"({"jsonrpc":"2.0","id":"s","error":{"code":-32601,"message":"Method not found: x/y"}})"));
    EXPECT_EQ(answers[2]["error"]["code"], lsp::ErrorCodes::InvalidParams);
}

TEST(LspRpcTest, AnswersSettleTheirRequests)
{
    MemoryStream stream("");
    lsp::Connection connection(stream);
    // Held by pointer so that the test can destroy the handler below while a request is still
    // waiting.
    auto handler = std::make_unique<lsp::MessageHandler>(connection);
    auto [first, answered] = handler->sendRequest("initialize", json::object());
    auto [second, refused] = handler->sendRequest("shutdown", std::nullopt);
    auto [third, abandoned] = handler->sendRequest("textDocument/hover", json::object());
    handler->sendNotification("exit", std::nullopt);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    const std::vector<json> sent = Written(stream);
    ASSERT_EQ(sent.size(), 4u);
    // Parameters of std::nullopt leave the "params" key out altogether; they are not sent as null.
    EXPECT_EQ(sent[1], json::parse(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})"));
    EXPECT_EQ(sent[3], json::parse(R"({"jsonrpc":"2.0","method":"exit"})"));

    // The id "1" is a string and the ids sent are numbers, so it matches no request. The first
    // request stays pending and is settled by the next message.
    EXPECT_THROW(handler->processMessage(R"({"jsonrpc":"2.0","id":"1","result":{}})"), std::runtime_error); // not our id
    handler->processMessage(R"({"jsonrpc":"2.0","id":1,"result":{"capabilities":{}}})");
    handler->processMessage(R"({"jsonrpc":"2.0","id":2,"error":{"code":-32000,"message":"busy"}})");
    EXPECT_EQ(answered.get(), json::parse(R"({"capabilities":{}})"));
    try {
        refused.get();
        ADD_FAILURE() << "no error";
    } catch (const lsp::ResponseError& error) {
        EXPECT_EQ(std::string(error.what()), "busy");
        EXPECT_EQ(error.code(), -32000);
    }
    // Destroying the handler drops the promise of the unanswered hover request, so get() throws
    // broken_promise where it would otherwise block for good.
    handler.reset();
    try {
        abandoned.get();
        ADD_FAILURE() << "no error";
    } catch (const std::future_error& error) {
        EXPECT_EQ(error.code(), std::future_errc::broken_promise);
    }
}

TEST(LspRpcTest, FileUris)
{
    // The path is escaped byte by byte, so the letter C3 BC becomes "%C3%BC". Letters, digits,
    // "-", "_", ".", "~" and "/" stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        { "/w/a b/\xC3\xBC.cpp", "file:///w/a%20b/%C3%BC.cpp" },
        { "/x/A-z_0.9~/%#?:\\", "file:///x/A-z_0.9~/%25%23%3F%3A%5C" },
    };
    for (const auto& [path, uri] : cases) {
        EXPECT_EQ(lsp::FileUriFromPath(path), uri);
        EXPECT_EQ(lsp::PathFromUri(uri), path);
    }
    // "%2/" and "%zz" lack two hex digits and are kept, while "%41" in the same path is still
    // decoded to "A".
    EXPECT_EQ(lsp::PathFromUri("file:///a%2/b%zz%41"), "/a%2/b%zzA"); // broken escapes stay
    // The host, the query and the fragment are dropped.
    EXPECT_EQ(lsp::PathFromUri("file://host/share/x?q#f"), "/share/x");
}

} // namespace
