#include "Tovin/Renderer/FramePng.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include <zlib.h>

namespace Tovin {

namespace {

constexpr size_t kBandBytes = size_t(256) << 10; // filtered rows handed to deflate at a time
constexpr size_t kChunkBytes = size_t(256) << 10; // the most one IDAT chunk holds

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void PutBig32(uint8_t* out, uint32_t value)
{
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}

bool WriteChunk(std::FILE* file, const char (&type)[5], const uint8_t* data, size_t size)
{
    uint8_t head[8];
    PutBig32(head, uint32_t(size));
    std::copy(type, type + 4, head + 4);
    uint8_t tail[4];
    uLong crc = crc32(0, head + 4, 4);
    if (size)
        crc = crc32_z(crc, data, size);
    PutBig32(tail, uint32_t(crc));
    return std::fwrite(head, 1, 8, file) == 8 && (!size || std::fwrite(data, 1, size, file) == size) &&
           std::fwrite(tail, 1, 4, file) == 4;
}

// Filter type 1: each byte less the same byte of the pixel to its left. The alpha bytes, all 255, become 255
// then zeros.
void SubFilterOpaqueRow(const uint8_t* row, uint32_t width, uint8_t* out)
{
    out[0] = 1;
    out++;
    const size_t bytes = size_t(width) * 4;
    out[0] = row[0];
    out[1] = row[1];
    out[2] = row[2];
    for (size_t i = 4; i < bytes; i++)
        out[i] = uint8_t(row[i] - row[i - 4]);
    out[3] = 255;
    for (size_t i = 7; i < bytes; i += 4)
        out[i] = 0;
}

// Deflates the filtered rows into IDAT chunks as the output fills.
class IdatStream {
public:
    explicit IdatStream(std::FILE* file) : m_File(file), m_Out(kChunkBytes)
    {
        // Level 2 costs what the run-length strategy costs on a smooth frame, and on a noisy one about half as
        // much, its matches not limited to repeats of the previous byte.
        m_Ready = deflateInit2(&m_Stream, 2, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        m_Stream.next_out = m_Out.data();
        m_Stream.avail_out = uInt(m_Out.size());
    }
    ~IdatStream()
    {
        if (m_Ready)
            deflateEnd(&m_Stream);
    }

    bool Add(uint8_t* data, size_t size, bool last)
    {
        if (!m_Ready)
            return false;
        m_Stream.next_in = data;
        m_Stream.avail_in = uInt(size);
        const int flush = last ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            const int status = deflate(&m_Stream, flush);
            if (status == Z_STREAM_ERROR)
                return false;
            if (m_Stream.avail_out == 0 || (last && status == Z_STREAM_END)) {
                if (!WriteChunk(m_File, "IDAT", m_Out.data(), m_Out.size() - m_Stream.avail_out))
                    return false;
                m_Stream.next_out = m_Out.data();
                m_Stream.avail_out = uInt(m_Out.size());
            }
            if (last ? status == Z_STREAM_END : m_Stream.avail_in == 0 && m_Stream.avail_out != 0)
                return true;
        }
    }

private:
    std::FILE* m_File;
    z_stream m_Stream {};
    std::vector<uint8_t> m_Out;
    bool m_Ready = false;
};

} // namespace

bool WriteFramePng(const std::filesystem::path& path, uint32_t width, uint32_t height, const void* rgba, size_t rowPitch)
{
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu / 4 || height > 0x7FFFFFFFu)
        return false;
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::array<uint8_t, 13> header {};
    PutBig32(header.data(), width);
    PutBig32(header.data() + 4, height);
    header[8] = 8; // bits a channel
    header[9] = 6; // RGBA; deflate, adaptive filtering and no interlace are the zeros after
    if (std::fwrite(kSignature, 1, 8, file.get()) != 8 || !WriteChunk(file.get(), "IHDR", header.data(), header.size()))
        return false;

    const size_t filteredRow = size_t(width) * 4 + 1;
    const uint32_t bandRows = uint32_t(std::max<size_t>(1, kBandBytes / filteredRow));
    std::vector<uint8_t> band(size_t(std::min(bandRows, height)) * filteredRow);
    IdatStream idat(file.get());
    const auto* rows = static_cast<const uint8_t*>(rgba);
    for (uint32_t y = 0; y < height;) {
        const uint32_t count = std::min(bandRows, height - y);
        for (uint32_t i = 0; i < count; i++)
            SubFilterOpaqueRow(rows + size_t(y + i) * rowPitch, width, band.data() + size_t(i) * filteredRow);
        y += count;
        if (!idat.Add(band.data(), size_t(count) * filteredRow, y == height))
            return false;
    }
    if (!WriteChunk(file.get(), "IEND", nullptr, 0))
        return false;
    return std::fclose(file.release()) == 0;
}

} // namespace Tovin
