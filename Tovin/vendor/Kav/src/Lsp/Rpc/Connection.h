#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lsp {

class Stream;

// JSON-RPC messages framed by a "Content-Length" header, both ways over one stream. Any thread may write
// (one write mutex keeps frames whole); one thread reads.
class Connection {
public:
    static constexpr size_t MaxHeaderBytes = 8 * 1024;
    static constexpr size_t MaxContentBytes = 64 * 1024 * 1024;

    explicit Connection(Stream& stream);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The body of the next frame. lsp::ConnectionError at the end of the stream, for a header without a
    // usable Content-Length and for a header or body over the limits ("LSP: frame of {n} bytes refused").
    std::string readMessage();
    // Invalid UTF-8 in a string goes out as U+FFFD instead of failing the message.
    void writeMessage(const nlohmann::json& message);
    void writeBody(const std::string& body);

private:
    // Reads more bytes into the buffer; false at the end of the stream.
    bool fill();

    Stream& m_Stream;
    std::string m_Buffer;
    size_t m_Start = 0;        // first unread byte of m_Buffer
    std::vector<char> m_Chunk; // what one read of the stream fills
    std::mutex m_WriteMutex;
};

} // namespace lsp
