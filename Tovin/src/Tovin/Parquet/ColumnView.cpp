/*
 * Builds typed views over the caller's arrays and does the row arithmetic for them. The factories
 * set the type together with the one value span that belongs to it, and the other methods choose
 * the span by that type. List columns keep their doubles in one flat span, so RowWidth is the
 * factor between rows and doubles that ImpliedRows and Slice rely on.
 */
#include "Tovin/Parquet/ColumnView.h"

namespace Tovin::Parquet {

ColumnView ColumnView::Int64(std::span<const int64_t> values, std::span<const uint8_t> validity)
{
    ColumnView view;
    view.Type = ColumnType::Int64;
    view.Int64s = values;
    view.Validity = validity;
    return view;
}

ColumnView ColumnView::Double(std::span<const double> values, std::span<const uint8_t> validity)
{
    ColumnView view;
    view.Type = ColumnType::Double;
    view.Doubles = values;
    view.Validity = validity;
    return view;
}

ColumnView ColumnView::Boolean(std::span<const uint8_t> values, std::span<const uint8_t> validity)
{
    ColumnView view;
    view.Type = ColumnType::Boolean;
    view.Booleans = values;
    view.Validity = validity;
    return view;
}

ColumnView ColumnView::String(std::span<const std::string_view> values, std::span<const uint8_t> validity)
{
    ColumnView view;
    view.Type = ColumnType::String;
    view.Strings = values;
    view.Validity = validity;
    return view;
}

ColumnView ColumnView::DoubleList(std::span<const double> values, int32_t width, std::span<const uint8_t> validity)
{
    ColumnView view;
    view.Type = ColumnType::DoubleList;
    view.Doubles = values;
    view.ListWidth = width;
    view.Validity = validity;
    return view;
}

ColumnView ColumnView::DoubleListList(std::span<const double> values, int32_t width, int32_t innerWidth,
                                      std::span<const uint8_t> validity)
{
    ColumnView view = DoubleList(values, width, validity);
    view.Type = ColumnType::DoubleListList;
    view.InnerWidth = innerWidth;
    return view;
}

// Zero or negative widths count as 0, so a bad width cannot turn into a huge unsigned number. A
// list of 3 inner lists of 2 doubles gives 6; a type without lists gives its ListWidth, 0 by
// default.
uint64_t ColumnView::RowWidth() const
{
    const uint64_t width = ListWidth > 0 ? static_cast<uint64_t>(ListWidth) : 0;
    if (Type != ColumnType::DoubleListList)
        return width;
    return width * (InnerWidth > 0 ? static_cast<uint64_t>(InnerWidth) : 0);
}

uint64_t ColumnView::ValueCount() const
{
    switch (Type) {
    case ColumnType::Int64:
        return Int64s.size();
    case ColumnType::Boolean:
        return Booleans.size();
    case ColumnType::String:
        return Strings.size();
    case ColumnType::Double:
    case ColumnType::DoubleList:
    case ColumnType::DoubleListList:
        break;
    }
    return Doubles.size();
}

uint64_t ColumnView::ImpliedRows() const
{
    if (!IsListType(Type))
        return ValueCount();
    // The division drops an incomplete last row: 13 doubles at 6 per row give 2 rows. The test for
    // zero width also guards the division.
    if (RowWidth() > 0)
        return ValueCount() / RowWidth();
    return Validity.size();
}

ColumnView ColumnView::Slice(uint64_t first, uint64_t count) const
{
    ColumnView view = *this;
    // An empty validity means no nulls and must stay empty, as it has no entries to cut.
    if (!Validity.empty())
        view.Validity = Validity.subspan(first, count);
    switch (Type) {
    case ColumnType::Int64:
        view.Int64s = Int64s.subspan(first, count);
        break;
    case ColumnType::Boolean:
        view.Booleans = Booleans.subspan(first, count);
        break;
    case ColumnType::String:
        view.Strings = Strings.subspan(first, count);
        break;
    case ColumnType::Double:
        view.Doubles = Doubles.subspan(first, count);
        break;
    case ColumnType::DoubleList:
    case ColumnType::DoubleListList: {
        // Rows are scaled to doubles: with 6 per row, rows 2 to 4 start at double 12 and cover 18.
        uint64_t width = RowWidth();
        view.Doubles = Doubles.subspan(first * width, count * width);
        break;
    }
    }
    return view;
}

} // namespace Tovin::Parquet
