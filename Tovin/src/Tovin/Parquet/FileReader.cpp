/*
 * Parses a Parquet file's footer and decodes named columns from bytes held in memory. Open or
 * OpenMemory must succeed first: both end in ParseFooter, which turns the Thrift footer into
 * top-level columns, leaves with their level limits, and row groups. ReadColumn then finds the
 * column's leaf and runs one ChunkDecoder over that leaf's chunk in each row group, appending to a
 * ColumnData. Within a chunk, each page is inflated if needed, its definition levels decide
 * between a dense and a general path, and both paths write values, offsets and validity. Helpers
 * report errors as strings, empty for success, and FileReader turns them into a Status.
 */
#include "Tovin/Parquet/FileReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Tovin/Parquet/Codecs.h"
#include "Tovin/Parquet/LevelDecoding.h"
#include "Tovin/Parquet/ThriftCompactReader.h"
#include "Tovin/Parquet/ValueDecoding.h"

namespace Tovin::Parquet {

namespace {
// Repetition numbers as the footer's schema elements hold them. An optional element adds one
// definition level; a repeated one adds one definition and one repetition level.
constexpr int32_t kRequired = 0;
constexpr int32_t kOptional = 1;
constexpr int32_t kRepeated = 2;
constexpr int32_t kConvertedList = 3;
// Bounds the stack of open groups in ParseFooter, and with it the recursion of addLeaves and the
// highest level a leaf can reach, so levels fit in a uint8_t.
constexpr int32_t kMaxSchemaNesting = 64;
constexpr uint64_t kBytesPerEntry = 8 + 8 + 3; // a value, an offset and the validity bytes, at most

// Unscoped, so that the values compare directly with PageHeader::Type, which is a raw number from
// the file and may be none of these.
enum PageType : int32_t { DataPage = 0, IndexPage = 1, DictionaryPage = 2, DataPageV2 = 3 };

// One element of the footer's flat schema list. ParseFooter first fills the fields from Thrift,
// then builds Children from the element order and the child counts.
struct SchemaNode {
    int32_t Type = -1; // a group
    int32_t Repetition = kRequired;
    std::string Name;
    int32_t NumChildren = 0;
    // Set by either the converted type or the logical type, since a file may mark a list with one
    // of them or both.
    bool List = false;
    // Indices into the same node list, not pointers, so they stay valid however the list grows.
    std::vector<int32_t> Children;
};

// The parts of a page header that decoding needs, for every page kind. The sizes start at -1 so
// that a header lacking either of them is refused by Decode's range checks.
struct PageHeader {
    int32_t Type = -1;
    int32_t UncompressedSize = -1;
    int32_t CompressedSize = -1;
    int32_t NumValues = 0;
    int32_t Encoding = 0;
    int32_t DefinitionBytes = 0; // page v2
    int32_t RepetitionBytes = 0;
    // Stays true when a v2 header leaves the field out; Decode then applies the chunk's codec to
    // the values.
    bool Compressed = true;
};

std::string EncodingName(int32_t encoding)
{
    // The index is the format's encoding number, so the order is fixed. Number 9 gives
    // BYTE_STREAM_SPLIT, while 10 or a negative falls through to the plain number.
    static constexpr const char* kNames[] = {"PLAIN", "GROUP_VAR_INT", "PLAIN_DICTIONARY", "RLE", "BIT_PACKED",
                                             "DELTA_BINARY_PACKED", "DELTA_LENGTH_BYTE_ARRAY", "DELTA_BYTE_ARRAY",
                                             "RLE_DICTIONARY", "BYTE_STREAM_SPLIT"};
    if (encoding >= 0 && encoding < 10)
        return kNames[encoding];
    return "number " + std::to_string(encoding);
}

// Types that Values can turn into int64 or double. INT96 and the two byte array types fail here,
// which makes their columns unreadable without making the file fail to open.
bool IsDecodable(PhysicalType type)
{
    return type == PhysicalType::Int32 || type == PhysicalType::Int64 || type == PhysicalType::Float ||
           type == PhysicalType::Double || type == PhysicalType::Boolean;
}

// Chooses the output for a leaf everywhere in the decoder: true fills Doubles, with FLOAT widened
// to double, and false fills Int64s, which also takes booleans as 0 and 1.
bool IsFloating(PhysicalType type) { return type == PhysicalType::Float || type == PhysicalType::Double; }

// A list group has no physical type and exactly one child. Whether that child is repeated, as a
// three-level list needs, is checked by ParseFooter.
bool IsListGroup(const SchemaNode& node) { return node.Type < 0 && node.List && node.Children.size() == 1; }

// Fills page from one Thrift struct. Each handler must consume its field, by reading or skipping
// it, or the reader would take the field's bytes for the next field header. Errors are not looked
// at here; Decode asks thrift.Failed() afterwards.
void ReadPageHeader(ThriftCompactReader& thrift, PageHeader& page)
{
    thrift.ReadStruct([&](int16_t id, uint8_t type) {
        switch (id) {
        case 1:
            page.Type = thrift.ReadI32();
            return;
        case 2:
            page.UncompressedSize = thrift.ReadI32();
            return;
        case 3:
            page.CompressedSize = thrift.ReadI32();
            return;
        // Field 5 is the header of a v1 data page and field 7 that of a dictionary page. Both
        // start with the value count and the encoding, so one handler serves both.
        case 5:
        case 7:
            thrift.ReadStruct([&](int16_t field, uint8_t fieldType) {
                if (field == 1)
                    page.NumValues = thrift.ReadI32();
                else if (field == 2)
                    page.Encoding = thrift.ReadI32();
                else
                    thrift.Skip(fieldType);
            });
            return;
        case 8:
            thrift.ReadStruct([&](int16_t field, uint8_t fieldType) {
                switch (field) {
                case 1:
                    page.NumValues = thrift.ReadI32();
                    return;
                case 4:
                    page.Encoding = thrift.ReadI32();
                    return;
                case 5:
                    page.DefinitionBytes = thrift.ReadI32();
                    return;
                case 6:
                    page.RepetitionBytes = thrift.ReadI32();
                    return;
                case 7:
                    // The compact protocol stores a struct's bool in the field header itself
                    // rather than in bytes after it, hence the separate read call.
                    page.Compressed = thrift.ReadFieldBool();
                    return;
                default:
                    thrift.Skip(fieldType);
                }
            });
            return;
        default:
            thrift.Skip(type);
        }
    });
}

// Eight-byte values of a page at any alignment, read as a random-access range (vector::insert sizes its
// room from the distance and copies each value once).
template <typename T>
struct UnalignedValues {
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = T;

    // Needs no alignment: a page's values begin wherever its level bytes end.
    const uint8_t* At;

    T operator*() const
    {
        // The memcpy is what makes an unaligned address legal; dereferencing a T pointer there
        // would be undefined behaviour. It is also why reference is a plain T and not a T&.
        T value;
        std::memcpy(&value, At, sizeof(T));
        return value;
    }
    T operator[](difference_type n) const { return *(*this + n); }
    UnalignedValues& operator++()
    {
        At += sizeof(T);
        return *this;
    }
    UnalignedValues operator++(int)
    {
        UnalignedValues before = *this;
        At += sizeof(T);
        return before;
    }
    UnalignedValues& operator--()
    {
        At -= sizeof(T);
        return *this;
    }
    UnalignedValues& operator+=(difference_type n)
    {
        At += n * difference_type(sizeof(T));
        return *this;
    }
    UnalignedValues& operator-=(difference_type n) { return *this += -n; }
    UnalignedValues operator+(difference_type n) const { return UnalignedValues{At + n * difference_type(sizeof(T))}; }
    UnalignedValues operator-(difference_type n) const { return *this + -n; }
    // Counts values, not bytes: two iterators over doubles whose addresses are 24 bytes apart
    // differ by 3. vector::insert relies on this to size its room.
    difference_type operator-(const UnalignedValues& other) const { return (At - other.At) / difference_type(sizeof(T)); }
    bool operator==(const UnalignedValues& other) const { return At == other.At; }
    bool operator!=(const UnalignedValues& other) const { return At != other.At; }
    bool operator<(const UnalignedValues& other) const { return At < other.At; }
};

// Decodes one chunk's pages and appends its rows to the column.
class ChunkDecoder {
public:
    // Keeps references only, so the leaf, limits, column and buffers must outlive the decoder. The
    // buffers belong to the caller and keep their capacity from one column to the next.
    ChunkDecoder(const FileReader::Leaf& leaf, const ReaderLimits& limits, ColumnData& data, FileReader::DecodeBuffers& buffers)
        : m_Leaf(leaf), m_Limits(limits), m_Data(data), m_Decompressor(buffers.Inflater), m_Page(buffers.Page),
          m_Repetitions(buffers.Repetitions), m_Definitions(buffers.Definitions), m_Ints(buffers.Ints), m_Doubles(buffers.Doubles),
          m_Indices(buffers.Indices), m_DictionaryInts(buffers.DictionaryInts), m_DictionaryDoubles(buffers.DictionaryDoubles)
    {
    }

    // An empty result is success; else the message after "page {p}: " (page < 0: none).
    std::string Decode(const uint8_t* begin, const uint8_t* end, const FileReader::LeafChunk& chunk, int64_t groupRows,
                       int32_t& page);

private:
    std::string DataPageBody(const PageHeader& header, const uint8_t* body, size_t size, bool v2, int64_t groupRows);
    // Decodes count values into ints (integer types) or doubles (FLOAT, DOUBLE).
    std::string Values(int32_t encoding, const uint8_t* data, size_t size, size_t count, int64_t* ints, double* doubles);
    std::string Dictionary(const PageHeader& header, const uint8_t* data, size_t size);
    // The page's count levels into the buffer; uniform when they are all one value. With skipFullRun, a
    // single run of maxLevel fills only the first entry.
    std::string Levels(const uint8_t* data, size_t size, int32_t maxLevel, std::vector<uint8_t>& levels, size_t count,
                       const char* kind, bool skipFullRun, bool& uniform);
    std::string Assemble(size_t count, int64_t groupRows);
    // A page without nulls: its repetition levels are read for the offsets alone, never kept.
    std::string AssembleDense(int32_t encoding, const uint8_t* data, size_t size, size_t count, int64_t groupRows,
                              const uint8_t* repetitions, size_t repetitionBytes);

    const FileReader::Leaf& m_Leaf;
    const ReaderLimits& m_Limits;
    ColumnData& m_Data;
    Decompressor& m_Decompressor;
    std::vector<uint8_t>& m_Page;
    std::vector<uint8_t>& m_Repetitions;
    std::vector<uint8_t>& m_Definitions;
    std::vector<int64_t>& m_Ints;
    std::vector<double>& m_Doubles;
    std::vector<uint32_t>& m_Indices;
    std::vector<int64_t>& m_DictionaryInts;
    std::vector<double>& m_DictionaryDoubles;
    // Meaningful only while m_HasDictionary is true; dictionary indices must be below it.
    size_t m_DictionarySize = 0;
    bool m_HasDictionary = false;
    // Rows started in the current chunk. It is reset by Decode and carried across the chunk's
    // pages, because the limit is the row group's and not the page's.
    int64_t m_GroupRowsRead = 0;
    // Level entries declared so far. Unlike the row count it is not reset by Decode, so it adds up
    // over all chunks given to this decoder and the size limit holds for the whole column.
    uint64_t m_Entries = 0;
    int32_t m_Codec = 0;
};

// Walks the chunk page by page until the declared entries are reached or the bytes run out. On
// failure page holds the index of the page at fault, counting dictionary and skipped pages too;
// after the loop it becomes -1, since the row count check concerns the whole chunk.
std::string ChunkDecoder::Decode(const uint8_t* begin, const uint8_t* end, const FileReader::LeafChunk& chunk,
                                 int64_t groupRows, int32_t& page)
{
    m_Codec = chunk.Codec;
    // Dictionaries belong to one chunk. Without this reset, a chunk lacking a dictionary page
    // would look up its indices in the previous row group's values.
    m_HasDictionary = false;
    m_GroupRowsRead = 0;
    int64_t entries = 0;
    const uint8_t* position = begin;
    page = 0;
    for (; entries < chunk.NumValues && position < end; ++page) {
        ThriftCompactReader thrift(position, size_t(end - position));
        PageHeader header;
        ReadPageHeader(thrift, header);
        if (thrift.Failed())
            return "header " + thrift.Error();
        // A page header has no length of its own, so the body begins where the Thrift reader
        // stopped.
        const uint8_t* body = position + thrift.Position();
        const size_t left = size_t(end - body);
        // The sign is tested before the cast, as a negative size would become a huge size_t.
        if (header.CompressedSize < 0 || size_t(header.CompressedSize) > left)
            return "compressed size " + std::to_string(header.CompressedSize) + " runs past the column chunk's end";
        // Checked before the page buffer grows, because this number comes from the file and
        // decides how much memory is taken.
        if (header.UncompressedSize < 0 || uint64_t(header.UncompressedSize) > m_Limits.MaxPageBytes)
            return "uncompressed size " + std::to_string(header.UncompressedSize) + " is over the reader's limit of " +
                   std::to_string(m_Limits.MaxPageBytes);
        // Moved on before the page kind is looked at, so that a skipped page is stepped over by
        // the continue below.
        position = body + header.CompressedSize;
        if (header.Type != DataPage && header.Type != DataPageV2 && header.Type != DictionaryPage)
            continue; // index pages and kinds this reader does not know
        if (header.NumValues < 0)
            return std::to_string(header.NumValues) + " values declared";
        const size_t compressed = size_t(header.CompressedSize);
        const size_t uncompressed = size_t(header.UncompressedSize);

        // Stored bytes are read where they lie; compressed ones are inflated into the page buffer, which
        // only grows, so no page clears memory it is about to overwrite.
        const uint8_t* bytes = body;
        if (header.Type == DataPageV2) {
            // The two lengths are added in 64 bits because two large int32 values could overflow.
            // Their sum must fit both the stored and the inflated size, or the subtractions that
            // give the value sizes below would wrap around.
            if (header.DefinitionBytes < 0 || header.RepetitionBytes < 0 ||
                uint64_t(header.DefinitionBytes) + uint64_t(header.RepetitionBytes) > std::min(compressed, uncompressed))
                return "level lengths " + std::to_string(header.RepetitionBytes) + " and " +
                       std::to_string(header.DefinitionBytes) + " run past the page";
            const size_t levelBytes = size_t(header.DefinitionBytes) + size_t(header.RepetitionBytes);
            // A v2 header can switch compression off for its own page. The cast relies on
            // ReadColumn having let through only codecs 0, 1, 2 and 6.
            const Codec codec = header.Compressed && m_Codec != 0 ? static_cast<Codec>(m_Codec) : Codec::Uncompressed;
            if (codec != Codec::Uncompressed || compressed != uncompressed) {
                if (m_Page.size() < uncompressed)
                    m_Page.resize(uncompressed);
                // In a v2 page the levels are stored uncompressed ahead of the values. They are
                // copied as they are and only the rest is inflated after them, which gives the
                // contiguous layout DataPageBody expects.
                std::memcpy(m_Page.data(), body, levelBytes);
                std::string error = m_Decompressor.Decompress(codec, body + levelBytes, compressed - levelBytes,
                                                              m_Page.data() + levelBytes, uncompressed - levelBytes);
                if (!error.empty())
                    return error;
                bytes = m_Page.data();
            }
        } else if (m_Codec != 0 || compressed != uncompressed) {
            if (m_Page.size() < uncompressed)
                m_Page.resize(uncompressed);
            std::string error =
                m_Decompressor.Decompress(static_cast<Codec>(m_Codec), body, compressed, m_Page.data(), uncompressed);
            if (!error.empty())
                return error;
            bytes = m_Page.data();
        }

        std::string error = header.Type == DictionaryPage
                                ? Dictionary(header, bytes, uncompressed)
                                : DataPageBody(header, bytes, uncompressed, header.Type == DataPageV2, groupRows);
        if (!error.empty())
            return error;
        // A dictionary's values are not level entries and do not count towards the chunk's
        // NumValues.
        if (header.Type != DictionaryPage)
            entries += header.NumValues;
    }
    page = -1;
    if (m_GroupRowsRead != groupRows)
        return std::to_string(m_GroupRowsRead) + " rows read, " + std::to_string(groupRows) + " declared";
    return {};
}

// Decodes the dictionary page into m_DictionaryInts or m_DictionaryDoubles, so that Values only
// has to copy by index. The vector of the other kind is emptied.
std::string ChunkDecoder::Dictionary(const PageHeader& header, const uint8_t* data, size_t size)
{
    if (header.Encoding != 0 && header.Encoding != 2)
        return "dictionary encoding " + EncodingName(header.Encoding) + " is not read";
    const size_t count = size_t(header.NumValues);
    const bool boolean = m_Leaf.Type == PhysicalType::Boolean;
    const size_t width = PlainWidth(m_Leaf.Type);
    // The most values the bytes can hold, checked before anything is sized by the declared count.
    // With a width of 4, 100 bytes allow 25 values; booleans take one bit, so 100 bytes allow 800.
    // A width of 0 allows none.
    const uint64_t capacity = boolean ? uint64_t(size) * 8 : width == 0 ? 0 : size / width;
    if (count > capacity)
        return "dictionary of " + std::to_string(count) + " values in " + std::to_string(size) + " bytes";
    m_DictionaryInts.assign(IsFloating(m_Leaf.Type) ? 0 : count, 0);
    m_DictionaryDoubles.assign(IsFloating(m_Leaf.Type) ? count : 0, 0.0);
    const size_t decoded = DecodePlain(m_Leaf.Type, data, size, count, m_DictionaryInts.data(), m_DictionaryDoubles.data());
    if (decoded < count)
        return std::to_string(decoded) + " values decoded, " + std::to_string(count) + " declared";
    m_DictionarySize = count;
    m_HasDictionary = true;
    return {};
}

// Decodes one level stream and checks it against the column's maximum. A stream that is a single
// run is answered from its run value without decoding entry by entry. The buffer may be longer
// than count, and entries past count are left from earlier pages.
std::string ChunkDecoder::Levels(const uint8_t* data, size_t size, int32_t maxLevel, std::vector<uint8_t>& levels,
                                 size_t count, const char* kind, bool skipFullRun, bool& uniform)
{
    // The buffer only grows; its first count entries are the page's.
    if (levels.size() < count)
        levels.resize(count);
    uniform = true;
    // With a maximum of 0 the page stores no levels at all, so every entry is 0 and data is not
    // read.
    if (maxLevel == 0) {
        std::fill_n(levels.data(), count, uint8_t(0));
        return {};
    }
    HybridDecoder decoder(data, size, BitWidthOf(uint32_t(maxLevel)));
    uint32_t value = 0;
    if (decoder.StartsWithRunOf(count, value)) {
        if (value > uint32_t(maxLevel))
            return std::string(kind) + " level " + std::to_string(value) + " over the column's " + std::to_string(maxLevel);
        // Set even when the rest is skipped, because DataPageBody reads entry 0 to learn the value
        // of a uniform page.
        if (count > 0)
            levels[0] = uint8_t(value);
        // Definitions all at the maximum make a dense page, which never reads them.
        if (!skipFullRun || value != uint32_t(maxLevel))
            std::fill_n(levels.data(), count, uint8_t(value));
        return {};
    }
    uniform = false;
    if (!decoder.Decode(levels.data(), count))
        return std::string(kind) + " levels: " + decoder.Error();
    // The bit width can hold more than the maximum: a maximum of 5 takes 3 bits, which also encode
    // 6 and 7. The first loop only gathers the highest level, with no early exit; the second runs
    // only on failure, to find the first entry to report.
    uint8_t highest = 0;
    for (size_t i = 0; i < count; ++i)
        highest = std::max(highest, levels[i]);
    if (highest > maxLevel)
        for (size_t i = 0; i < count; ++i)
            if (levels[i] > maxLevel)
                return std::string(kind) + " level " + std::to_string(levels[i]) + " over the column's " + std::to_string(maxLevel);
    return {};
}

// Splits a page body into repetition levels, definition levels and values, in that order.
// Definitions are decoded first because they tell how many values are present: if all are,
// AssembleDense takes over, otherwise the repetitions and the present values are decoded and
// Assemble joins them.
std::string ChunkDecoder::DataPageBody(const PageHeader& header, const uint8_t* body, size_t size, bool v2, int64_t groupRows)
{
    const size_t count = size_t(header.NumValues);
    m_Entries += count;
    // Refused before any buffer is sized by count, since a short run can declare a vast number of
    // entries. At 19 bytes an entry, a limit of 1900 bytes allows 100 entries over the whole
    // column.
    if (m_Entries > m_Limits.MaxColumnBytes / kBytesPerEntry)
        return std::to_string(count) + " values declared, over the reader's limit of " +
               std::to_string(m_Limits.MaxColumnBytes) + " decoded bytes per column";
    size_t position = 0;
    // Gives the bytes of one level stream and moves position past them. In a v1 page each stream
    // has a 4-byte length in front, checked against what is left; in a v2 page the lengths come
    // from the header and were checked by Decode. A maximum of 0 means no stream and no length.
    auto levelRange = [&](int32_t maxLevel, int32_t v2Bytes, const uint8_t*& data, size_t& length) -> bool {
        if (maxLevel == 0) {
            data = body + position;
            length = 0;
            return true;
        }
        if (v2) {
            length = size_t(v2Bytes);
        } else {
            if (size - position < 4)
                return false;
            uint32_t declared;
            std::memcpy(&declared, body + position, 4);
            position += 4;
            if (declared > size - position)
                return false;
            length = declared;
        }
        data = body + position;
        position += length;
        return true;
    };
    const uint8_t* repetitions = nullptr;
    size_t repetitionBytes = 0;
    if (!levelRange(m_Leaf.MaxRepetition, header.RepetitionBytes, repetitions, repetitionBytes))
        return "repetition levels run past the page's end";
    const uint8_t* definitions = nullptr;
    size_t definitionBytes = 0;
    if (!levelRange(m_Leaf.MaxDefinition, header.DefinitionBytes, definitions, definitionBytes))
        return "definition levels run past the page's end";
    bool uniform = false;
    if (std::string error = Levels(definitions, definitionBytes, m_Leaf.MaxDefinition, m_Definitions, count, "definition", true, uniform);
        !error.empty())
        return error;
    // levelRange does not move past a stream whose maximum is 0, so for v2 the start of the values
    // is taken from the header's two lengths instead.
    if (v2)
        position = size_t(header.RepetitionBytes) + size_t(header.DefinitionBytes);

    // The page stores only values whose definition level is the maximum; nulls and empty lists
    // take an entry but no value. Of the levels 3, 2, 3 with a maximum of 3, two are present.
    size_t present = 0;
    if (uniform)
        present = count > 0 && m_Definitions[0] == m_Leaf.MaxDefinition ? count : 0;
    else
        for (size_t i = 0; i < count; ++i)
            present += m_Definitions[i] == m_Leaf.MaxDefinition;
    // Also true for a page of no entries. The repetition levels are handed on still encoded, as
    // the dense path reads them in its own way.
    if (present == count)
        return AssembleDense(header.Encoding, body + position, size - position, count, groupRows, repetitions, repetitionBytes);
    if (std::string error = Levels(repetitions, repetitionBytes, m_Leaf.MaxRepetition, m_Repetitions, count, "repetition", false, uniform);
        !error.empty())
        return error;
    const bool floating = IsFloating(m_Leaf.Type);
    // Only the vector for the leaf's kind gets room; the other is emptied, and Values does not
    // write to it.
    m_Ints.resize(floating ? 0 : present);
    m_Doubles.resize(floating ? present : 0);
    if (std::string error = Values(header.Encoding, body + position, size - position, present, m_Ints.data(), m_Doubles.data());
        !error.empty())
        return error;
    return Assemble(count, groupRows);
}

// Writes exactly count values to the output for the leaf's kind, or returns an error. The caller
// must have made room for count values there. The pointer for the other kind may be null, as
// AssembleDense passes it.
std::string ChunkDecoder::Values(int32_t encoding, const uint8_t* data, size_t size, size_t count, int64_t* ints, double* doubles)
{
    const bool floating = IsFloating(m_Leaf.Type);
    size_t decoded = 0;
    switch (encoding) {
    case 0: // PLAIN
        decoded = DecodePlain(m_Leaf.Type, data, size, count, ints, doubles);
        break;
    case 2: // PLAIN_DICTIONARY
    case 8: { // RLE_DICTIONARY
        if (!m_HasDictionary)
            return "dictionary-encoded values without a dictionary page";
        // A page of nulls may lack even the bit width byte. Leaving here keeps decoded at 0, which
        // matches count in the check after the switch.
        if (count == 0)
            break;
        if (size < 1)
            return "dictionary indices run past the page's end";
        // The first byte is the bit width of the indices and the hybrid runs follow it.
        HybridDecoder decoder(data + 1, size - 1, data[0]);
        m_Indices.resize(count);
        if (!decoder.Decode(m_Indices.data(), count))
            return "dictionary indices: " + decoder.Error();
        for (size_t i = 0; i < count; ++i) {
            const uint32_t index = m_Indices[i];
            // Indices come from the file, and their bit width may allow more than the dictionary
            // holds: 5 entries need 3 bits, which reach up to 7.
            if (index >= m_DictionarySize)
                return "dictionary index " + std::to_string(index) + " past " + std::to_string(m_DictionarySize) + " entries";
            if (floating)
                doubles[i] = m_DictionaryDoubles[index];
            else
                ints[i] = m_DictionaryInts[index];
        }
        decoded = count;
        break;
    }
    case 3: { // RLE, booleans only: a 4-byte length, then the hybrid runs at width 1
        if (m_Leaf.Type != PhysicalType::Boolean)
            return "encoding RLE is not read for " + std::string(PhysicalTypeName(m_Leaf.Type));
        uint32_t length = 0;
        // The size is tested first, so the copy never reads past the page and size - 4 cannot
        // wrap.
        if (size < 4 || (std::memcpy(&length, data, 4), length > size - 4))
            return "RLE values run past the page's end";
        std::vector<uint8_t> bits(count);
        HybridDecoder decoder(data + 4, length, 1);
        if (!decoder.Decode(bits.data(), count))
            return "RLE values: " + decoder.Error();
        for (size_t i = 0; i < count; ++i)
            ints[i] = bits[i];
        decoded = count;
        break;
    }
    case 5: { // DELTA_BINARY_PACKED
        if (m_Leaf.Type != PhysicalType::Int32 && m_Leaf.Type != PhysicalType::Int64)
            return "encoding DELTA_BINARY_PACKED is not read for " + std::string(PhysicalTypeName(m_Leaf.Type));
        std::string error;
        decoded = DecodeDeltaBinaryPacked(data, size, count, ints, error);
        if (!error.empty())
            return error;
        // Deltas are summed in 64 bits, but an INT32 column is meant to wrap at 32. Keeping the
        // low 32 bits and extending the sign does that: 2147483648 becomes -2147483648.
        if (m_Leaf.Type == PhysicalType::Int32)
            for (size_t i = 0; i < decoded; ++i)
                ints[i] = static_cast<int32_t>(static_cast<uint32_t>(ints[i]));
        break;
    }
    case 9: // BYTE_STREAM_SPLIT
        if (!floating)
            return "encoding BYTE_STREAM_SPLIT is not read for " + std::string(PhysicalTypeName(m_Leaf.Type));
        decoded = DecodeByteStreamSplit(m_Leaf.Type, data, size, count, doubles);
        break;
    default:
        return "encoding " + EncodingName(encoding) + " is not read";
    }
    // The PLAIN and BYTE_STREAM_SPLIT decoders report a short page through their count alone, so
    // it is turned into an error here.
    if (decoded < count)
        return std::to_string(decoded) + " values decoded, " + std::to_string(count) + " declared";
    return {};
}

// Rebuilds rows from the level pairs of a page with nulls or empty lists. For an optional list of
// optional integers (present 1, element 2, maximum 3), the rows [5, null], null, [] come as
// repetition/definition 0/3, 1/2, 0/0, 0/1. They append row offsets 0, 2, 2, row validity 1, 0, 1
// and value validity 1, 0.
std::string ChunkDecoder::Assemble(size_t count, int64_t groupRows)
{
    const bool floating = IsFloating(m_Leaf.Type);
    const int32_t depth = m_Data.ListDepth;
    size_t next = 0; // the page's next decoded value
    // A null still takes a place in the column, filled with 0, so values and validity stay the
    // same length. Only a present entry moves next on, because the page stores nothing for a null.
    auto addValue = [&](uint8_t definition) {
        const bool present = definition == m_Leaf.MaxDefinition;
        m_Data.ValueValidity.push_back(present ? 1 : 0);
        if (floating)
            m_Data.Doubles.push_back(present ? m_Doubles[next] : 0.0);
        else
            m_Data.Int64s.push_back(present ? m_Ints[next] : 0);
        next += present;
    };
    // Starts an inner list of a column with two list levels. Its offset is taken before a value is
    // added, so it points at the list's first value; a null or empty inner list gets an offset and
    // no value.
    auto beginInner = [&](uint8_t definition) {
        m_Data.InnerOffsets.push_back(m_Data.ValueCount());
        m_Data.InnerValidity.push_back(definition >= m_Leaf.PresentDefinition[2] ? 1 : 0);
        if (definition >= m_Leaf.ElementDefinition[2])
            addValue(definition);
    };
    for (size_t i = 0; i < count; ++i) {
        const uint8_t repetition = m_Repetitions[i];
        const uint8_t definition = m_Definitions[i];
        if (repetition == 0) {
            // Tested before anything is appended for the row. Decode's final check catches the
            // opposite case, too few rows.
            if (m_GroupRowsRead >= groupRows)
                return "holds more rows than the row group's " + std::to_string(groupRows);
            ++m_GroupRowsRead;
            if (depth == 0) {
                addValue(definition);
                m_Data.RowValidity.push_back(m_Data.ValueValidity.back());
                continue;
            }
            // With one list level the row offsets count values; with two they count inner lists,
            // and the inner offsets count values.
            m_Data.RowOffsets.push_back(depth == 1 ? m_Data.ValueCount() : m_Data.InnerValidity.size());
            m_Data.RowValidity.push_back(definition >= m_Leaf.PresentDefinition[1] ? 1 : 0);
            // Below the element level the list is null or empty, so the entry carries no value or
            // inner list.
            if (definition < m_Leaf.ElementDefinition[1])
                continue;
            if (depth == 1)
                addValue(definition);
            else
                beginInner(definition);
            continue;
        }
        // A row may continue from the previous page, so a page can begin with a nonzero repetition
        // level. There must only be some row already for it to continue.
        if (m_Data.RowValidity.empty())
            return "the first level entry repeats a row";
        // Level 1 adds to the current row: a value when there is one list level, a new inner list
        // when there are two. Level 2 adds a value to the current inner list.
        if (repetition == 1) {
            if (depth == 1)
                addValue(definition);
            else
                beginInner(definition);
        } else {
            if (m_Data.InnerValidity.empty())
                return "a repetition level 2 outside an inner list";
            addValue(definition);
        }
    }
    return {};
}
// A page whose every entry is a value (no null and no empty list at any level): the values decode straight
// into the column and the offsets follow from the repetition levels alone, read a word of runs at a time.
std::string ChunkDecoder::AssembleDense(int32_t encoding, const uint8_t* data, size_t size, size_t count, int64_t groupRows,
                                        const uint8_t* repetitions, size_t repetitionBytes)
{
    const bool floating = IsFloating(m_Leaf.Type);
    // Taken before anything is appended: the new offsets are counted from here, and the values are
    // written from here on.
    const size_t first = m_Data.ValueCount();
    const int32_t depth = m_Data.ListDepth;
    // Only the entries that start a row (or an inner list) add an offset; the others are the list's values.
    const size_t rowsBefore = m_Data.RowOffsets.size(), innersBefore = m_Data.InnerOffsets.size();
    if (depth >= 1 && count > 0) {
        // With one list level, first at 10 and repetition levels 0, 1, 0, the row offsets gain 10
        // and 12, the same as Assemble would give. When the call succeeds, level is used below as
        // the page's first level; when it fails without a decoder error, as the level that is too
        // high.
        HybridDecoder decoder(repetitions, repetitionBytes, BitWidthOf(uint32_t(m_Leaf.MaxRepetition)));
        uint32_t level = 0;
        if (!decoder.DecodeListStarts(count, uint32_t(m_Leaf.MaxRepetition), first, m_Data.RowOffsets, m_Data.InnerOffsets, level)) {
            if (!decoder.Error().empty())
                return "repetition levels: " + decoder.Error();
            return "repetition level " + std::to_string(level) + " over the column's " + std::to_string(m_Leaf.MaxRepetition);
        }
        if (level != 0 && m_Data.RowValidity.empty())
            return "the first level entry repeats a row";
        if (level == 2 && m_Data.InnerValidity.empty())
            return "a repetition level 2 outside an inner list";
    }
    // The number of new offsets is the number of rows started. Without lists no offsets are
    // written and each entry is a row.
    const size_t rows = depth == 0 ? count : m_Data.RowOffsets.size() - rowsBefore;
    const size_t inners = m_Data.InnerOffsets.size() - innersBefore;
    // The offsets are already in the column by now. That does no harm, because ReadColumn clears
    // the column on any error.
    if (m_GroupRowsRead + int64_t(rows) > groupRows)
        return "holds more rows than the row group's " + std::to_string(groupRows);

    if (encoding == 0 && (m_Leaf.Type == PhysicalType::Double || m_Leaf.Type == PhysicalType::Int64)) {
        // PLAIN eight-byte values are appended straight from the page, without clearing their place first.
        if (size / 8 < count)
            return std::to_string(size / 8) + " values decoded, " + std::to_string(count) + " declared";
        if (floating)
            m_Data.Doubles.insert(m_Data.Doubles.end(), UnalignedValues<double>{data}, UnalignedValues<double>{data + count * 8});
        else
            m_Data.Int64s.insert(m_Data.Int64s.end(), UnalignedValues<int64_t>{data}, UnalignedValues<int64_t>{data + count * 8});
    } else {
        if (floating)
            m_Data.Doubles.resize(first + count);
        else
            m_Data.Int64s.resize(first + count);
        // The output pointers are taken after the resize, which may have moved the storage. Values
        // then decodes in place, with no copy through m_Ints or m_Doubles.
        if (std::string error = Values(encoding, data, size, count, floating ? nullptr : m_Data.Int64s.data() + first,
                                       floating ? m_Data.Doubles.data() + first : nullptr);
            !error.empty())
            return error;
    }
    // Nothing in this page is null, so value, row and inner list validity are all extended with
    // ones, by as many as were added to each.
    m_Data.ValueValidity.resize(first + count, 1);
    m_GroupRowsRead += int64_t(rows);
    m_Data.RowValidity.resize(m_Data.RowValidity.size() + rows, 1);
    if (depth == 2)
        m_Data.InnerValidity.resize(m_Data.InnerValidity.size() + inners, 1);
    return {};
}
} // namespace

// Empties the vectors but leaves Type and ListDepth as they are. The vectors keep their capacity,
// so reusing one ColumnData for several columns saves allocations.
void ColumnData::Clear()
{
    Int64s.clear();
    Doubles.clear();
    RowOffsets.clear();
    InnerOffsets.clear();
    RowValidity.clear();
    InnerValidity.clear();
    ValueValidity.clear();
}

std::string CodecNumberName(int32_t codec)
{
    // The index is the format's codec number. The list goes beyond the codecs ReadColumn accepts,
    // so that a refused one can be named in the error.
    static constexpr const char* kNames[] = {"UNCOMPRESSED", "SNAPPY", "GZIP", "LZO", "BROTLI", "LZ4", "ZSTD", "LZ4_RAW"};
    if (codec >= 0 && codec < 8)
        return kNames[codec];
    return "number " + std::to_string(codec);
}

std::string_view PhysicalTypeName(PhysicalType type)
{
    switch (type) {
    case PhysicalType::Boolean:
        return "BOOLEAN";
    case PhysicalType::Int32:
        return "INT32";
    case PhysicalType::Int64:
        return "INT64";
    case PhysicalType::Int96:
        return "INT96";
    case PhysicalType::Float:
        return "FLOAT";
    case PhysicalType::Double:
        return "DOUBLE";
    case PhysicalType::ByteArray:
        return "BYTE_ARRAY";
    case PhysicalType::FixedLenByteArray:
        return "FIXED_LEN_BYTE_ARRAY";
    }
    // Reached for numbers outside the enum, which can occur because ParseFooter casts the footer's
    // number without a check.
    return "UNKNOWN";
}

// Puts the file's name in front of each message, so m_Name has to be set before the first check
// that can fail.
Status FileReader::Fail(std::string what) const { return Status::Error("'" + m_Name + "': " + what); }

Status FileReader::Open(const std::filesystem::path& path, const ReaderLimits& limits)
{
    m_Name = path.string();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return Fail("cannot be opened");
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size < 0)
        return Fail("cannot be read");
    // The whole file is kept in memory. Uncompressed pages are later decoded straight from these
    // bytes, and ReadColumn reads the footer length from them again.
    m_Bytes.resize(size_t(size));
    if (!file.read(reinterpret_cast<char*>(m_Bytes.data()), size)) {
        m_Bytes.clear();
        return Fail("cannot be read");
    }
    m_Limits = limits;
    return ParseFooter();
}

Status FileReader::OpenMemory(std::span<const uint8_t> bytes, std::string name, const ReaderLimits& limits)
{
    m_Name = std::move(name);
    m_Bytes.assign(bytes.begin(), bytes.end());
    m_Limits = limits;
    return ParseFooter();
}

// Looks at top-level fields only and returns the first match, so of two columns with the same name
// the later one cannot be reached. Returns -1 if there is none.
int32_t FileReader::FindColumn(std::string_view name) const
{
    for (size_t i = 0; i < m_Columns.size(); ++i)
        if (m_Columns[i].Name == name)
            return int32_t(i);
    return -1;
}

// Reads the footer in three steps: the Thrift structure into nodes and row groups, the flat node
// list into a tree, and the tree into columns and leaves. Row counts and chunk counts are checked
// here so that ReadColumn can index without checking them again.
Status FileReader::ParseFooter()
{
    // Drops what an earlier open left behind. m_Rows is set again only at the end, once every
    // check has passed.
    m_Rows = 0;
    m_Columns.clear();
    m_ColumnLeaf.clear();
    m_Leaves.clear();
    m_RowGroups.clear();
    const size_t size = m_Bytes.size();
    // Twelve bytes are the least possible: the magic at the start, a 4-byte footer length and the
    // magic at the end. This also keeps size - 12 and size - 8 below from wrapping.
    if (size < 12 || std::memcmp(m_Bytes.data(), "PAR1", 4) != 0 || std::memcmp(m_Bytes.data() + size - 4, "PAR1", 4) != 0)
        return Fail("not a Parquet file (no PAR1 footer)");
    uint32_t footerLength;
    std::memcpy(&footerLength, m_Bytes.data() + size - 8, 4);
    if (footerLength > size - 12)
        return Fail("footer length " + std::to_string(footerLength) + " is larger than the file (" + std::to_string(size) +
                    " bytes)");
    if (footerLength > m_Limits.MaxFooterBytes)
        return Fail("footer of " + std::to_string(footerLength) + " bytes, more than the reader's limit of " +
                    std::to_string(m_Limits.MaxFooterBytes));
    // The footer ends just before its length field. In a file of 100 bytes with a footer of 20, it
    // starts at 72.
    const size_t footerStart = size - 8 - footerLength;

    std::vector<SchemaNode> nodes;
    int64_t rows = -1;
    ThriftCompactReader thrift(m_Bytes.data() + footerStart, footerLength);
    // The handlers store what they find and skip the rest. Errors are asked for once, after the
    // whole structure, and before the counts are checked.
    thrift.ReadStruct([&](int16_t id, uint8_t type) {
        if (id == 2 && type == uint8_t(ThriftType::List)) {
            thrift.ReadList([&](uint32_t, uint8_t) {
                SchemaNode& node = nodes.emplace_back();
                thrift.ReadStruct([&](int16_t field, uint8_t fieldType) {
                    switch (field) {
                    case 1:
                        node.Type = thrift.ReadI32();
                        return;
                    case 3:
                        node.Repetition = thrift.ReadI32();
                        return;
                    case 4:
                        node.Name = thrift.ReadBinary();
                        return;
                    case 5:
                        node.NumChildren = thrift.ReadI32();
                        return;
                    case 6:
                        node.List = node.List || thrift.ReadI32() == kConvertedList;
                        return;
                    case 10:
                        // The logical type is a union, so the id of the member present tells the
                        // kind; 3 is the list.
                        thrift.ReadStruct([&](int16_t member, uint8_t memberType) {
                            node.List = node.List || member == 3;
                            thrift.Skip(memberType);
                        });
                        return;
                    default:
                        thrift.Skip(fieldType);
                    }
                });
            });
        } else if (id == 3) {
            rows = thrift.ReadI64();
        } else if (id == 4 && type == uint8_t(ThriftType::List)) {
            thrift.ReadList([&](uint32_t, uint8_t) {
                RowGroup& group = m_RowGroups.emplace_back();
                thrift.ReadStruct([&](int16_t field, uint8_t fieldType) {
                    if (field == 3) {
                        group.Rows = thrift.ReadI64();
                        return;
                    }
                    if (field != 1 || fieldType != uint8_t(ThriftType::List)) {
                        thrift.Skip(fieldType);
                        return;
                    }
                    thrift.ReadList([&](uint32_t, uint8_t) {
                        LeafChunk& leaf = group.Leaves.emplace_back();
                        int64_t dictionaryOffset = -1, dataOffset = -1;
                        thrift.ReadStruct([&](int16_t chunkField, uint8_t chunkType) {
                            if (chunkField != 3) {
                                thrift.Skip(chunkType);
                                return;
                            }
                            thrift.ReadStruct([&](int16_t metaField, uint8_t metaType) {
                                switch (metaField) {
                                case 4:
                                    leaf.Codec = thrift.ReadI32();
                                    return;
                                case 5:
                                    leaf.NumValues = thrift.ReadI64();
                                    return;
                                case 7:
                                    leaf.Size = thrift.ReadI64();
                                    return;
                                case 9:
                                    dataOffset = thrift.ReadI64();
                                    return;
                                case 11:
                                    dictionaryOffset = thrift.ReadI64();
                                    return;
                                default:
                                    thrift.Skip(metaType);
                                }
                            });
                        });
                        // A dictionary page comes before the data pages, so the chunk starts there
                        // if a dictionary offset is given. Offsets 4 and 60 give 4; a dictionary
                        // offset of 0 or none gives 60. With no data offset the start is -1, which
                        // ReadColumn refuses.
                        leaf.Start = dictionaryOffset > 0 && dictionaryOffset < dataOffset ? dictionaryOffset : dataOffset;
                    });
                });
            });
        } else {
            thrift.Skip(type);
        }
    });
    if (thrift.Failed())
        return Fail("footer " + thrift.Error());
    if (rows < 0 || nodes.empty())
        return Fail("footer holds no row count or schema");
    if (uint64_t(rows) > m_Limits.MaxRows)
        return Fail(std::to_string(rows) + " rows declared, more than the reader's limit of " + std::to_string(m_Limits.MaxRows));
    int64_t groupRows = 0;
    for (const RowGroup& group : m_RowGroups) {
        // Each group is held to the file's total, and the sum must equal it, so the counts
        // ReadColumn passes to Decode agree with m_Rows.
        if (group.Rows < 0 || group.Rows > rows)
            return Fail("a row group of " + std::to_string(group.Rows) + " rows in a file of " + std::to_string(rows));
        groupRows += group.Rows;
    }
    if (groupRows != rows)
        return Fail("footer holds " + std::to_string(rows) + " rows, its row groups " + std::to_string(groupRows));

    // The schema's tree: each group's children follow it, depth first.
    std::vector<std::pair<int32_t, int32_t>> open; // group, children still to come
    open.emplace_back(0, nodes[0].NumChildren);
    // Each element becomes a child of the innermost group still lacking one. For root(2), a(0),
    // b(1), c(0): a and b go to the root and b is opened, so c goes to b. At the end no group may
    // have children left to come.
    for (int32_t i = 1; i < int32_t(nodes.size()); ++i) {
        // Finished groups are closed only when the next element arrives, so during a step the
        // stack holds exactly the ancestors of the current element.
        while (!open.empty() && open.back().second == 0)
            open.pop_back();
        if (open.empty())
            return Fail("schema holds elements past its root's children");
        nodes[size_t(open.back().first)].Children.push_back(i);
        --open.back().second;
        if (nodes[size_t(i)].NumChildren < 0)
            return Fail("schema element '" + nodes[size_t(i)].Name + "' has a negative child count");
        if (nodes[size_t(i)].NumChildren > 0) {
            if (open.size() >= size_t(kMaxSchemaNesting))
                return Fail("schema nesting deeper than " + std::to_string(kMaxSchemaNesting));
            open.emplace_back(i, nodes[size_t(i)].NumChildren);
        }
    }
    for (const auto& [group, left] : open)
        if (left != 0)
            return Fail("schema element '" + nodes[size_t(group)].Name + "' lacks children");

    // Leaves in order, with their levels; a top-level field's shape from its nodes.
    auto addLeaves = [&](auto& self, int32_t index, int32_t definition, int32_t repetition) -> void {
        const SchemaNode& node = nodes[size_t(index)];
        if (node.Repetition == kOptional)
            ++definition;
        if (node.Repetition == kRepeated) {
            ++definition;
            ++repetition;
        }
        if (node.Children.empty()) {
            Leaf& leaf = m_Leaves.emplace_back();
            leaf.Type = static_cast<PhysicalType>(node.Type);
            leaf.MaxDefinition = definition;
            leaf.MaxRepetition = repetition;
            return;
        }
        for (int32_t child : node.Children)
            self(self, child, definition, repetition);
    };
    auto levelOf = [&](const SchemaNode& node, int32_t definition) {
        return definition + (node.Repetition == kOptional || node.Repetition == kRepeated ? 1 : 0);
    };
    for (int32_t top : nodes[0].Children) {
        const SchemaNode& field = nodes[size_t(top)];
        ColumnInfo& info = m_Columns.emplace_back();
        info.Name = field.Name;
        info.Nullable = field.Repetition == kOptional;
        // The index of the field's first leaf, noted before addLeaves appends to the list. A field
        // made of several leaves still takes up all of their indices, which keeps later columns in
        // step.
        m_ColumnLeaf.push_back(int32_t(m_Leaves.size()));
        addLeaves(addLeaves, top, 0, 0);
        // Taken only after addLeaves is done, as its appends may move the leaves.
        Leaf& leaf = m_Leaves[size_t(m_ColumnLeaf.back())];

        // A plain value, or up to two three-level LIST groups around one leaf.
        int32_t definition = 0;
        const SchemaNode* node = &field;
        int32_t depth = 0;
        bool readable = field.Repetition != kRepeated;
        // Each turn goes down one list: the group, its repeated child, then the element. For
        // optional lists two deep around an optional value, present and element are 1 and 2 for
        // the outer list, 3 and 4 for the inner one, and the maximum is 5. Any other shape ends
        // the loop as not readable.
        while (readable && !node->Children.empty()) {
            const SchemaNode& repeated = nodes[size_t(node->Children[0])];
            // The depth is tested before it is raised, so the two level arrays are indexed with 1
            // and 2 only.
            if (!IsListGroup(*node) || depth == 2 || node->Repetition == kRepeated || repeated.Repetition != kRepeated ||
                repeated.Children.size() != 1) {
                readable = false;
                break;
            }
            ++depth;
            definition = levelOf(*node, definition);
            leaf.PresentDefinition[depth] = definition;
            definition = levelOf(repeated, definition);
            leaf.ElementDefinition[depth] = definition;
            node = &nodes[size_t(repeated.Children[0])];
            if (node->Repetition == kRepeated)
                readable = false;
        }
        info.ListDepth = depth;
        info.Type = leaf.Type;
        // A column that cannot be read is still listed, and the file still opens; ReadColumn
        // refuses it when asked.
        info.Readable = readable && node->Children.empty() && IsDecodable(leaf.Type);
    }
    // Lets ReadColumn use a leaf index in any row group without a bounds check.
    for (size_t g = 0; g < m_RowGroups.size(); ++g)
        if (m_RowGroups[g].Leaves.size() != m_Leaves.size())
            return Fail("row group " + std::to_string(g) + " has " + std::to_string(m_RowGroups[g].Leaves.size()) +
                        " column chunks, the schema " + std::to_string(m_Leaves.size()) + " leaves");
    m_Rows = uint64_t(rows);
    return Status::Success();
}

// Decodes one column over all row groups into data, replacing what it held. It works in the
// reader's own m_Buffers, so two calls on one FileReader must not run at the same time.
Status FileReader::ReadColumn(std::string_view name, ColumnData& data)
{
    data.Clear();
    const int32_t index = FindColumn(name);
    if (index < 0)
        return Fail("no column '" + std::string(name) + "'");
    const ColumnInfo& info = m_Columns[size_t(index)];
    const std::string column = "column '" + info.Name + "'";
    if (!info.Readable)
        return Fail(column + " is not of a type the reader decodes");
    const int32_t leafIndex = m_ColumnLeaf[size_t(index)];
    const Leaf& leaf = m_Leaves[size_t(leafIndex)];
    data.Type = leaf.Type;
    data.ListDepth = info.ListDepth;
    // One decoder serves all row groups, which is what lets its entry count limit the column as a
    // whole.
    ChunkDecoder decoder(leaf, m_Limits, data, m_Buffers);
    uint32_t footerLength;
    std::memcpy(&footerLength, m_Bytes.data() + m_Bytes.size() - 8, 4);
    // The offset where the footer begins, which no chunk may cross. ParseFooter has already
    // checked this length against the file's size.
    const int64_t dataEnd = int64_t(m_Bytes.size() - 8 - footerLength);
    for (size_t g = 0; g < m_RowGroups.size(); ++g) {
        const std::string where = column + ", row group " + std::to_string(g);
        const LeafChunk& chunk = m_RowGroups[g].Leaves[size_t(leafIndex)];
        // Decode casts the codec number to the Codec enum, so other numbers must be stopped here.
        if (chunk.Codec != 0 && chunk.Codec != 1 && chunk.Codec != 2 && chunk.Codec != 6)
            return Fail(where + ": codec " + CodecNumberName(chunk.Codec) + " is not read (UNCOMPRESSED, SNAPPY, GZIP, ZSTD)");
        // The start must lie past the 4-byte magic. The size is compared with the space left
        // rather than added to the start, which could overflow. With the data ending at 900, a
        // chunk at 850 may have 50 bytes but not 51.
        if (chunk.Start < 4 || chunk.Size < 0 || chunk.Start > dataEnd || chunk.Size > dataEnd - chunk.Start)
            return Fail(where + ": column chunk at " + std::to_string(chunk.Start) + " of " + std::to_string(chunk.Size) +
                        " bytes runs past the data");
        int32_t page = 0;
        const uint8_t* begin = m_Bytes.data() + chunk.Start;
        std::string error = decoder.Decode(begin, begin + chunk.Size, chunk, m_RowGroups[g].Rows, page);
        if (!error.empty()) {
            // A failure in a later row group would otherwise leave the rows of the earlier ones
            // behind, looking like a shorter column.
            data.Clear();
            return Fail(where + (page >= 0 ? ", page " + std::to_string(page) : std::string()) + ": " + error);
        }
    }
    // The decoder writes only where each list starts, so the end of the last one is added once,
    // after all row groups. N rows give N + 1 offsets, and list i runs from offset i up to offset
    // i + 1; a file without rows gives a single 0.
    if (data.ListDepth >= 1)
        data.RowOffsets.push_back(data.ListDepth == 1 ? data.ValueCount() : data.InnerValidity.size());
    if (data.ListDepth == 2)
        data.InnerOffsets.push_back(data.ValueCount());
    return Status::Success();
}

} // namespace Tovin::Parquet
