#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace lsp {

// The JSON-RPC error codes the kit sends or reads.
namespace ErrorCodes {
    inline constexpr int32_t InvalidRequest = -32600;
    inline constexpr int32_t MethodNotFound = -32601;
    inline constexpr int32_t InvalidParams = -32602;
    inline constexpr int32_t InternalError = -32603;
}

// An error answer of the other side to one of our requests; its text is the answer's message.
class ResponseError : public std::runtime_error {
public:
    ResponseError(int32_t code, const std::string& message) : std::runtime_error(message), m_Code(code) {}
    int32_t code() const { return m_Code; }

private:
    int32_t m_Code;
};

// The connection can carry no further message: its stream ended or a frame was refused.
class ConnectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The server process could not be started.
class ProcessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace lsp
