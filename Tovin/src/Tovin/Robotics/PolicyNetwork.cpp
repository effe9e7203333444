/*
 * Runs ONNX policies over batches of observations through the ONNX Runtime C API. Load builds a
 * network, lets CreateSession set up the environment, options, session and tensor names, and
 * registers it under its name for IsLoaded to find. BatchInference then wraps the caller's arrays
 * as tensors and runs the session on them. Runtime calls that return a status go through
 * OnnxCheck; Load, CreateSession and BatchInference catch the resulting OnnxError and turn it into
 * a log line.
 */
#include "Tovin/Robotics/PolicyNetwork.h"

#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include "Tovin/Core/Log.h"
#include "Tovin/Robotics/OnnxStatus.h"

namespace Tovin::Robotics {

namespace {

// Networks by policy name; filled by Load, emptied only at process exit.
std::map<std::string, std::unique_ptr<PolicyNetwork>>& Networks()
{
    static std::map<std::string, std::unique_ptr<PolicyNetwork>> s_PolicyNetworks;
    return s_PolicyNetworks;
}

} // namespace

PolicyNetwork::PolicyNetwork()
{
    OnnxCheck(Onnx().CreateCpuMemoryInfo(OrtDeviceAllocator, OrtMemTypeDefault, &m_MemoryInfo));
}

// Handles go in reverse order of dependence: the tensors first, and the session before the
// environment it was created in.
PolicyNetwork::~PolicyNetwork()
{
    ReleaseTensors();
    m_InputNamePtrs.clear();
    m_OutputNamePtrs.clear();
    m_InputNames.clear();
    m_OutputNames.clear();
    const OrtApi& api = Onnx();
    if (m_MemoryInfo)
        api.ReleaseMemoryInfo(m_MemoryInfo);
    if (m_SessionOptions)
        api.ReleaseSessionOptions(m_SessionOptions);
    if (m_Session)
        api.ReleaseSession(m_Session);
    if (m_Env)
        api.ReleaseEnv(m_Env);
}

bool PolicyNetwork::Load(const std::string& name, const std::string& path, int32_t obsDim, int32_t actDim)
{
    // The name alone decides. The path and dimensions of a repeated call are not compared with
    // those of the network already registered.
    if (Networks().contains(name)) {
        TV_WARN("Policy '{}' is already loaded.", name);
        return true;
    }
    // Held locally until CreateSession succeeds, so an early return destroys the half-built
    // network and the name stays free for another attempt.
    std::unique_ptr<PolicyNetwork> network;
    try {
        network = std::make_unique<PolicyNetwork>();
    } catch (const OnnxError& e) {
        TV_ERROR("ONNX Error: {}", e.what());
        return false;
    }
    if (!network->CreateSession(path, obsDim, actDim))
        return false;
    Networks().emplace(name, std::move(network));
    return true;
}

// The registry keeps ownership. Later loads do not move the network, since the map holds it by
// pointer, but a pointer obtained here dangles after UnloadAllForTests.
PolicyNetwork* PolicyNetwork::IsLoaded(const std::string& name)
{
    const auto it = Networks().find(name);
    return it == Networks().end() ? nullptr : it->second.get();
}

void PolicyNetwork::UnloadAllForTests() { Networks().clear(); }

// Needs m_Session. Fills the string list and the parallel list of C pointers that Run takes; the
// pointers refer into the strings, so the string list must not be changed afterwards without
// rebuilding them.
void PolicyNetwork::ReadNames(bool inputs)
{
    const OrtApi& api = Onnx();
    OrtAllocator* allocator = nullptr;
    OnnxCheck(api.GetAllocatorWithDefaultOptions(&allocator));
    size_t count = 0;
    OnnxCheck(inputs ? api.SessionGetInputCount(m_Session, &count) : api.SessionGetOutputCount(m_Session, &count));
    std::vector<std::string>& names = inputs ? m_InputNames : m_OutputNames;
    std::vector<const char*>& pointers = inputs ? m_InputNamePtrs : m_OutputNamePtrs;
    names.assign(count, {});
    pointers.assign(count, nullptr);
    for (size_t i = 0; i < count; i++) {
        char* text = nullptr;
        OnnxCheck(inputs ? api.SessionGetInputName(m_Session, i, allocator, &text)
                         : api.SessionGetOutputName(m_Session, i, allocator, &text));
        // The runtime allocates the name with the given allocator, so it is copied first and then
        // returned to that same allocator.
        names[i] = text ? text : "";
        OnnxCheck(api.AllocatorFree(allocator, text));
    }
    // Pointed at only once the list no longer moves.
    for (size_t i = 0; i < count; i++)
        pointers[i] = names[i].c_str();
}

bool PolicyNetwork::CreateSession(const std::string& path, int32_t obsDim, int32_t actDim)
{
    // Stored before any check, so the dimensions are set even when the session cannot be created.
    m_ObsDim = obsDim;
    m_ActDim = actDim;
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    // A missing file, or a path that runs through something that is not a directory, is left to
    // the not-found message below; other errors, such as a denied permission, are reported with
    // their own text.
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
        TV_ERROR("PolicyNetwork Error: cannot access '{}': {}", path, error.message());
        return false;
    }
    if (!exists) {
        TV_ERROR("PolicyNetwork Error: File not found at '{}'", path);
        return false;
    }
    try {
        const OrtApi& api = Onnx();
        // Each handle is created into a local and replaces the member only after its check passed,
        // so a failed creation never overwrites a member with an invalid handle.
        OrtEnv* env = nullptr;
        OnnxCheck(api.CreateEnv(ORT_LOGGING_LEVEL_WARNING, "RobotPolicy", &env));
        if (m_Env)
            api.ReleaseEnv(m_Env);
        m_Env = env;
        OnnxCheck(api.SetLanguageProjection(m_Env, ORT_PROJECTION_CPLUSPLUS));

        OrtSessionOptions* options = nullptr;
        OnnxCheck(api.CreateSessionOptions(&options));
        if (m_SessionOptions)
            api.ReleaseSessionOptions(m_SessionOptions);
        m_SessionOptions = options;
        OnnxCheck(api.SetIntraOpNumThreads(m_SessionOptions, 1));
        OnnxCheck(api.SetSessionGraphOptimizationLevel(m_SessionOptions, ORT_DISABLE_ALL));
        OnnxCheck(api.DisableCpuMemArena(m_SessionOptions));
        OnnxCheck(api.DisableMemPattern(m_SessionOptions));
        OnnxCheck(api.SetSessionExecutionMode(m_SessionOptions, ORT_SEQUENTIAL));

        OrtSession* session = nullptr;
        OnnxCheck(api.CreateSession(m_Env, path.c_str(), m_SessionOptions, &session));
        if (m_Session)
            api.ReleaseSession(m_Session);
        m_Session = session;

        ReadNames(true);
        ReadNames(false);
    } catch (const OnnxError& e) {
        TV_ERROR("ONNX Error: {}", e.what());
        return false;
    }
    // A run feeds the first input and reads the first output.
    if (m_InputNames.empty() || m_OutputNames.empty()) {
        TV_ERROR("ONNX Error: model '{}' has no input or no output", path);
        return false;
    }
    TV_INFO("Loaded Policy: {}", path);
    return true;
}

void PolicyNetwork::ReleaseTensors()
{
    if (m_Input)
        Onnx().ReleaseValue(m_Input);
    if (m_Output)
        Onnx().ReleaseValue(m_Output);
    // A batch of 0 can never match a later request, because BatchInference turns away batches of 0
    // or less before wrapping.
    m_Input = m_Output = nullptr;
    m_WrappedObservations = nullptr;
    m_WrappedActions = nullptr;
    m_WrappedBatch = 0;
}

void PolicyNetwork::WrapArrays(const float* observations, float* actions, int32_t batch)
{
    // Compares addresses, not contents. The tensors view the caller's memory, so new values
    // written into the same arrays are seen without rebuilding; the same arrays with batch 32
    // after batch 64 do rebuild, because the shape differs.
    if (m_Input && observations == m_WrappedObservations && actions == m_WrappedActions && batch == m_WrappedBatch)
        return;
    ReleaseTensors();
    const OrtApi& api = Onnx();
    const int64_t inputShape[2] = {batch, m_ObsDim};
    const int64_t outputShape[2] = {batch, m_ActDim};
    // The sizes are in bytes and multiplied in 64 bits: batch 4 with 48 observations gives shape
    // {4, 48} and 4 * 48 * 4 = 768 bytes. The const_cast is there because the C API takes a
    // non-const pointer.
    OnnxCheck(api.CreateTensorWithDataAsOrtValue(
        m_MemoryInfo, const_cast<float*>(observations), size_t(int64_t(batch) * m_ObsDim) * sizeof(float), inputShape,
        2, ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &m_Input));
    OnnxCheck(api.CreateTensorWithDataAsOrtValue(m_MemoryInfo, actions, size_t(int64_t(batch) * m_ActDim) * sizeof(float),
                                                 outputShape, 2, ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &m_Output));
    // Recorded only after both tensors exist, so a failure halfway is not mistaken for a finished
    // wrap.
    m_WrappedObservations = observations;
    m_WrappedActions = actions;
    m_WrappedBatch = batch;
}

void PolicyNetwork::BatchInference(const float* observations, float* actions, int32_t batch)
{
    if (!m_Session || batch <= 0)
        return;
    try {
        WrapArrays(observations, actions, batch);
        // The output tensor is passed in already made, so the runtime writes its results straight
        // into the caller's actions. Only the first input and the first output name are used.
        OnnxCheck(Onnx().Run(m_Session, nullptr, m_InputNamePtrs.data(), &m_Input, 1, m_OutputNamePtrs.data(), 1,
                             &m_Output));
    } catch (const OnnxError& e) {
        // Dropping the tensors makes the next call wrap its arrays afresh instead of reusing those
        // of the failed run.
        ReleaseTensors();
        TV_ERROR("Inference Failed: {}", e.what());
    }
}

} // namespace Tovin::Robotics
