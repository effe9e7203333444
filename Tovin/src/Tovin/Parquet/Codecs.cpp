/*
 * Compresses and decompresses data pages with one of four codecs, and reports which codecs may be
 * used. Compressor works with one codec chosen at construction and returns a bool. Decompressor
 * takes the codec with each call and returns an empty string on success or a message on failure.
 * Both create their zstd context on first need and reuse it for later pages, so one object must
 * not serve two threads at once. The page's declared size is checked exactly in each decompression
 * path.
 */
#include "Tovin/Parquet/Codecs.h"

#include <algorithm>
#include <atomic>

#include <snappy.h>
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

namespace Tovin::Parquet {

namespace {
// Bit per codec number: set while a test has switched that codec off.
std::atomic<uint32_t> s_DisabledForTesting{0};

// Codec number 2 gives the mask 4. Numbers must stay below 32 to fit the word.
uint32_t CodecBit(Codec codec) { return 1u << static_cast<uint32_t>(codec); }

bool Deflate(const uint8_t* data, size_t size, std::vector<uint8_t>& output)
{
    z_stream stream{};
    // windowBits 15 + 16: deflate inside the gzip wrapper.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // The bound covers the worst case, so a single deflate call with Z_FINISH can complete the
    // stream. The buffer is cut to the real length afterwards.
    output.resize(deflateBound(&stream, size));
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    int result = deflate(&stream, Z_FINISH);
    output.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}
std::string SizeMismatch(uint64_t produced, size_t expected, bool more = false)
{
    return "page decompressed to " + std::string(more ? "more than " : "") + std::to_string(produced) + " bytes, " +
           std::to_string(expected) + " declared";
}

// Output must have room for the expected number of bytes. An empty result means that exactly that
// many were produced.
std::string Inflate(const uint8_t* data, size_t size, uint8_t* output, size_t expected)
{
    z_stream stream{};
    // windowBits 15 + 32: a gzip or zlib wrapper, whichever the header shows.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return "GZIP stream cannot start";
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = output;
    stream.avail_out = static_cast<uInt>(expected);
    int result = inflate(&stream, Z_FINISH);
    uint64_t produced = stream.total_out;
    bool more = false;
    // If 100 bytes are declared and the stream holds 150, the first call fills the output. The
    // loop sends the other 50 to scratch, and the message reports 150 bytes without overrunning
    // the output.
    if (result == Z_BUF_ERROR && stream.avail_out == 0 && stream.avail_in > 0) {
        // The output is full with input left: count what it would have held, within a bound.
        uint8_t scratch[4096];
        while (result != Z_STREAM_END && produced < (uint64_t(1) << 31)) {
            stream.next_out = scratch;
            stream.avail_out = sizeof(scratch);
            result = inflate(&stream, Z_FINISH);
            produced = stream.total_out;
            if (result != Z_OK && result != Z_BUF_ERROR && result != Z_STREAM_END)
                break;
            // No progress with an empty scratch buffer means the input has run out. Without this
            // exit the loop would not end.
            if (result == Z_BUF_ERROR && stream.avail_out == sizeof(scratch))
                break;
        }
        more = result != Z_STREAM_END;
        inflateEnd(&stream);
        return SizeMismatch(produced, expected, more);
    }
    inflateEnd(&stream);
    // A buffer error at this point mostly means that the input stopped before the stream's end, so
    // the size reached is reported; other results count as corrupt data.
    if (result != Z_STREAM_END)
        return result == Z_BUF_ERROR ? SizeMismatch(produced, expected) : "GZIP data is corrupt";
    if (produced != expected)
        return SizeMismatch(produced, expected);
    return {};
}
} // namespace

std::string_view CodecName(Codec codec)
{
    switch (codec) {
    case Codec::Uncompressed:
        return "UNCOMPRESSED";
    case Codec::Snappy:
        return "SNAPPY";
    case Codec::Gzip:
        return "GZIP";
    case Codec::Zstd:
        return "ZSTD";
    }
    // Reached by a number outside the enum, such as one cast from file data.
    return "UNKNOWN";
}

bool IsCodecAvailable(Codec codec)
{
    switch (codec) {
    case Codec::Uncompressed:
    case Codec::Snappy:
    case Codec::Gzip:
    case Codec::Zstd:
        return (s_DisabledForTesting.load() & CodecBit(codec)) == 0;
    }
    return false;
}

// Atomic bit operations keep simultaneous changes to different codecs from undoing each other.
// Only IsCodecAvailable looks at the bits; Compress and Decompress still run a codec that is
// switched off.
void SetCodecAvailableForTesting(Codec codec, bool available)
{
    if (available)
        s_DisabledForTesting.fetch_and(~CodecBit(codec));
    else
        s_DisabledForTesting.fetch_or(CodecBit(codec));
}

// The level is applied to zstd alone; gzip uses zlib's default.
Compressor::Compressor(Codec codec, int32_t level) : m_Codec(codec), m_Level(level) {}

Compressor::~Compressor()
{
    if (m_ZstdContext)
        ZSTD_freeCCtx(static_cast<ZSTD_CCtx*>(m_ZstdContext));
}

// Replaces what output held. After false its contents and length mean nothing.
bool Compressor::Compress(const uint8_t* data, size_t size, std::vector<uint8_t>& output)
{
    switch (m_Codec) {
    case Codec::Uncompressed:
        output.assign(data, data + size);
        return true;
    case Codec::Snappy: {
        output.resize(snappy::MaxCompressedLength(size));
        size_t written = 0;
        snappy::RawCompress(reinterpret_cast<const char*>(data), size, reinterpret_cast<char*>(output.data()), &written);
        output.resize(written);
        return true;
    }
    case Codec::Gzip:
        return Deflate(data, size, output);
    case Codec::Zstd: {
        auto* context = static_cast<ZSTD_CCtx*>(m_ZstdContext);
        // Creating a context is costly, so it waits for the first zstd page. A failed creation
        // leaves the member null, and the next call tries again.
        if (!context) {
            context = ZSTD_createCCtx();
            if (!context)
                return false;
            m_ZstdContext = context;
            // Parameters stay set on the context from page to page.
            ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, m_Level);
        }
        output.resize(ZSTD_compressBound(size));
        // Starts a new frame on each call and keeps the level set earlier, so pages can be
        // decompressed independently.
        size_t written = ZSTD_compress2(context, output.data(), output.size(), data, size);
        if (ZSTD_isError(written))
            return false;
        output.resize(written);
        return true;
    }
    }
    return false;
}

Decompressor::~Decompressor()
{
    if (m_ZstdContext)
        ZSTD_freeDCtx(static_cast<ZSTD_DCtx*>(m_ZstdContext));
}

// The caller provides at least expected bytes at output. A failure may leave part of them written.
std::string Decompressor::Decompress(Codec codec, const uint8_t* data, size_t size, uint8_t* output, size_t expected)
{
    switch (codec) {
    case Codec::Uncompressed:
        if (size != expected)
            return SizeMismatch(size, expected);
        std::copy(data, data + size, output);
        return {};
    case Codec::Snappy: {
        size_t length = 0;
        if (!snappy::GetUncompressedLength(reinterpret_cast<const char*>(data), size, &length))
            return "SNAPPY data is corrupt";
        // RawUncompress is not told the buffer's size and writes as many bytes as the header
        // states, so this check must come before it.
        if (length != expected)
            return SizeMismatch(length, expected);
        if (!snappy::RawUncompress(reinterpret_cast<const char*>(data), size, reinterpret_cast<char*>(output)))
            return "SNAPPY data is corrupt";
        return {};
    }
    case Codec::Gzip:
        return Inflate(data, size, output, expected);
    case Codec::Zstd: {
        const unsigned long long declared = ZSTD_getFrameContentSize(data, size);
        // A frame may leave out its size. That case, like an unreadable header, goes on to the
        // decoder, which is held to the expected capacity and reports its own error.
        if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != ZSTD_CONTENTSIZE_ERROR && declared != expected)
            return SizeMismatch(declared, expected);
        auto* context = static_cast<ZSTD_DCtx*>(m_ZstdContext);
        if (!context) {
            context = ZSTD_createDCtx();
            if (!context)
                return "ZSTD context cannot be made";
            m_ZstdContext = context;
        }
        const size_t written = ZSTD_decompressDCtx(context, output, expected, data, size);
        if (ZSTD_isError(written)) {
            // The decoder stops when the output is full and does not say how much was left, so the
            // message reads "more than 100 bytes, 100 declared" for a page declared as 100.
            if (ZSTD_getErrorCode(written) == ZSTD_error_dstSize_tooSmall)
                return SizeMismatch(expected, expected, true);
            return std::string("ZSTD data is corrupt (") + ZSTD_getErrorName(written) + ")";
        }
        // Catches a page that ends early when its frame did not state a size.
        if (written != expected)
            return SizeMismatch(written, expected);
        return {};
    }
    }
    return "codec is not read";
}

} // namespace Tovin::Parquet
