#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tovin::Net {

// The transport's frames on a TCP stream: a 4-byte big-endian payload length, a kind byte, the payload.
//   Data: one message, up to MaxMessageBytes.
//   Close: a 4-byte big-endian reason and the text (up to MaxCloseTextBytes); the sender closes after it.
//   Accepted: no payload; the listening side took the connection, which is connected from then on.
enum class FrameKind : uint8_t { Data = 0, Close = 1, Accepted = 2 };

constexpr uint32_t MaxCloseTextBytes = 1024;
constexpr size_t FrameHeaderBytes = 5;

struct Frame {
    FrameKind Kind = FrameKind::Data;
    std::vector<uint8_t> Payload; // Data
    int32_t Reason = 0;           // Close
    std::string Text;             // Close
};

void AppendDataFrame(std::vector<uint8_t>& out, const void* data, uint32_t size);
void AppendCloseFrame(std::vector<uint8_t>& out, int32_t reason, std::string_view text);
void AppendAcceptedFrame(std::vector<uint8_t>& out);

// Splits the bytes of one stream into frames. A frame longer than its kind allows, or of an unknown kind,
// breaks the stream: Next answers Broken with the problem, and keeps answering it.
class FrameReader {
public:
    enum class Status { Frame, NeedMore, Broken };

    void Feed(const uint8_t* data, size_t size);
    Status Next(Frame& frame);
    // "a frame of {n} bytes (limit {limit})" or "a frame of unknown kind {k}".
    const std::string& Problem() const { return m_Problem; }
    // The payload length the broken frame's header gave (0 for an unknown kind).
    uint64_t BrokenLength() const { return m_BrokenLength; }

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_Read = 0;
    std::string m_Problem;
    uint64_t m_BrokenLength = 0;
};

} // namespace Tovin::Net
