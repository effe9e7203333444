#pragma once

#include <stdexcept>

#include <onnxruntime_c_api.h>

namespace Tovin::Robotics {

// The ONNX Runtime function table this engine is written against.
constexpr uint32_t OnnxApiVersion = 18;

// ONNX Runtime's own message of a failed call.
class OnnxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The function table of OnnxApiVersion; the library answers it for as long as the process runs.
const OrtApi& Onnx();

// A non-null status becomes an OnnxError with its message; the status is released first.
void OnnxCheck(OrtStatus* status);

} // namespace Tovin::Robotics
