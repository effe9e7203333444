/*
 * Drives the ONNX Runtime C API directly, without a session wrapper. The constructor builds
 * environment, options, session and both tensors in that order; Run can then be repeated, and
 * reads whatever the input vector holds at that moment. The tensors keep the vectors' data
 * pointers, so both vectors must outlive the object and must not reallocate; new inputs are
 * written over the old elements.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Tovin/Robotics/OnnxStatus.h"

namespace Tovin::Testing {

// A model run through ONNX Runtime's API by hand, as the engine's sessions stand for: one session (the
// runtime's default options, or those of the batch policies), one input and one output tensor over the
// caller's vectors, made once; Run writes the outputs in place.
class RawOnnxRun {
public:
    // The names are kept as pointers, so their strings must live as long as the object. rows must
    // be nonzero and divide both vector sizes.
    RawOnnxRun(const std::string& path, const char* inputName, const char* outputName, std::vector<float>& inputs,
               std::vector<float>& outputs, int64_t rows, bool batchPolicyOptions = false)
        : m_InputName(inputName), m_OutputName(outputName)
    {
        const OrtApi& api = Robotics::Onnx();
        using Robotics::OnnxCheck;
        OnnxCheck(api.CreateEnv(ORT_LOGGING_LEVEL_WARNING, "raw", &m_Env));
        OnnxCheck(api.CreateSessionOptions(&m_Options));
        if (batchPolicyOptions) {
            // One intra-op thread keeps the operators on the calling thread.
            OnnxCheck(api.SetIntraOpNumThreads(m_Options, 1));
            OnnxCheck(api.SetSessionGraphOptimizationLevel(m_Options, ORT_DISABLE_ALL));
            OnnxCheck(api.DisableCpuMemArena(m_Options));
            OnnxCheck(api.DisableMemPattern(m_Options));
            OnnxCheck(api.SetSessionExecutionMode(m_Options, ORT_SEQUENTIAL));
        }
        OnnxCheck(api.CreateSession(m_Env, path.c_str(), m_Options, &m_Session));
        OnnxCheck(api.CreateCpuMemoryInfo(OrtDeviceAllocator, OrtMemTypeDefault, &m_Memory));
        // Both shapes are {rows, values per row}: 12 inputs over 3 rows give {3, 4}.
        const int64_t in[2] = {rows, int64_t(inputs.size()) / rows}, out[2] = {rows, int64_t(outputs.size()) / rows};
        OnnxCheck(api.CreateTensorWithDataAsOrtValue(m_Memory, inputs.data(), inputs.size() * sizeof(float), in, 2,
                                                     ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &m_Input));
        OnnxCheck(api.CreateTensorWithDataAsOrtValue(m_Memory, outputs.data(), outputs.size() * sizeof(float), out, 2,
                                                     ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &m_Output));
    }
    ~RawOnnxRun()
    {
        const OrtApi& api = Robotics::Onnx();
        // Handles go in reverse order of creation, the environment last.
        api.ReleaseValue(m_Output);
        api.ReleaseValue(m_Input);
        api.ReleaseMemoryInfo(m_Memory);
        api.ReleaseSession(m_Session);
        api.ReleaseSessionOptions(m_Options);
        api.ReleaseEnv(m_Env);
    }
    // A copy would release the same handles a second time.
    RawOnnxRun(const RawOnnxRun&) = delete;
    RawOnnxRun& operator=(const RawOnnxRun&) = delete;

    void Run()
    {
        // m_Output already holds a tensor, so the runtime fills that one instead of allocating a
        // result.
        Robotics::OnnxCheck(
            Robotics::Onnx().Run(m_Session, nullptr, &m_InputName, &m_Input, 1, &m_OutputName, 1, &m_Output));
    }

private:
    const char* m_InputName;
    const char* m_OutputName;
    OrtEnv* m_Env = nullptr;
    OrtSessionOptions* m_Options = nullptr;
    OrtSession* m_Session = nullptr;
    OrtMemoryInfo* m_Memory = nullptr;
    OrtValue* m_Input = nullptr;
    OrtValue* m_Output = nullptr;
};

} // namespace Tovin::Testing
