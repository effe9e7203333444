#pragma once

#include <cstdint>

namespace Brenn {

// Argument type codes of the invoke and create entry points; mirrored by the managed TypeCode enum.
enum class TypeCode : int32_t {
    Auto = 0, // by the declared parameter type: a struct read from the pointer, a pointer as is, a class as a GC handle
    SByte = 1,
    Byte = 2,
    Int16 = 3,
    UInt16 = 4,
    Int32 = 5,
    UInt32 = 6,
    Int64 = 7,
    UInt64 = 8,
    Single = 9,
    Double = 10,
    Bool = 11, // as int32
    String = 12, // a Brenn::String
    IntPtr = 13,
    GCHandle = 14,
};

}
