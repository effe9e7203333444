#include "Tovin/Parquet/Codecs.h"

#include <atomic>

#include <snappy.h>
#include <zlib.h>
#include <zstd.h>

namespace Tovin::Parquet {

namespace {
// Bit per codec number: set while a test has switched that codec off.
std::atomic<uint32_t> s_DisabledForTesting{0};

uint32_t CodecBit(Codec codec) { return 1u << static_cast<uint32_t>(codec); }

bool Deflate(const uint8_t* data, size_t size, std::vector<uint8_t>& output)
{
    z_stream stream{};
    // windowBits 15 + 16: deflate inside the gzip wrapper.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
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

void SetCodecAvailableForTesting(Codec codec, bool available)
{
    if (available)
        s_DisabledForTesting.fetch_and(~CodecBit(codec));
    else
        s_DisabledForTesting.fetch_or(CodecBit(codec));
}

Compressor::Compressor(Codec codec, int32_t level) : m_Codec(codec), m_Level(level) {}

Compressor::~Compressor()
{
    if (m_ZstdContext)
        ZSTD_freeCCtx(static_cast<ZSTD_CCtx*>(m_ZstdContext));
}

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
        if (!context) {
            context = ZSTD_createCCtx();
            if (!context)
                return false;
            m_ZstdContext = context;
            // Parameters stay set on the context from page to page.
            ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, m_Level);
        }
        output.resize(ZSTD_compressBound(size));
        size_t written = ZSTD_compress2(context, output.data(), output.size(), data, size);
        if (ZSTD_isError(written))
            return false;
        output.resize(written);
        return true;
    }
    }
    return false;
}

} // namespace Tovin::Parquet
