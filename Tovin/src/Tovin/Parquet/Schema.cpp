/*
 * Maps each column type to a fixed readable name.
 */
#include "Tovin/Parquet/Schema.h"

namespace Tovin::Parquet {

std::string_view ColumnTypeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Int64:
        return "int64";
    case ColumnType::Double:
        return "double";
    case ColumnType::Boolean:
        return "boolean";
    case ColumnType::String:
        return "string";
    case ColumnType::DoubleList:
        return "double list";
    case ColumnType::DoubleListList:
        return "double list list";
    }
    // Reached only by a value outside the enumerators; having no default case lets compilers warn
    // about an unhandled one.
    return "unknown";
}

} // namespace Tovin::Parquet
