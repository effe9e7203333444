#pragma once

#include <cstddef>

namespace lsp {

// The two directions of bytes a connection runs over.
class Stream {
public:
    virtual ~Stream() = default;
    // At most `size` bytes; 0 only at the end of the stream. Blocks until a byte arrives.
    virtual size_t read(char* buffer, size_t size) = 0;
    // All bytes or lsp::ConnectionError.
    virtual void write(const char* data, size_t size) = 0;
};

} // namespace lsp
