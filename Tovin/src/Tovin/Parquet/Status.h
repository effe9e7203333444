#pragma once

#include <string>
#include <utility>

namespace Tovin::Parquet {

// The result of a writer call: ok, or the message saying which file or column failed and why.
struct Status {
    bool Ok = true;
    std::string Message;

    static Status Success() { return {}; }
    static Status Error(std::string message) { return {false, std::move(message)}; }
    explicit operator bool() const { return Ok; }
};

} // namespace Tovin::Parquet
