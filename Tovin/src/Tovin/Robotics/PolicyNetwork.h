#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct OrtEnv;
struct OrtSession;
struct OrtSessionOptions;
struct OrtMemoryInfo;
struct OrtValue;

namespace Tovin::Robotics {

// One ONNX policy that scripts run over a whole batch of observations at a time, loaded once per name and
// kept until the process ends. A run wraps the caller's arrays as its input and output tensors: nothing is
// copied, the name pointers are ready, and a run over the arrays of the run before builds nothing at all. Its session
// computes on the calling thread (one intra-op thread, sequential). Main thread only; nothing is locked.
class PolicyNetwork {
public:
    // A network without a session; its CPU memory description is made here (OnnxError when it cannot be).
    PolicyNetwork();
    ~PolicyNetwork();
    PolicyNetwork(const PolicyNetwork&) = delete;
    PolicyNetwork& operator=(const PolicyNetwork&) = delete;

    // Loads the model at path under name, for rows of obsDim observations and actDim actions. A name
    // already loaded keeps its network (a warning; true); a failed load registers nothing (false).
    static bool Load(const std::string& name, const std::string& path, int32_t obsDim, int32_t actDim);
    // The network loaded under that exact name, or null.
    static PolicyNetwork* IsLoaded(const std::string& name);
    // Forgets every loaded network (tests).
    static void UnloadAllForTests();

    // Creates the session and reads its input and output names; false after the error line. A model
    // without an input or an output is refused.
    bool CreateSession(const std::string& path, int32_t obsDim, int32_t actDim);
    // One run over batch rows: observations hold batch x obsDim floats, actions batch x actDim, written
    // in place (row b for observation row b). Nothing without a session or for batch 0 or less; a failed
    // run leaves the actions undefined and the network usable.
    void BatchInference(const float* observations, float* actions, int32_t batch);

    int32_t GetObsDim() const { return m_ObsDim; }
    int32_t GetActDim() const { return m_ActDim; }
    const std::vector<std::string>& GetInputNames() const { return m_InputNames; }
    const std::vector<std::string>& GetOutputNames() const { return m_OutputNames; }

private:
    void ReadNames(bool inputs);
    // The tensors of the last run are kept and used again while a run passes the same arrays and batch;
    // otherwise they are replaced.
    void WrapArrays(const float* observations, float* actions, int32_t batch);
    void ReleaseTensors();

    OrtEnv* m_Env = nullptr;
    OrtSession* m_Session = nullptr;
    OrtSessionOptions* m_SessionOptions = nullptr;
    OrtMemoryInfo* m_MemoryInfo = nullptr;
    std::vector<std::string> m_InputNames;
    std::vector<std::string> m_OutputNames;
    std::vector<const char*> m_InputNamePtrs;  // entry i: the text of m_InputNames entry i
    std::vector<const char*> m_OutputNamePtrs; // entry i: the text of m_OutputNames entry i
    int32_t m_ObsDim = -1;
    int32_t m_ActDim = -1;
    OrtValue* m_Input = nullptr;  // over m_WrappedObservations
    OrtValue* m_Output = nullptr; // over m_WrappedActions
    const float* m_WrappedObservations = nullptr;
    float* m_WrappedActions = nullptr;
    int32_t m_WrappedBatch = 0;
};

} // namespace Tovin::Robotics
