#pragma once

#include <cstdint>

namespace Brenn {

// Bit flags; a message filter is a mask of them (15 admits all four).
enum class MessageLevel : int32_t {
    Trace = 1,
    Info = 2,
    Warn = 4,
    Error = 8,
    All = Trace | Info | Warn | Error,
};

constexpr MessageLevel operator|(MessageLevel a, MessageLevel b)
{
    return static_cast<MessageLevel>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr MessageLevel operator&(MessageLevel a, MessageLevel b)
{
    return static_cast<MessageLevel>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}

}
