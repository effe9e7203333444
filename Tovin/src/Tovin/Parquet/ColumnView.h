#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "Tovin/Parquet/Schema.h"

namespace Tovin::Parquet {

// One column of a row group or table over the caller's memory, which must stay valid during the write
// call. Values have one slot per row (a list: ListWidth slots per row), null rows included; the
// slots of null rows are not read.
struct ColumnView {
    ColumnType Type = ColumnType::Int64;
    std::span<const int64_t> Int64s;
    std::span<const double> Doubles;            // Double values, or a list's values row after row
    std::span<const uint8_t> Booleans;          // non-zero is true
    std::span<const std::string_view> Strings;  // UTF-8
    int32_t ListWidth = 0;
    int32_t InnerWidth = 0;                     // DoubleListList: doubles per inner list
    std::span<const uint8_t> Validity;          // empty: no null; else one entry per row, 0 is null

    static ColumnView Int64(std::span<const int64_t> values, std::span<const uint8_t> validity = {});
    static ColumnView Double(std::span<const double> values, std::span<const uint8_t> validity = {});
    static ColumnView Boolean(std::span<const uint8_t> values, std::span<const uint8_t> validity = {});
    static ColumnView String(std::span<const std::string_view> values, std::span<const uint8_t> validity = {});
    static ColumnView DoubleList(std::span<const double> values, int32_t width, std::span<const uint8_t> validity = {});
    static ColumnView DoubleListList(std::span<const double> values, int32_t width, int32_t innerWidth,
                                     std::span<const uint8_t> validity = {});

    // The doubles of one row of a list column: ListWidth, times InnerWidth for a list of lists.
    uint64_t RowWidth() const;

    // Entries of the value span.
    uint64_t ValueCount() const;
    // The rows this column holds by itself; a list of width 0 knows them only from its validity.
    uint64_t ImpliedRows() const;
    bool IsValid(uint64_t row) const { return Validity.empty() || Validity[row] != 0; }
    // The view of rows [first, first + count); the column must hold them.
    ColumnView Slice(uint64_t first, uint64_t count) const;
};

} // namespace Tovin::Parquet
