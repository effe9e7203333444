#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Tovin/Parquet/Schema.h"

namespace Tovin::Parquet {

// "UNCOMPRESSED", "SNAPPY", "GZIP" or "ZSTD".
std::string_view CodecName(Codec codec);

// True for the codecs compiled into the library, unless a test has switched the codec off. Any thread.
bool IsCodecAvailable(Codec codec);
// Lets tests take a compiled-in codec away (and give it back) to exercise fallbacks.
void SetCodecAvailableForTesting(Codec codec, bool available);

// Compresses page bytes with one codec, keeping its compression context between pages. One thread at a time.
class Compressor {
public:
    Compressor(Codec codec, int32_t level);
    ~Compressor();
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // Replaces output with the compressed form of the input; false when the codec fails.
    bool Compress(const uint8_t* data, size_t size, std::vector<uint8_t>& output);

private:
    Codec m_Codec;
    int32_t m_Level;
    void* m_ZstdContext = nullptr;
};

// Decompresses pages into exactly the size their header declares, keeping its zstd context between pages.
// One thread at a time.
class Decompressor {
public:
    Decompressor() = default;
    ~Decompressor();
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    // Fills output[0, expected) from the compressed bytes. An empty error is success; else e.g. "page
    // decompressed to 12 bytes, 48 declared" or "SNAPPY data is corrupt".
    std::string Decompress(Codec codec, const uint8_t* data, size_t size, uint8_t* output, size_t expected);

private:
    void* m_ZstdContext = nullptr;
};

} // namespace Tovin::Parquet
