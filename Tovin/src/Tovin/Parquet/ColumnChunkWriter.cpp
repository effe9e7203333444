/*
 * Cuts one column into v1 data pages and fills the chunk's footer entry as the pages go out. Write
 * resets the metadata, computes statistics, then lets PageRows pick row ranges that WritePage
 * turns into bytes one after another. A page passes through BuildLevels, PlainValues,
 * EncodeValues, optional compression and the header, in that order, because later steps read sizes
 * and buffers left by earlier ones. The member buffers are refilled for the next page, so the
 * pointers the value steps return hold only within one WritePage call.
 */
#include "Tovin/Parquet/ColumnChunkWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Tovin/Parquet/Codecs.h"
#include "Tovin/Parquet/LevelEncoding.h"
#include "Tovin/Parquet/ValueEncoding.h"

namespace Tovin::Parquet {

namespace {
// Definition levels of the three-level list leaf: 0 null list, 1 empty list, 3 a value (the element is
// optional, so 2 would be a null element, which is never written).
constexpr uint8_t kListNull = 0;
constexpr uint8_t kListEmpty = 1;
constexpr uint8_t kListValue = 3;
// A list of lists: 0 null row, 1 empty outer list, 3 an empty inner list, 5 a value (2 and 4, a null inner
// list or element, are never written).
constexpr uint8_t kNestedEmptyInner = 3;
constexpr uint8_t kNestedValue = 5;

// Looks only at the given rows, so a page without nulls can still be taken straight from the
// caller's memory when other pages of the column have some.
bool HasNull(const ColumnView& column, uint64_t first, uint64_t count)
{
    if (column.Validity.empty())
        return false;
    for (uint64_t r = first; r < first + count; ++r)
        if (column.Validity[r] == 0)
            return true;
    return false;
}

// Shifts put the low byte first on any host: 0x01020304 becomes 04 03 02 01.
void AppendU32(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                        static_cast<uint8_t>(value >> 24)};
    out.insert(out.end(), bytes, bytes + 4);
}

void AppendLevels(const std::vector<uint8_t>& levels, uint32_t bitWidth, std::vector<uint8_t>& out)
{
    // The length is known only after encoding, so four bytes are reserved here and patched below.
    // An offset is kept rather than a pointer because the append may reallocate the vector.
    size_t lengthAt = out.size();
    AppendU32(out, 0);
    AppendHybridLevels(levels.data(), levels.size(), bitWidth, out);
    // The length leaves out its own four bytes: if out grew from 10 to 17 bytes, the levels take
    // 3.
    uint32_t length = static_cast<uint32_t>(out.size() - lengthAt - 4);
    std::memcpy(out.data() + lengthAt, &length, 4); // little-endian host
}

template <typename T> std::string PlainBytes(T value)
{
    std::string bytes(sizeof(T), '\0');
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// Row r starts at element r * width, and a null row still owns its slots in the source, so it is
// stepped over as a whole. With width 2 and row 1 of 3 null, elements 0, 1, 4 and 5 are copied.
template <typename T> void AppendCompacted(const ColumnView& column, const T* values, uint64_t first, uint64_t count,
                                           uint64_t width, std::vector<uint8_t>& out)
{
    for (uint64_t r = first; r < first + count; ++r) {
        if (!column.IsValid(r))
            continue;
        const auto* bytes = reinterpret_cast<const uint8_t*>(values + r * width);
        out.insert(out.end(), bytes, bytes + width * sizeof(T));
    }
}
} // namespace

void ComputeStatistics(const ColumnView& column, uint64_t rows, ColumnChunkMetadata& metadata)
{
    metadata.NullCount = 0;
    metadata.HasMinMax = false;
    // A plain Double column is treated as a list of one, so the loop over doubles below serves
    // both.
    uint64_t width = IsListType(column.Type) ? column.RowWidth() : 1;
    // Every level entry without a value counts: null cells, and empty lists at a list's leaf.
    bool emptyLists = IsListType(column.Type) && width == 0;
    for (uint64_t r = 0; r < rows; ++r)
        if (emptyLists || !column.IsValid(r))
            ++metadata.NullCount;

    if (column.Type == ColumnType::Int64) {
        // The bounds start inverted so that the first valid value replaces both. If every row is
        // null they stay inverted, which is why they are stored only when any is set.
        int64_t low = std::numeric_limits<int64_t>::max(), high = std::numeric_limits<int64_t>::min();
        bool any = false;
        for (uint64_t r = 0; r < rows; ++r) {
            if (!column.IsValid(r))
                continue;
            low = std::min(low, column.Int64s[r]);
            high = std::max(high, column.Int64s[r]);
            any = true;
        }
        if (any) {
            metadata.HasMinMax = true;
            metadata.MinValue = PlainBytes(low);
            metadata.MaxValue = PlainBytes(high);
        }
        return;
    }
    // Boolean and String chunks get a null count but no minimum or maximum.
    if (column.Type != ColumnType::Double && !IsListType(column.Type))
        return;
    double low = std::numeric_limits<double>::infinity(), high = -std::numeric_limits<double>::infinity();
    bool any = false;
    for (uint64_t r = 0; r < rows; ++r) {
        if (!column.IsValid(r))
            continue;
        const double* values = column.Doubles.data() + r * width;
        for (uint64_t k = 0; k < width; ++k) {
            double value = values[k];
            // NaN has no place in an ordering, so it neither moves the bounds nor counts as a
            // value found; a column of nothing but NaN ends without a range.
            if (std::isnan(value))
                continue;
            low = std::min(low, value);
            high = std::max(high, value);
            any = true;
        }
    }
    if (!any)
        return;
    // Zero compares equal in both signs: widen the range so a reader's filter keeps either.
    if (low == 0.0)
        low = -0.0;
    // The test also holds for -0.0, so a column of zeros of either sign gets the range -0.0 to
    // 0.0.
    if (high == 0.0)
        high = 0.0;
    metadata.HasMinMax = true;
    metadata.MinValue = PlainBytes(low);
    metadata.MaxValue = PlainBytes(high);
}

// Picks how many rows from first on go into the next page, by their PLAIN size before encoding and
// compression. At least one row is taken while rows remain, even if it exceeds the limit alone;
// otherwise the loop in Write would not advance.
uint64_t ColumnChunkWriter::PageRows(const ColumnView& column, uint64_t first, uint64_t rows) const
{
    uint64_t limit = std::max<uint64_t>(m_Options.MaxPageValueBytes, 1);
    if (column.Type == ColumnType::String) {
        uint64_t bytes = 0, count = 0;
        while (first + count < rows) {
            uint64_t row = first + count;
            // The 4 is the length prefix PlainValues writes before each string; a null row adds no
            // value bytes. With a limit of 10, "abc" takes 7 and "de" would add 6, so the page
            // ends after "abc".
            uint64_t size = column.IsValid(row) ? 4 + column.Strings[row].size() : 0;
            if (count > 0 && bytes + size > limit)
                break;
            bytes += size;
            ++count;
        }
        return count;
    }
    uint64_t rowBytes = 8;
    if (column.Type == ColumnType::Boolean)
        rowBytes = 1;
    else if (IsListType(column.Type))
        rowBytes = std::max<uint64_t>(8 * column.RowWidth(), 1);
    // Nulls are charged as full rows here, so the count needs no scan. A limit of 1000 gives 125
    // Int64 rows, or 41 rows of a list of 3 doubles (1000 / 24).
    return std::min(rows - first, std::max<uint64_t>(limit / rowBytes, 1));
}

bool ColumnChunkWriter::Write(const Field& field, const ColumnView& column, uint64_t rows, PageSink& sink,
                              ColumnChunkMetadata& metadata)
{
    // WritePage adds to the totals, so they must start from zero when the caller reuses the
    // object.
    metadata = {};
    // Must be read before the first page is written, since the footer points readers at that
    // page's header.
    metadata.DataPageOffset = sink.Position();
    metadata.Compression = m_Options.Compression;
    metadata.ValueEncoding = ValueEncodingOf(column.Type);
    ComputeStatistics(column, rows, metadata);
    uint64_t first = 0;
    // The body runs once even for zero rows, so an empty column still gets one page, with no
    // values in it.
    do {
        uint64_t count = PageRows(column, first, rows);
        if (!WritePage(column, first, count, first == 0 && count == rows, sink, metadata))
            return false;
        first += count;
    } while (first < rows);
    return true;
}

// Flat columns get one definition level per row, 1 for a value and 0 for null, and leave the
// repetition levels empty. Lists get one entry in both arrays per element, or a single entry for a
// row without elements.
void ColumnChunkWriter::BuildLevels(const ColumnView& column, uint64_t first, uint64_t count)
{
    m_RepetitionLevels.clear();
    m_DefinitionLevels.clear();
    if (column.Type == ColumnType::DoubleListList) {
        BuildNestedLevels(column, first, count);
        return;
    }
    if (column.Type != ColumnType::DoubleList) {
        if (column.Validity.empty())
            m_DefinitionLevels.assign(count, 1);
        else
            for (uint64_t r = first; r < first + count; ++r)
                m_DefinitionLevels.push_back(column.Validity[r] != 0 ? 1 : 0);
        return;
    }
    uint64_t width = static_cast<uint64_t>(column.ListWidth);
    for (uint64_t r = first; r < first + count; ++r) {
        if (!column.IsValid(r) || width == 0) {
            m_RepetitionLevels.push_back(0);
            m_DefinitionLevels.push_back(column.IsValid(r) ? kListEmpty : kListNull);
            continue;
        }
        m_RepetitionLevels.push_back(0);
        // Repetition 0 opens a row and 1 continues it: a row of width 3 gives repetition 0 1 1 and
        // definition 3 3 3. The width is at least 1 here, so the subtraction cannot wrap.
        m_RepetitionLevels.insert(m_RepetitionLevels.end(), width - 1, 1);
        m_DefinitionLevels.insert(m_DefinitionLevels.end(), width, kListValue);
    }
}

// Repetition 0 starts a row, 1 a further inner list, and 2 a further double in the same inner
// list. Two inner lists of 3 doubles give 0 2 2 1 2 2, with definition 5 six times.
void ColumnChunkWriter::BuildNestedLevels(const ColumnView& column, uint64_t first, uint64_t count)
{
    const uint64_t width = static_cast<uint64_t>(std::max(column.ListWidth, 0));
    const uint64_t inner = static_cast<uint64_t>(std::max(column.InnerWidth, 0));
    for (uint64_t r = first; r < first + count; ++r) {
        if (!column.IsValid(r) || width == 0) {
            m_RepetitionLevels.push_back(0);
            m_DefinitionLevels.push_back(column.IsValid(r) ? kListEmpty : kListNull);
            continue;
        }
        for (uint64_t list = 0; list < width; ++list) {
            const uint8_t listRepetition = list == 0 ? 0 : 1;
            // An inner list without doubles still needs an entry of its own, or the reader would
            // lose count of the lists: a row of two gives repetition 0 1 and definition 3 3.
            if (inner == 0) {
                m_RepetitionLevels.push_back(listRepetition);
                m_DefinitionLevels.push_back(kNestedEmptyInner);
                continue;
            }
            m_RepetitionLevels.push_back(listRepetition);
            m_RepetitionLevels.insert(m_RepetitionLevels.end(), inner - 1, 2);
            m_DefinitionLevels.insert(m_DefinitionLevels.end(), inner, kNestedValue);
        }
    }
}

std::pair<const uint8_t*, size_t> ColumnChunkWriter::PlainValues(const ColumnView& column, uint64_t first, uint64_t count)
{
    m_Values.clear();
    // Without nulls the numeric columns need no copy, because the slots already are the PLAIN
    // bytes. Nulls have no value bytes in a page, so their slots must be squeezed out. Boolean and
    // String pages are built in m_Values either way.
    bool nulls = HasNull(column, first, count);
    switch (column.Type) {
    case ColumnType::Int64:
        if (!nulls)
            return {reinterpret_cast<const uint8_t*>(column.Int64s.data() + first), count * sizeof(int64_t)};
        AppendCompacted(column, column.Int64s.data(), first, count, 1, m_Values);
        break;
    case ColumnType::Double:
    case ColumnType::DoubleList:
    case ColumnType::DoubleListList: {
        uint64_t width = column.Type == ColumnType::Double ? 1 : column.RowWidth();
        if (!nulls)
            return {reinterpret_cast<const uint8_t*>(column.Doubles.data() + first * width), count * width * sizeof(double)};
        AppendCompacted(column, column.Doubles.data(), first, count, width, m_Values);
        break;
    }
    case ColumnType::Boolean: {
        // Valid rows are gathered first as one byte each, because packing must see them without
        // the gaps of null rows.
        std::vector<uint8_t> bits;
        bits.reserve(count);
        for (uint64_t r = first; r < first + count; ++r)
            if (column.IsValid(r))
                bits.push_back(column.Booleans[r] != 0 ? 1 : 0);
        AppendBitPacked(bits.data(), bits.size(), 1, m_Values);
        break;
    }
    case ColumnType::String:
        for (uint64_t r = first; r < first + count; ++r) {
            if (!column.IsValid(r))
                continue;
            std::string_view text = column.Strings[r];
            // A string is stored as its length and then its bytes, without a terminator: "ab"
            // becomes 02 00 00 00 61 62.
            AppendU32(m_Values, static_cast<uint32_t>(text.size()));
            m_Values.insert(m_Values.end(), text.begin(), text.end());
        }
        break;
    }
    return {m_Values.data(), m_Values.size()};
}

// The encoding comes from the same function that filled metadata.ValueEncoding, so the bytes match
// what the page header announces. The value count follows from the byte count, 24 bytes being 3
// values, and thus leaves nulls out. The result has its own buffer because plain may point into
// m_Values.
std::pair<const uint8_t*, size_t> ColumnChunkWriter::EncodeValues(const ColumnView& column, const uint8_t* plain, size_t plainBytes)
{
    m_EncodedValues.clear();
    switch (ValueEncodingOf(column.Type)) {
    case Encoding::DeltaBinaryPacked:
        AppendDeltaBinaryPacked(plain, plainBytes / sizeof(int64_t), m_EncodedValues);
        break;
    case Encoding::ByteStreamSplit:
        AppendByteStreamSplit(plain, plainBytes / sizeof(double), sizeof(double), m_EncodedValues);
        break;
    default:
        return {plain, plainBytes};
    }
    return {m_EncodedValues.data(), m_EncodedValues.size()};
}

bool ColumnChunkWriter::WritePage(const ColumnView& column, uint64_t first, uint64_t count, bool wholeChunk, PageSink& sink,
                                  ColumnChunkMetadata& metadata)
{
    BuildLevels(column, first, count);
    m_EncodedLevels.clear();
    const bool nested = column.Type == ColumnType::DoubleListList;
    // Repetition levels come before definition levels in the page, and flat columns have none. The
    // bit widths fit the largest level: 2 needs two bits for nested repetition, 5 needs three for
    // nested definition.
    if (IsListType(column.Type))
        AppendLevels(m_RepetitionLevels, nested ? 2 : 1, m_EncodedLevels);
    AppendLevels(m_DefinitionLevels, nested ? 3 : column.Type == ColumnType::DoubleList ? 2 : 1, m_EncodedLevels);
    auto [plain, plainBytes] = PlainValues(column, first, count);
    auto [values, valueBytes] = EncodeValues(column, plain, plainBytes);

    DataPageHeader page;
    // Counts level entries, not stored values: a null row and a row of 2 doubles make 3.
    page.NumValues = static_cast<int32_t>(m_DefinitionLevels.size());
    page.ValueEncoding = metadata.ValueEncoding;
    page.UncompressedSize = static_cast<int32_t>(m_EncodedLevels.size() + valueBytes);
    // Taken before the fallback below can change metadata.Compression. It stays true after the
    // swap, so the write further down still sends m_Compressed, which then holds the raw bytes.
    bool compress = metadata.Compression != Codec::Uncompressed;
    if (compress) {
        // Page v1 compresses the levels together with the values.
        m_EncodedLevels.insert(m_EncodedLevels.end(), values, values + valueBytes);
        if (!m_Compressor.Compress(m_EncodedLevels.data(), m_EncodedLevels.size(), m_Compressed))
            return false;
        page.CompressedSize = static_cast<int32_t>(m_Compressed.size());
        // The codec belongs to the chunk: only a chunk of this one page can do without it.
        if (wholeChunk && m_Compressed.size() >= m_EncodedLevels.size()) {
            // Reached also when the sizes are equal. If 100 bytes come out as 104, the page is
            // stored as its 100 raw bytes and the footer names no codec.
            metadata.Compression = Codec::Uncompressed;
            m_Compressed.swap(m_EncodedLevels); // the page's bytes as they are
            page.CompressedSize = page.UncompressedSize;
        }
    } else {
        page.CompressedSize = page.UncompressedSize;
    }
    // The header holds both sizes, so it can be serialized only after compression although it goes
    // to the sink first.
    m_Header.clear();
    SerializePageHeader(page, m_Header);

    bool written = sink.Write(m_Header.data(), m_Header.size());
    // Without compression the levels and values go out as two writes, which saves copying the
    // values behind the levels.
    if (compress)
        written = written && sink.Write(m_Compressed.data(), m_Compressed.size());
    else
        written = written && sink.Write(m_EncodedLevels.data(), m_EncodedLevels.size()) && sink.Write(values, valueBytes);
    metadata.NumValues += page.NumValues;
    // The header is never compressed, so its size counts in both totals: a 20-byte header with a
    // 100-byte body compressed to 60 adds 120 and 80.
    metadata.TotalUncompressedSize += static_cast<int64_t>(m_Header.size()) + page.UncompressedSize;
    metadata.TotalCompressedSize += static_cast<int64_t>(m_Header.size()) + page.CompressedSize;
    return written;
}

} // namespace Tovin::Parquet
