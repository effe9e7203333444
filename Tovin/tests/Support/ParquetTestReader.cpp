/*
 * Parses a whole Parquet file held in memory and decodes its columns into cells, reporting what it
 * does not accept as std::runtime_error. ParseParquet decodes the Thrift footer into a generic
 * value tree, flattens the schema into leaves, then walks the row groups and passes each column
 * chunk to ReadChunk. That one decompresses page by page, splits off the levels and reads the
 * values they call for. The accepted subset is narrow: data pages v1, three encodings, no
 * dictionaries, and lists one level deep.
 */
#include "Support/ParquetTestReader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <snappy.h>
#include <zlib.h>
#include <zstd.h>

namespace Tovin::Testing {

namespace {
// Being noreturn, it lets functions that return a value end in a call to it.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("parquet: " + what); }

// A decoded compact-protocol value; structs keep their fields by id.
struct ThriftValue {
    // The type decides which member is filled: Int for booleans and integers, Binary for strings,
    // Elements for lists, sets and maps, Fields for structs. A double fills none of them.
    uint8_t Type = 0;
    int64_t Int = 0;
    std::string Binary;
    // For a map, keys and values alternate here.
    std::vector<ThriftValue> Elements;
    std::vector<std::pair<int16_t, ThriftValue>> Fields;

    // Defined below the struct, where the pair of its own type is complete (clang instantiates them early).
    ThriftValue() = default;
    ThriftValue(const ThriftValue& other);
    ThriftValue(ThriftValue&& other) noexcept;
    ThriftValue& operator=(const ThriftValue& other);
    ThriftValue& operator=(ThriftValue&& other) noexcept;
    ~ThriftValue();

    // Returns the first field with that id, or null when there is none. The pointer refers into
    // this value, so it must not outlive it.
    const ThriftValue* Field(int16_t id) const
    {
        for (const auto& [fieldId, value] : Fields)
            if (fieldId == id)
                return &value;
        return nullptr;
    }
    // The fallback stands in for an absent field only; a field of a non-integer type yields its
    // untouched Int, 0.
    int64_t IntField(int16_t id, int64_t fallback = 0) const
    {
        const ThriftValue* value = Field(id);
        return value ? value->Int : fallback;
    }
    // An absent list reads as an empty one; the static gives the returned reference something
    // lasting to refer to.
    const std::vector<ThriftValue>& ListField(int16_t id) const
    {
        static const std::vector<ThriftValue> s_Empty;
        const ThriftValue* value = Field(id);
        return value ? value->Elements : s_Empty;
    }
};

ThriftValue::ThriftValue(const ThriftValue& other) = default;
ThriftValue::ThriftValue(ThriftValue&& other) noexcept = default;
ThriftValue& ThriftValue::operator=(const ThriftValue& other) = default;
ThriftValue& ThriftValue::operator=(ThriftValue&& other) noexcept = default;
ThriftValue::~ThriftValue() = default;

// A cursor over Thrift compact protocol bytes that it does not own. Reads move m_Position forward
// and are checked against m_Size, and Position tells the caller how many bytes the structure took.
class ThriftReader {
public:
    ThriftReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    // Collects fields until the zero stop byte. The depth grows through ReadValue with each nested
    // list, map or struct, so deep nesting ends in an error before it can exhaust the stack.
    ThriftValue ReadStruct(int depth = 0)
    {
        if (depth > 16)
            Fail("structures nested too deep");
        ThriftValue result;
        result.Type = 12;
        int16_t last = 0;
        while (true) {
            uint8_t header = Byte();
            if (header == 0)
                return result;
            uint8_t type = header & 0x0F;
            // The high nibble is the distance from the previous field id, and zero means that the
            // full id follows. After field 3, header 0x25 is field 5 of type 5.
            int16_t id = (header >> 4) != 0 ? static_cast<int16_t>(last + (header >> 4))
                                            : static_cast<int16_t>(UnZigZag(VarInt()));
            last = id;
            ThriftValue value;
            // A boolean field has its value in the type nibble, 1 for true and 2 for false, and no
            // byte of its own. Reading one through ReadValue would swallow the next field's
            // header.
            if (type == 1 || type == 2) {
                value.Type = 1;
                value.Int = type == 1;
            } else {
                value = ReadValue(type, depth);
            }
            result.Fields.emplace_back(id, std::move(value));
        }
    }
    size_t Position() const { return m_Position; }

private:
    uint8_t Byte()
    {
        if (m_Position >= m_Size)
            Fail("metadata ends early");
        return m_Data[m_Position++];
    }
    uint64_t VarInt()
    {
        uint64_t value = 0;
        // Seven bits per byte, lowest group first, with the top bit set while more follow: AC 02
        // is 44 + (2 << 7) = 300.
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t byte = Byte();
            value |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                return value;
        }
        Fail("varint too long");
    }
    // Maps 0, 1, 2, 3 to 0, -1, 1, -2, so small negative numbers stay short as varints.
    static int64_t UnZigZag(uint64_t value) { return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1); }

    ThriftValue ReadValue(uint8_t type, int depth)
    {
        ThriftValue value;
        value.Type = type;
        switch (type) {
        // Booleans reach this point only as elements of a list or map, where each takes a byte of
        // its own.
        case 1:
        case 2:
        case 3:
            value.Int = static_cast<int8_t>(Byte());
            break;
        case 4:
        case 5:
        case 6:
            value.Int = UnZigZag(VarInt());
            break;
        case 7:
            // Passes over a double to keep the position right; its value is not kept.
            for (int i = 0; i < 8; ++i)
                Byte();
            break;
        case 8: {
            uint64_t length = VarInt();
            // Compares with the bytes left instead of adding to the position, so a huge length
            // cannot overflow the sum.
            if (length > m_Size - m_Position)
                Fail("string longer than the metadata");
            value.Binary.assign(reinterpret_cast<const char*>(m_Data + m_Position), length);
            m_Position += length;
            break;
        }
        case 9:
        case 10: {
            uint8_t header = Byte();
            uint64_t size = header >> 4;
            // Sizes up to 14 fit the high nibble, and 15 says that a varint holds the size. Header
            // 0x3C is three elements of type 12, structs.
            if (size == 15)
                size = VarInt();
            // An element takes at least one byte, so a count above the bytes left cannot be right.
            // This also bounds the loop below.
            if (size > m_Size - m_Position)
                Fail("list longer than the metadata");
            uint8_t elementType = header & 0x0F;
            for (uint64_t i = 0; i < size; ++i)
                value.Elements.push_back(ReadValue(elementType, depth + 1));
            break;
        }
        case 11: {
            uint64_t size = VarInt();
            if (size > m_Size - m_Position)
                Fail("map longer than the metadata");
            // An empty map ends after its size; reading a types byte would take one from the next
            // field.
            if (size > 0) {
                uint8_t types = Byte();
                for (uint64_t i = 0; i < size; ++i) {
                    value.Elements.push_back(ReadValue(types >> 4, depth + 1));
                    value.Elements.push_back(ReadValue(types & 0x0F, depth + 1));
                }
            }
            break;
        }
        case 12:
            return ReadStruct(depth + 1);
        default:
            Fail("unknown compact type " + std::to_string(type));
        }
        return value;
    }

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

// Copies the bytes because the address may be unaligned. The result is in host order, which
// matches Parquet's little-endian numbers on a little-endian machine.
uint32_t ReadU32(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

// Returns exactly the number of bytes the page header announced, or throws; a shorter or longer
// result counts as damage for every codec.
std::vector<uint8_t> Decompress(int32_t codec, const uint8_t* data, size_t size, size_t uncompressed)
{
    std::vector<uint8_t> out(uncompressed);
    switch (codec) {
    case 0:
        if (size != uncompressed)
            Fail("uncompressed page sizes differ");
        // The data pointer of an empty vector may be null, which memcpy does not allow even for
        // zero bytes.
        if (size > 0)
            std::memcpy(out.data(), data, size);
        return out;
    case 1: {
        size_t length = 0;
        const char* input = reinterpret_cast<const char*>(data);
        // The length is checked before decompressing, because RawUncompress is not told how large
        // the buffer is and writes as much as the stream declares.
        if (!snappy::GetUncompressedLength(input, size, &length) || length != uncompressed ||
            !snappy::RawUncompress(input, size, reinterpret_cast<char*>(out.data())))
            Fail("bad snappy page");
        return out;
    }
    case 2: {
        z_stream stream{};
        // 15 is the largest window, and adding 16 makes zlib expect a gzip header and trailer.
        if (inflateInit2(&stream, 15 + 16) != Z_OK)
            Fail("inflateInit2 failed");
        stream.next_in = const_cast<Bytef*>(data);
        stream.avail_in = static_cast<uInt>(size);
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        int result = inflate(&stream, Z_FINISH);
        size_t produced = stream.total_out;
        // Runs before the check, since Fail throws and the inflate state would leak.
        inflateEnd(&stream);
        if (result != Z_STREAM_END || produced != uncompressed)
            Fail("bad gzip page");
        return out;
    }
    case 6: {
        size_t produced = ZSTD_decompress(out.data(), out.size(), data, size);
        if (ZSTD_isError(produced) || produced != uncompressed)
            Fail("bad zstd page");
        return out;
    }
    default:
        Fail("unknown codec " + std::to_string(codec));
    }
}

// Moves the caller's pointer past the number. Ten bytes are the limit, as shift 63 is the last
// that fits into 64 bits.
uint64_t ReadVarInt(const uint8_t*& data, const uint8_t* end, const char* what)
{
    uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        if (data >= end || shift > 63)
            Fail(std::string(what) + " ends early");
        uint8_t byte = *data++;
        value |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return value;
    }
}

int64_t UnZigZag(uint64_t value) { return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1); }

// The count values of a DELTA_BINARY_PACKED run that must fill [data, end), as PLAIN bytes.
std::vector<uint8_t> DecodeDeltaBinaryPacked(const uint8_t* data, const uint8_t* end, size_t count)
{
    const uint64_t blockValues = ReadVarInt(data, end, "delta header");
    const uint64_t miniblocks = ReadVarInt(data, end, "delta header");
    const uint64_t total = ReadVarInt(data, end, "delta header");
    // The header carries the first value itself. Sums are kept unsigned so that deltas wrap around
    // instead of overflowing a signed integer.
    uint64_t value = static_cast<uint64_t>(UnZigZag(ReadVarInt(data, end, "delta header")));
    // Zero miniblocks are ruled out before the division. With a multiple of 32 values per
    // miniblock, any bit width ends on a whole byte: 32 values of 5 bits take 20 bytes.
    if (blockValues == 0 || blockValues % 128 != 0 || miniblocks == 0 || (blockValues / miniblocks) % 32 != 0)
        Fail("delta block shape out of range");
    if (total != count)
        Fail("delta run holds " + std::to_string(total) + " values, the levels ask for " + std::to_string(count));
    std::vector<uint8_t> out(count * 8);
    if (count > 0)
        std::memcpy(out.data(), &value, 8);
    const uint64_t miniblockValues = blockValues / miniblocks;
    // One value is already there from the header, so a run of one value has no block at all.
    size_t produced = count > 0 ? 1 : 0;
    while (produced < count) {
        // A block is its smallest delta, one width byte per miniblock, then the packed miniblocks.
        const uint64_t minimum = static_cast<uint64_t>(UnZigZag(ReadVarInt(data, end, "delta block")));
        if (static_cast<uint64_t>(end - data) < miniblocks)
            Fail("delta widths end early");
        const uint8_t* widths = data;
        data += miniblocks;
        // Stops once count values are out. Later miniblocks of the block still have a width byte
        // but must have no data, or the check for leftover bytes fails.
        for (uint64_t m = 0; m < miniblocks && produced < count; ++m) {
            const uint32_t width = widths[m];
            if (width > 64)
                Fail("delta width above 64");
            const size_t bytes = miniblockValues * width / 8;
            if (static_cast<size_t>(end - data) < bytes)
                Fail("delta miniblock ends early");
            for (uint64_t i = 0; i < miniblockValues && produced < count; ++i) {
                uint64_t delta = 0;
                for (uint32_t b = 0; b < width; ++b) {
                    // Bits are packed lowest first. At width 3, value 2 uses bits 6, 7 and 8: the
                    // top two of the first byte and the lowest of the second.
                    const uint64_t bit = i * width + b;
                    delta |= static_cast<uint64_t>((data[bit / 8] >> (bit % 8)) & 1) << b;
                }
                // The packed number is what the delta has above the block's minimum: after 100, a
                // minimum of -2 and a packed 5 give 103.
                value += minimum + delta;
                std::memcpy(out.data() + produced * 8, &value, 8);
                ++produced;
            }
            // Advances over the whole miniblock, including the padding after the last value
            // wanted.
            data += bytes;
        }
    }
    if (data != end)
        Fail("page holds bytes past its values");
    return out;
}

// The count values of width bytes of a BYTE_STREAM_SPLIT run that must fill [data, end), as PLAIN bytes.
std::vector<uint8_t> DecodeByteStreamSplit(const uint8_t* data, const uint8_t* end, size_t count, size_t width)
{
    if (static_cast<size_t>(end - data) != count * width)
        Fail("byte streams do not hold " + std::to_string(count) + " values");
    std::vector<uint8_t> out(count * width);
    // Stream k holds byte k of every value. With 3 values of 8 bytes, byte 1 of value 2 is read
    // from 1 * 3 + 2 = 5 and stored at 2 * 8 + 1 = 17.
    for (size_t i = 0; i < count; ++i)
        for (size_t k = 0; k < width; ++k)
            out[i * width + k] = data[k * count + i];
    return out;
}

// Decodes count levels of the RLE / bit-packed hybrid from [data, end).
void DecodeLevels(const uint8_t*& data, const uint8_t* end, uint32_t bitWidth, size_t count, std::vector<uint8_t>& out)
{
    out.clear();
    while (out.size() < count) {
        uint64_t header = 0;
        for (int shift = 0;; shift += 7) {
            if (data >= end || shift > 35)
                Fail("levels end early");
            uint8_t byte = *data++;
            header |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                break;
        }
        // The lowest header bit picks the form: 10 is a run of five equal levels, 3 is one group
        // of eight packed levels.
        if ((header & 1) == 0) {
            uint64_t run = header >> 1;
            if (data >= end)
                Fail("levels end early");
            // One byte holds the repeated level because ParseParquet admits no level above 3.
            uint8_t value = *data++;
            if (run == 0 || run > count - out.size())
                Fail("level run of bad length");
            out.insert(out.end(), run, value);
        } else {
            // Packed levels come in groups of eight, so the last group may run past count. The
            // surplus is dropped, but its bytes are still consumed.
            uint64_t values = (header >> 1) * 8;
            if (values == 0 || (values * bitWidth + 7) / 8 > static_cast<uint64_t>(end - data))
                Fail("bit-packed levels past their end");
            uint32_t mask = (1u << bitWidth) - 1;
            for (uint64_t i = 0; i < values; ++i) {
                uint64_t bit = i * bitWidth;
                // Two bytes are joined so that a level crossing a byte border comes out whole. The
                // second is read only where it belongs to this run.
                uint32_t word = data[bit / 8];
                if (bit / 8 + 1 < (values * bitWidth + 7) / 8)
                    word |= static_cast<uint32_t>(data[bit / 8 + 1]) << 8;
                if (out.size() < count)
                    out.push_back(static_cast<uint8_t>((word >> (bit % 8)) & mask));
            }
            data += (values * bitWidth + 7) / 8;
        }
    }
}

// The bits needed for levels 0 to maxLevel: 1 needs one bit, 2 and 3 need two.
uint32_t BitWidth(uint32_t maxLevel)
{
    uint32_t width = 0;
    while ((1u << width) <= maxLevel)
        ++width;
    return width;
}

// A primitive column of the schema. An entry whose definition level equals MaxDefinition has a
// stored value, and a lower one marks a null or an empty list.
struct Leaf {
    size_t Column = 0; // top-level field it belongs to
    uint32_t MaxDefinition = 0;
    uint32_t MaxRepetition = 0;
    int32_t Type = -1;
};

// Walks the schema list depth-first, giving every leaf its levels and top-level field.
void WalkSchema(const std::vector<ParquetSchemaNode>& schema, size_t& index, uint32_t definition, uint32_t repetition,
                size_t column, int depth, std::vector<Leaf>& leaves)
{
    if (index >= schema.size() || depth > 8)
        Fail("schema tree is malformed");
    // The schema is a flat list in depth-first order, so one index shared by the whole recursion
    // steps through it; each call consumes its node and all nodes below it.
    const ParquetSchemaNode& node = schema[index++];
    // Optional nodes add a definition level, repeated ones a definition and a repetition level. An
    // optional group around a repeated group around an optional element ends at definition 3,
    // repetition 1.
    if (node.Repetition == 1)
        ++definition;
    if (node.Repetition == 2) {
        ++definition;
        ++repetition;
    }
    if (node.NumChildren == 0) {
        leaves.push_back({column, definition, repetition, node.Type});
        return;
    }
    if (node.NumChildren < 0 || static_cast<size_t>(node.NumChildren) > schema.size())
        Fail("schema tree is malformed");
    for (int32_t c = 0; c < node.NumChildren; ++c)
        WalkSchema(schema, index, definition, repetition, column, depth + 1, leaves);
}

// Reads one PLAIN value and moves data past it. Booleans are the exception: they are single bits,
// so just boolIndex moves and the caller skips their bytes after the page.
void ReadValue(int32_t type, const uint8_t*& data, const uint8_t* end, size_t& boolIndex, ParquetCell& cell)
{
    auto need = [&](size_t bytes) {
        if (static_cast<size_t>(end - data) < bytes)
            Fail("values end early");
    };
    switch (type) {
    case 0: {
        // Bit 8 is the lowest bit of the second byte, so reading it takes two bytes.
        need(boolIndex / 8 + 1);
        cell.Bool = (data[boolIndex / 8] >> (boolIndex % 8)) & 1;
        ++boolIndex;
        return;
    }
    case 2:
        need(8);
        std::memcpy(&cell.Int, data, 8);
        data += 8;
        return;
    case 5:
        need(8);
        std::memcpy(&cell.Double, data, 8);
        data += 8;
        return;
    case 6: {
        need(4);
        uint32_t length = ReadU32(data);
        data += 4;
        need(length);
        cell.Text.assign(reinterpret_cast<const char*>(data), length);
        data += length;
        return;
    }
    default:
        Fail("unsupported physical type " + std::to_string(type));
    }
}

// Appends the rows of one column chunk's pages to cells.
void ReadChunk(std::span<const uint8_t> file, const Leaf& leaf, ParquetChunkInfo& chunk, std::vector<ParquetCell>& cells)
{
    // The first four bytes are the magic, so no page can start before offset 4.
    if (chunk.DataPageOffset < 4 || static_cast<uint64_t>(chunk.DataPageOffset) >= file.size())
        Fail("data page offset outside the file");
    size_t position = static_cast<size_t>(chunk.DataPageOffset);
    int64_t seen = 0;
    std::vector<uint8_t> repetition, definition;
    // Counts level entries, which include nulls and the single elements of lists, so it is not a
    // row count.
    while (seen < chunk.NumValues) {
        ThriftReader thrift(file.data() + position, file.size() - position);
        ThriftValue header = thrift.ReadStruct();
        // The page header's length is not stored anywhere; where the reader stopped is where the
        // page body begins.
        position += thrift.Position();
        ParquetPageInfo page;
        page.Type = static_cast<int32_t>(header.IntField(1, -1));
        page.UncompressedSize = static_cast<int32_t>(header.IntField(2, -1));
        page.CompressedSize = static_cast<int32_t>(header.IntField(3, -1));
        const ThriftValue* dataHeader = header.Field(5);
        if (page.Type != 0 || !dataHeader)
            Fail("page is not a data page v1");
        page.NumValues = static_cast<int32_t>(dataHeader->IntField(1, -1));
        page.Encoding = static_cast<int32_t>(dataHeader->IntField(2, -1));
        if (page.Encoding != 0 && page.Encoding != 5 && page.Encoding != 9)
            Fail("values are not PLAIN, DELTA_BINARY_PACKED or BYTE_STREAM_SPLIT");
        // Delta packing is accepted for 64-bit integers (type 2) alone, and split streams for
        // those and doubles (type 5). Both decoders produce 8 bytes per value, which ReadValue
        // then expects.
        if ((page.Encoding == 5 && leaf.Type != 2) || (page.Encoding == 9 && leaf.Type != 5 && leaf.Type != 2))
            Fail("encoding " + std::to_string(page.Encoding) + " on physical type " + std::to_string(leaf.Type));
        // Negative sizes are refused before the casts to unsigned would make them huge. The caps
        // of 2^24 values and 64 MiB limit what a page header can make this allocate.
        if (page.UncompressedSize < 0 || page.CompressedSize < 0 || page.NumValues <= 0 || page.NumValues > (1 << 24) ||
            static_cast<uint64_t>(page.CompressedSize) > file.size() - position || page.UncompressedSize > (1 << 26))
            Fail("page sizes out of range");
        std::vector<uint8_t> body =
            Decompress(chunk.Codec, file.data() + position, static_cast<size_t>(page.CompressedSize), page.UncompressedSize);
        position += static_cast<size_t>(page.CompressedSize);
        chunk.Pages.push_back(page);

        const uint8_t* data = body.data();
        const uint8_t* end = body.data() + body.size();
        size_t count = static_cast<size_t>(page.NumValues);
        // Reads one level stream, a four-byte length followed by the encoded levels. A maximum of
        // 0 means that the page has no such stream, and zeros are filled in so that the walk below
        // can index both vectors alike.
        auto levels = [&](uint32_t maxLevel, std::vector<uint8_t>& out) {
            if (maxLevel == 0) {
                out.assign(count, 0);
                return;
            }
            if (end - data < 4)
                Fail("level length missing");
            uint32_t length = ReadU32(data);
            data += 4;
            if (length > static_cast<size_t>(end - data))
                Fail("levels past the page");
            const uint8_t* levelData = data;
            DecodeLevels(levelData, data + length, BitWidth(maxLevel), count, out);
            // Steps by the stated length, not by where decoding stopped; that is why DecodeLevels
            // gets its own pointer.
            data += length;
        };
        // Repetition levels come first in the page, then definition levels, then the values; both
        // calls advance the same data pointer.
        levels(leaf.MaxRepetition, repetition);
        levels(leaf.MaxDefinition, definition);
        // The other encodings are turned back into PLAIN bytes, which the walk below reads.
        std::vector<uint8_t> plain;
        if (page.Encoding != 0) {
            // Nulls and empty lists store no value: levels 1, 0, 1 with a maximum of 1 call for
            // two values.
            const size_t values = static_cast<size_t>(std::count(definition.begin(), definition.end(), leaf.MaxDefinition));
            plain = page.Encoding == 5 ? DecodeDeltaBinaryPacked(data, end, values) : DecodeByteStreamSplit(data, end, values, 8);
            // From here data points into plain, which is declared outside this block so that it
            // lasts through the walk.
            data = plain.data();
            end = plain.data() + plain.size();
        }

        size_t boolIndex = 0;
        for (size_t i = 0; i < count; ++i) {
            if (definition[i] > leaf.MaxDefinition || repetition[i] > leaf.MaxRepetition)
                Fail("level above its maximum");
            if (leaf.MaxRepetition == 0) {
                ParquetCell& cell = cells.emplace_back();
                cell.Null = definition[i] < leaf.MaxDefinition;
                if (!cell.Null)
                    ReadValue(leaf.Type, data, end, boolIndex, cell);
                continue;
            }
            // Repetition 0 starts a row, 1 continues the list of the last one. With a maximum
            // definition of 3, the rows [a, b], null and [] have repetitions 0, 1, 0, 0 and
            // definitions 3, 3, 0, 1. Definition 2 would be a null element, which is refused.
            if (repetition[i] == 0)
                cells.emplace_back().Null = definition[i] == 0;
            else if (cells.empty())
                Fail("list continues before any row");
            if (definition[i] == leaf.MaxDefinition) {
                ParquetCell element;
                ReadValue(leaf.Type, data, end, boolIndex, element);
                cells.back().List.push_back(element.Double);
            } else if (definition[i] + 1u == leaf.MaxDefinition) {
                Fail("null list element");
            }
        }
        // Reading booleans left data in place, so their bytes are skipped now, rounded up: ten
        // booleans take two bytes. Without this the check below would see leftover bytes.
        if (leaf.Type == 0)
            data += (boolIndex + 7) / 8;
        if (data != end)
            Fail("page holds bytes past its values");
        seen += page.NumValues;
    }
    // The last page can overshoot the chunk's count, which the loop condition alone would let
    // pass.
    if (seen != chunk.NumValues)
        Fail("pages hold more values than the chunk");
}

// Keeps an absent field apart from one that is present but empty, which matters for the minimum
// and maximum statistics.
std::optional<std::string> BinaryField(const ThriftValue* value, int16_t id)
{
    if (!value)
        return std::nullopt;
    const ThriftValue* field = value->Field(id);
    if (!field)
        return std::nullopt;
    return field->Binary;
}
} // namespace

const std::vector<ParquetCell>& ParquetTestFile::Column(const std::string& name) const
{
    for (size_t i = 0; i < ColumnNames.size(); ++i)
        if (ColumnNames[i] == name)
            return Cells[i];
    Fail("no column '" + name + "'");
}

double PlainDouble(const std::string& bytes)
{
    double value = 0;
    if (bytes.size() != 8)
        Fail("statistic is not 8 bytes");
    std::memcpy(&value, bytes.data(), 8);
    return value;
}

int64_t PlainInt64(const std::string& bytes)
{
    int64_t value = 0;
    if (bytes.size() != 8)
        Fail("statistic is not 8 bytes");
    std::memcpy(&value, bytes.data(), 8);
    return value;
}

ParquetTestFile ParseParquet(std::span<const uint8_t> bytes)
{
    // Twelve bytes are the two magics and the footer length. The file ends with the footer, its
    // length and the magic, so the footer is found from the back.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "PAR1", 4) != 0 ||
        std::memcmp(bytes.data() + bytes.size() - 4, "PAR1", 4) != 0)
        Fail("no PAR1 magic at both ends");
    uint32_t footerLength = ReadU32(bytes.data() + bytes.size() - 8);
    // Keeps the footer behind the leading magic: in a file of 100 bytes the longest is 88, which
    // starts at 100 - 8 - 88 = 4.
    if (footerLength > bytes.size() - 12)
        Fail("footer length past the file");
    const uint8_t* footer = bytes.data() + bytes.size() - 8 - footerLength;
    ThriftValue metadata = ThriftReader(footer, footerLength).ReadStruct();

    ParquetTestFile file;
    for (const ThriftValue& element : metadata.ListField(2)) {
        ParquetSchemaNode node;
        node.Type = static_cast<int32_t>(element.IntField(1, -1));
        node.Repetition = static_cast<int32_t>(element.IntField(3, -1));
        node.Name = BinaryField(&element, 4).value_or("");
        node.NumChildren = static_cast<int32_t>(element.IntField(5, 0));
        node.ConvertedType = static_cast<int32_t>(element.IntField(6, -1));
        // The logical type is a union, so the id of its one set field says which type it is.
        if (const ThriftValue* logical = element.Field(10); logical && !logical->Fields.empty())
            node.LogicalType = logical->Fields.front().first;
        file.Schema.push_back(node);
    }
    if (file.Schema.empty())
        Fail("no schema");
    std::vector<Leaf> leaves;
    // Element 0 is the root, whose children are the columns, so the walk starts at 1.
    size_t index = 1;
    for (int32_t c = 0; c < file.Schema.front().NumChildren; ++c) {
        if (index >= file.Schema.size())
            Fail("schema tree is malformed");
        file.ColumnNames.push_back(file.Schema[index].Name);
        WalkSchema(file.Schema, index, 0, 0, static_cast<size_t>(c), 0, leaves);
    }
    if (index != file.Schema.size())
        Fail("schema has elements outside the tree");
    // Each field has at least one leaf, so equal counts mean exactly one each. Leaf, column and
    // chunk can then share an index.
    if (leaves.size() != file.ColumnNames.size())
        Fail("a field with more than one leaf");
    // Keeps levels within two bits, on which DecodeLevels relies when it takes a repeated level
    // from a single byte.
    for (const Leaf& leaf : leaves)
        if (leaf.MaxRepetition > 1 || leaf.MaxDefinition > 3)
            Fail("nesting deeper than a list");
    file.Cells.resize(file.ColumnNames.size());

    file.NumRows = metadata.IntField(3);
    for (const ThriftValue& entry : metadata.ListField(5))
        file.KeyValues.emplace_back(BinaryField(&entry, 1).value_or(""), BinaryField(&entry, 2).value_or(""));
    file.CreatedBy = BinaryField(&metadata, 6).value_or("");
    file.HasColumnOrders = metadata.Field(7) != nullptr;

    for (const ThriftValue& group : metadata.ListField(4)) {
        ParquetRowGroupInfo info;
        info.NumRows = group.IntField(3);
        const std::vector<ThriftValue>& columns = group.ListField(1);
        if (columns.size() != leaves.size())
            Fail("row group has " + std::to_string(columns.size()) + " column chunks for " +
                 std::to_string(leaves.size()) + " leaves");
        for (size_t c = 0; c < columns.size(); ++c) {
            const ThriftValue* meta = columns[c].Field(3);
            if (!meta)
                Fail("column chunk without metadata");
            ParquetChunkInfo chunk;
            chunk.Type = static_cast<int32_t>(meta->IntField(1, -1));
            for (const ThriftValue& part : meta->ListField(3))
                chunk.Path.push_back(part.Binary);
            for (const ThriftValue& encoding : meta->ListField(2))
                chunk.Encodings.push_back(static_cast<int32_t>(encoding.Int));
            chunk.Codec = static_cast<int32_t>(meta->IntField(4, -1));
            chunk.NumValues = meta->IntField(5);
            chunk.TotalUncompressedSize = meta->IntField(6);
            chunk.TotalCompressedSize = meta->IntField(7);
            chunk.DataPageOffset = meta->IntField(9);
            if (const ThriftValue* statistics = meta->Field(12)) {
                // Statistics are set only where the file has them, so a missing null count does
                // not look like a count of zero.
                if (const ThriftValue* nulls = statistics->Field(3))
                    chunk.NullCount = nulls->Int;
                chunk.MaxValue = BinaryField(statistics, 5);
                chunk.MinValue = BinaryField(statistics, 6);
            }
            if (chunk.Type != leaves[c].Type)
                Fail("column chunk type differs from its schema");
            // Cells gather over all row groups, so this group's rows are the difference: after a
            // group of 100, one of 30 goes from 100 to 130.
            size_t before = file.Cells[leaves[c].Column].size();
            std::vector<ParquetCell>& cells = file.Cells[leaves[c].Column];
            ReadChunk(bytes, leaves[c], chunk, cells);
            if (static_cast<int64_t>(cells.size() - before) != info.NumRows)
                Fail("column '" + file.ColumnNames[leaves[c].Column] + "' holds " + std::to_string(cells.size() - before) +
                     " rows in a row group of " + std::to_string(info.NumRows));
            // Moved only after ReadChunk, which adds the page infos to the chunk.
            info.Columns.push_back(std::move(chunk));
        }
        file.RowGroups.push_back(std::move(info));
    }
    return file;
}

ParquetTestFile ReadParquetFile(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        Fail("cannot open '" + path.string() + "'");
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    return ParseParquet(bytes);
}

} // namespace Tovin::Testing
