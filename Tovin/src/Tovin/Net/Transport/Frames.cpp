/*
 * Writes and reads the length-prefixed frames of a TCP stream. The Append functions add one whole
 * frame to the end of a caller's buffer, so frames queue up in call order. On the other side Feed
 * collects bytes however the stream cut them, and Next is called repeatedly to take out one frame
 * at a time until it answers NeedMore or Broken.
 */
#include "Tovin/Net/Transport/Frames.h"

#include <algorithm>

#include <fmt/format.h>

#include "Tovin/Net/Transport/Transport.h"

namespace Tovin::Net {

namespace {

void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

uint32_t ReadBigEndian(const uint8_t* bytes)
{
    // The casts come before the shifts because a uint8_t would promote to signed int, and a first
    // byte of 128 or more would reach its sign bit.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

void AppendHeader(std::vector<uint8_t>& out, uint32_t length, FrameKind kind)
{
    AppendBigEndian(out, length);
    out.push_back(uint8_t(kind));
}

} // namespace

void AppendDataFrame(std::vector<uint8_t>& out, const void* data, uint32_t size)
{
    AppendHeader(out, size, FrameKind::Data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

void AppendCloseFrame(std::vector<uint8_t>& out, int32_t reason, std::string_view text)
{
    // Longer text is cut, since the reader breaks the stream on more. Reason 5 with "hi" gives
    // length 6 and the bytes 00 00 00 06 01 00 00 00 05 68 69.
    text = text.substr(0, MaxCloseTextBytes);
    AppendHeader(out, uint32_t(4 + text.size()), FrameKind::Close);
    AppendBigEndian(out, uint32_t(reason));
    out.insert(out.end(), text.begin(), text.end());
}

void AppendAcceptedFrame(std::vector<uint8_t>& out) { AppendHeader(out, 0, FrameKind::Accepted); }

void FrameReader::Feed(const uint8_t* data, size_t size)
{
    if (!m_Problem.empty())
        return;
    // Bytes already read are dropped only once they make up half the buffer, which keeps the
    // moving cheap: with 60 of 100 read, 40 move; with 30 read, none do.
    if (m_Read > 0 && m_Read * 2 >= m_Bytes.size()) {
        m_Bytes.erase(m_Bytes.begin(), m_Bytes.begin() + ptrdiff_t(m_Read));
        m_Read = 0;
    }
    m_Bytes.insert(m_Bytes.end(), data, data + size);
}

FrameReader::Status FrameReader::Next(Frame& frame)
{
    if (!m_Problem.empty())
        return Status::Broken;
    const size_t available = m_Bytes.size() - m_Read;
    if (available < FrameHeaderBytes)
        return Status::NeedMore;
    const uint8_t* header = m_Bytes.data() + m_Read;
    const uint32_t length = ReadBigEndian(header);
    const uint8_t kind = header[4];
    uint32_t limit = 0;
    switch (FrameKind(kind)) {
        case FrameKind::Data: limit = MaxMessageBytes; break;
        case FrameKind::Close: limit = 4 + MaxCloseTextBytes; break;
        case FrameKind::Accepted: limit = 0; break;
        default:
            m_Problem = fmt::format("a frame of unknown kind {}", kind);
            return Status::Broken;
    }
    // Checked before waiting for the payload, so an oversized frame is refused from its five
    // header bytes and is not buffered up to its claimed length. A Close frame must hold at least
    // its 4-byte reason.
    if (length > limit || (FrameKind(kind) == FrameKind::Close && length < 4)) {
        m_BrokenLength = length;
        m_Problem = fmt::format("a frame of {} bytes (limit {})", length, limit);
        return Status::Broken;
    }
    if (available < FrameHeaderBytes + length)
        return Status::NeedMore;
    const uint8_t* payload = header + FrameHeaderBytes;
    frame.Kind = FrameKind(kind);
    // The caller may reuse one Frame, so what an earlier frame left in it is reset.
    frame.Payload.clear();
    frame.Text.clear();
    frame.Reason = 0;
    if (frame.Kind == FrameKind::Data) {
        frame.Payload.assign(payload, payload + length);
    } else if (frame.Kind == FrameKind::Close) {
        frame.Reason = int32_t(ReadBigEndian(payload));
        frame.Text.assign(reinterpret_cast<const char*>(payload + 4), length - 4);
    }
    m_Read += FrameHeaderBytes + length;
    if (m_Read == m_Bytes.size()) {
        m_Bytes.clear();
        m_Read = 0;
    }
    return Status::Frame;
}

} // namespace Tovin::Net
