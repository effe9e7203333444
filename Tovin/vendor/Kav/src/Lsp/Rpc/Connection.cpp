/*
 * Cuts a byte stream into messages framed by a Content-Length header and writes messages in the
 * same framing. readMessage pulls chunks through fill into one buffer, finds the blank line that
 * ends the header, has ContentLength parse the size and reads on until the body is complete; bytes
 * past it stay buffered for the next call. The buffer and its start offset have no lock, so
 * reading belongs to one thread, while writers share a mutex.
 */
#include "Lsp/Rpc/Connection.h"

#include <algorithm>
#include <string_view>

#include "Lsp/Rpc/Errors.h"
#include "Lsp/Rpc/Stream.h"

namespace lsp {

namespace {
    constexpr std::string_view HeaderEnd = "\r\n\r\n";
    constexpr size_t ReadChunk = 64 * 1024;

    [[noreturn]] void Refuse(const std::string& size)
    {
        throw ConnectionError("LSP: frame of " + size + " bytes refused");
    }

    std::string_view Trim(std::string_view text)
    {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        return text;
    }

    // Matches the name in any letter case by folding A to Z only, so the locale plays no part.
    bool IsContentLength(std::string_view name)
    {
        constexpr std::string_view expected = "content-length";
        if (name.size() != expected.size())
            return false;
        for (size_t i = 0; i < name.size(); ++i) {
            char c = name[i];
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            if (c != expected[i])
                return false;
        }
        return true;
    }

    // The body size the header names; refuses a size over the limit before it is read.
    size_t ContentLength(std::string_view header)
    {
        bool found = false;
        size_t length = 0;
        while (!header.empty()) {
            // The header comes without its closing blank line, so its last line has no line break:
            // find gives npos and substr takes the rest.
            size_t lineEnd = header.find("\r\n");
            std::string_view line = header.substr(0, lineEnd);
            header = lineEnd == std::string_view::npos ? std::string_view() : header.substr(lineEnd + 2);
            size_t colon = line.find(':');
            if (colon == std::string_view::npos || !IsContentLength(Trim(line.substr(0, colon))))
                continue;
            std::string_view value = Trim(line.substr(colon + 1));
            if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos)
                throw ConnectionError("LSP: frame header with a Content-Length that is not a number: '" +
                                      std::string(value.substr(0, 64)) + "'");
            // Starting again from zero makes the last of several Content-Length lines count.
            length = 0;
            for (char digit : value) {
                // Checking the limit after each digit keeps the product from overflowing however
                // long the number is: "70000000" is refused at its eighth digit, being over
                // 67108864.
                length = length * 10 + size_t(digit - '0');
                if (length > Connection::MaxContentBytes)
                    Refuse(std::string(value.substr(0, 32)));
            }
            found = true;
        }
        if (!found)
            throw ConnectionError("LSP: frame header without a Content-Length");
        return length;
    }
}

Connection::Connection(Stream& stream) : m_Stream(stream) {}

bool Connection::fill()
{
    if (m_Chunk.empty())
        m_Chunk.resize(ReadChunk);
    const size_t count = m_Stream.read(m_Chunk.data(), m_Chunk.size());
    m_Buffer.append(m_Chunk.data(), count);
    return count > 0;
}

std::string Connection::readMessage()
{
    // Read bytes no longer needed are dropped before the buffer grows.
    if (m_Start == m_Buffer.size()) {
        m_Buffer.clear();
        m_Start = 0;
    } else if (m_Start > ReadChunk) {
        // Erasing moves the unread rest to the front, so it waits until more than 64 KiB have been
        // consumed instead of happening for each small frame.
        m_Buffer.erase(0, m_Start);
        m_Start = 0;
    }

    size_t headerEnd;
    size_t searched = m_Start;
    while ((headerEnd = m_Buffer.find(HeaderEnd, searched)) == std::string::npos) {
        if (m_Buffer.size() - m_Start > MaxHeaderBytes)
            Refuse(std::to_string(m_Buffer.size() - m_Start));
        // The four-byte terminator may be split between two reads, so the next search starts three
        // bytes before the present end: with 100 bytes buffered it resumes at 97.
        searched = std::max(m_Start, m_Buffer.size() >= HeaderEnd.size() ? m_Buffer.size() - HeaderEnd.size() + 1 : 0);
        if (!fill())
            throw ConnectionError(m_Start == m_Buffer.size() ? "the server closed its output"
                                                             : "the server closed its output inside a frame header");
    }
    const size_t headerBytes = headerEnd + HeaderEnd.size() - m_Start;
    // One read can bring in far more than the header limit, terminator included, so the check
    // inside the loop may never have run for this header.
    if (headerBytes > MaxHeaderBytes)
        Refuse(std::to_string(headerBytes));
    const size_t length = ContentLength(std::string_view(m_Buffer).substr(m_Start, headerEnd - m_Start));
    // For "Content-Length: 12" at offset 0, headerEnd is 18 and the body starts at 22.
    m_Start = headerEnd + HeaderEnd.size();

    while (m_Buffer.size() - m_Start < length) {
        if (!fill())
            throw ConnectionError("the server closed its output inside a frame of " + std::to_string(length) + " bytes");
    }
    std::string body = m_Buffer.substr(m_Start, length);
    m_Start += length;
    return body;
}

void Connection::writeMessage(const nlohmann::json& message)
{
    writeBody(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// A small frame goes out in one write: a reader woken by the header alone would only wait again for the
// body. A large body is not copied for that.
void Connection::writeBody(const std::string& body)
{
    std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    const bool together = body.size() <= ReadChunk;
    if (together)
        frame += body;
    // Both writes of a large frame happen under one lock, or another thread's frame could land
    // between header and body.
    std::lock_guard lock(m_WriteMutex);
    m_Stream.write(frame.data(), frame.size());
    if (!together)
        m_Stream.write(body.data(), body.size());
}

} // namespace lsp
