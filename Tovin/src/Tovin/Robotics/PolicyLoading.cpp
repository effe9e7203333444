/*
 * Turns a policy's ONNX file into a session, prepares the simulation for it and runs single
 * inferences. LoadOnnxModel creates the environment and session and rejects a model whose fixed
 * input width differs from the descriptor's. OnPolicyLoaded then rebuilds the joint tables, resets
 * timing and targets, and marks the node ready. RunInference uses the session and tensor names the
 * load stored and hands the output to ApplyActions. Runtime failures travel as OnnxError, which
 * the load and the inference each catch, log and return as false.
 */
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

#include <fmt/format.h>
#include <mujoco/mujoco.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Robotics/OnnxStatus.h"
#include "Tovin/Robotics/PolicyInferenceNode.h"

namespace Tovin::MotionGraph {

using Robotics::Onnx;
using Robotics::OnnxCheck;
using Robotics::OnnxError;

namespace {

// Releases what a load or a run made, whatever way it ends.
struct OnnxScratch {
    // A null pointer means "not made". The create calls fill these members directly, so when a
    // later OnnxCheck throws, the destructor still releases what exists so far.
    OrtSessionOptions* Options = nullptr;
    OrtTypeInfo* TypeInfo = nullptr;
    OrtMemoryInfo* Memory = nullptr;
    OrtValue* Input = nullptr;
    OrtValue* Output = nullptr;
    OrtTensorTypeAndShapeInfo* Shape = nullptr;

    ~OnnxScratch()
    {
        const OrtApi& api = Onnx();
        if (Shape)
            api.ReleaseTensorTypeAndShapeInfo(Shape);
        if (Output)
            api.ReleaseValue(Output);
        if (Input)
            api.ReleaseValue(Input);
        if (Memory)
            api.ReleaseMemoryInfo(Memory);
        if (TypeInfo)
            api.ReleaseTypeInfo(TypeInfo);
        if (Options)
            api.ReleaseSessionOptions(Options);
    }
};

std::string FirstName(OrtSession* session, bool input)
{
    const OrtApi& api = Onnx();
    OrtAllocator* allocator = nullptr;
    OnnxCheck(api.GetAllocatorWithDefaultOptions(&allocator));
    size_t count = 0;
    OnnxCheck(input ? api.SessionGetInputCount(session, &count) : api.SessionGetOutputCount(session, &count));
    // Index 0 is valid only when there is at least one input or output; the caller substitutes a
    // default for the empty name.
    if (count == 0)
        return {};
    char* name = nullptr;
    OnnxCheck(input ? api.SessionGetInputName(session, 0, allocator, &name)
                    : api.SessionGetOutputName(session, 0, allocator, &name));
    // The runtime allocated the name, so it is copied before being freed through the same
    // allocator.
    std::string copy = name ? name : "";
    OnnxCheck(api.AllocatorFree(allocator, name));
    return copy;
}

} // namespace

std::string GetFirstInputName(OrtSession* session) { return FirstName(session, true); }
std::string GetFirstOutputName(OrtSession* session) { return FirstName(session, false); }

bool PolicyInferenceNode::ParseBoolFlag(const char* value)
{
    // Null is accepted so that the result of std::getenv can be passed straight in; an unset
    // variable reads as false.
    if (!value)
        return false;
    std::string text(value);
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // The match ignores case but is otherwise exact: "TRUE" is true, while "2" or "true " with a
    // trailing space is false.
    return text == "1" || text == "true" || text == "yes" || text == "on";
}

bool PolicyInferenceNode::LoadOnnxModel()
{
    std::error_code error;
    if (m_ModelPath.empty() || !std::filesystem::is_regular_file(m_ModelPath, error)) {
        TV_CORE_ERROR("PolicyInferenceNode: primary ONNX model missing for policy '{}' (expected under '{}')", m_PolicyId,
                      m_DescriptorDir.string());
        return false;
    }
    try {
        const OrtApi& api = Onnx();
        OrtEnv* env = nullptr;
        OnnxCheck(api.CreateEnv(ORT_LOGGING_LEVEL_WARNING, "PolicyInferenceNode", &env));
        ReleaseEnv();
        m_Env = env;
        OnnxCheck(api.SetLanguageProjection(m_Env, ORT_PROJECTION_CPLUSPLUS));

        OnnxScratch scratch;
        OnnxCheck(api.CreateSessionOptions(&scratch.Options));
        // With one intra-op thread an operator's work stays on the thread that calls Run.
        OnnxCheck(api.SetIntraOpNumThreads(scratch.Options, 1));
        OnnxCheck(api.SetSessionGraphOptimizationLevel(scratch.Options, ORT_ENABLE_ALL));
        if (ParseBoolFlag(std::getenv("TV_POLICY_USE_CUDA"))) {
            OrtCUDAProviderOptions cuda{};
            cuda.device_id = 0;
            cuda.cudnn_conv_algo_search = OrtCudnnConvAlgoSearchExhaustive;
            cuda.gpu_mem_limit = std::numeric_limits<size_t>::max();
            cuda.arena_extend_strategy = 0;
            cuda.do_copy_in_default_stream = 1;
            // Without the provider the session runs on the CPU alone; the runtime says why on its own.
            if (OrtStatus* status = api.SessionOptionsAppendExecutionProvider_CUDA(scratch.Options, &cuda))
                api.ReleaseStatus(status);
        }
        // The new session is held in a local until CreateSession succeeds. If it throws, m_Session
        // is unchanged and EnsurePolicyLoaded releases it on the failure path.
        OrtSession* session = nullptr;
        OnnxCheck(api.CreateSession(m_Env, m_ModelPath.c_str(), scratch.Options, &session));
        ReleaseSession();
        m_Session = session;

        // Run finds tensors by name, so the model's own names replace the previous policy's.
        m_InputName = GetFirstInputName(m_Session);
        if (m_InputName.empty())
            m_InputName = "observation";
        m_OutputName = GetFirstOutputName(m_Session);
        if (m_OutputName.empty())
            m_OutputName = "action";

        OnnxCheck(api.SessionGetInputTypeInfo(m_Session, 0, &scratch.TypeInfo));
        const OrtTensorTypeAndShapeInfo* tensor = nullptr;
        OnnxCheck(api.CastTypeInfoToTensorInfo(scratch.TypeInfo, &tensor));
        size_t rank = 0;
        int64_t width = -1;
        if (tensor) {
            OnnxCheck(api.GetDimensionsCount(tensor, &rank));
            std::vector<int64_t> dims(rank);
            OnnxCheck(api.GetDimensions(tensor, dims.data(), rank));
            // The second dimension is the observation width: [1, 96] gives 96. A dynamic
            // dimension, a rank below 2 or an input that is not a tensor leaves -1, which skips
            // the comparison below.
            width = rank >= 2 && dims[1] >= 0 ? dims[1] : -1;
        }
        const int32_t sum = ObservationWidth();
        TV_CORE_INFO("PolicyInferenceNode: policy '{}' ONNX model expects {} input dims, descriptor observation spec "
                     "produces {} dims (joints={})", m_PolicyId, width, sum, m_ActuatedJoints.size());
        // The session is already stored at this point; returning false makes EnsurePolicyLoaded
        // release it.
        if (width > 0 && width != sum) {
            TV_CORE_ERROR("PolicyInferenceNode: OBSERVATION DIMENSION MISMATCH for policy '{}': ONNX model expects {} dims "
                          "but descriptor spec produces {} dims. Policy will produce incorrect behavior!",
                          m_PolicyId, width, sum);
            // Every run would fail on the shape: the load fails instead.
            return false;
        }
        return true;
    } catch (const OnnxError& e) {
        TV_CORE_ERROR("PolicyInferenceNode: ONNX Runtime error: {}", e.what());
        return false;
    }
}

void PolicyInferenceNode::OnPolicyLoaded()
{
    // The order matters: the gains step builds the PD table, which holds the position and velocity
    // addresses that MapJoints finds.
    BuildJointDefaults();
    MapJoints();
    BuildJointGains();
    const std::string& name = m_PolicyId.empty() ? m_RequestedPolicyId : m_PolicyId;
    const mjModel* m = m_Model;
    const size_t n = m_ActuatedJoints.size();
    // An overlay shares the primary's model and data, so its load leaves armature, pose and
    // velocities alone; resetting them would disturb the robot while the primary is driving it.
    if (m_IsOverlay) {
        TV_CORE_INFO("PolicyInferenceNode::OnPolicyLoaded OVERLAY path for policy='{}'", name);
    } else {
        TV_CORE_WARN("PolicyInferenceNode::OnPolicyLoaded NON-OVERLAY path for policy='{}' this={} active={} overlay={}",
                     name, fmt::ptr(this), fmt::ptr(GetPrimaryNode()), fmt::ptr(GetOverlayNode()));
        if (m) {
            if (m_JointArmature.empty() && m_ArmatureDefault < 0.0f) {
                TV_CORE_WARN("PolicyInferenceNode: no armature values in descriptor (joints will use XML defaults)");
            } else {
                size_t applied = 0;
                for (size_t i = 0; i < n && i < m_DofAdr.size(); i++) {
                    const int32_t dof = m_DofAdr[i];
                    const float armature = i < m_ArmatureValues.size() ? m_ArmatureValues[i] : m_ArmatureDefault;
                    // A negative armature means "keep the model's value", whereas 0 is a real
                    // setting and is written. The write changes the shared model in place, so it
                    // affects whatever else uses that model.
                    if (dof >= 0 && dof < m->nv && armature >= 0.0f) {
                        const_cast<mjModel*>(m)->dof_armature[dof] = armature;
                        applied++;
                    }
                }
                TV_CORE_INFO("PolicyInferenceNode: applied armature tuning to {} of {} joints", applied, n);
            }
        }
        InitDefaultJointPose();
        if (m && m_Data) {
            mjData* d = m_Data;
            // InitDefaultJointPose leaves a scene that is already posed as it is, so the frozen
            // joints are put at their defaults here in either case.
            for (const int32_t k : m_FrozenIndices)
                if (k >= 0 && size_t(k) < m_QposAdr.size() && m_QposAdr[size_t(k)] >= 0 && size_t(k) < m_DefaultPositions.size())
                    d->qpos[m_QposAdr[size_t(k)]] = m_DefaultPositions[size_t(k)];
            // Clears motion and applied forces left from before the load, for all degrees of
            // freedom and not just the policy's joints.
            std::fill_n(d->qvel, m->nv, 0.0);
            std::fill_n(d->qfrc_applied, m->nv, 0.0);
            const float yaw = GetFloat("DebugYawOffset", 0.0f);
            // The base address defaults to 0, so without a free joint this would overwrite
            // ordinary joint positions.
            if (std::abs(yaw) > 0.1f && m_BaseFound) {
                // Quaternions take half the angle. For 90 degrees c and s are both about 0.7071,
                // and an upright base (1, 0, 0, 0) becomes (0.7071, 0, 0, 0.7071).
                const double h = double(yaw) * 3.14159265358979 / 180.0 * 0.5;
                const double c = std::cos(h), s = std::sin(h);
                double* q = d->qpos + m_BaseQposAdr + 3;
                // The old values are copied first because each result below mixes two of them.
                // Multiplying the yaw from the left turns the base about the world's vertical
                // axis.
                const double w = q[0], x = q[1], y = q[2], z = q[3];
                q[0] = c * w - s * z;
                q[1] = c * x - s * y;
                q[2] = c * y + s * x;
                q[3] = c * z + s * w;
                TV_CORE_WARN("PolicyInferenceNode: DEBUG rotated base heading by {:.1f} deg", yaw);
            }
            // Runs after all the edits above, so the derived state matches the final pose;
            // InitBasePose does not do this itself.
            mj_forward(m, d);
        }
    }
    m_TimeAccumulator = 0.0f;
    // Four physics steps of 0.005 s give a control period of 0.02 s; 0.005 is also the step
    // assumed without a model.
    m_ControlPeriod = float(m_Decimation) * (m ? float(m->opt.timestep) : 0.005f);
    m_SettleTicksLeft = m_IsOverlay ? 0 : m_SettleControlTicks;
    m_TorqueFaultReported = false;
    m_LastAction.assign(n, 0.0f);
    if (m_IsOverlay && m && m_Data) {
        m_Targets.assign(n, 0.0f);
        for (size_t i = 0; i < n; i++) {
            const int32_t a = i < m_QposAdr.size() ? m_QposAdr[i] : -1;
            // An overlay starts from the joints' current positions, so taking them over causes no
            // jump in the targets. A joint without a valid address falls back to its default, or
            // to 0.
            m_Targets[i] = a >= 0 && a < m->nq ? float(m_Data->qpos[a]) : i < m_DefaultPositions.size() ? m_DefaultPositions[i] : 0.0f;
        }
    } else {
        m_Targets = m_DefaultPositions;
    }
    SetModel(m);
    // Set only after the tables, timing and targets are rebuilt, because a ready node may be
    // stepped.
    SetReady(true);
    SetControlsJoints(true);
    m_OverlayDebugLinesLeft = 10;
    m_ControlStepCount = 0;
}

bool PolicyInferenceNode::RunInference()
{
    std::vector<float>& obs = m_Observation;
    BuildObservation(obs);
    if (obs.empty())
        return false;
    // Process lets a NaN command through its clamp; if it reaches the observation, it is stopped
    // here before the network sees it. The node stays ready, so the next control step tries again.
    for (const float value : obs) {
        if (!std::isfinite(value)) {
            TV_CORE_ERROR("PolicyInferenceNode: observation contains non-finite value; skipping control step");
            return false;
        }
    }
    // OnPolicyLoaded sets the counter to 10, so only the first ten observations after a load are
    // logged.
    if (m_IsOverlay && m_OverlayDebugLinesLeft > 0) {
        m_OverlayDebugLinesLeft--;
        std::string values;
        for (size_t i = 0; i < obs.size(); i++)
            values += fmt::format("{}{:f}", i ? ", " : "", obs[i]);
        TV_CORE_WARN("PolicyInferenceNode OVERLAY obs[{}]: [{}]", obs.size(), values);
    }
    const size_t n = m_ActuatedJoints.size();
    try {
        const OrtApi& api = Onnx();
        OnnxScratch scratch;
        // The CPU memory description is the same for every run of the process.
        static OrtMemoryInfo* memory = [&api] {
            // If this throws, the static stays uninitialized and the next run tries again.
            OrtMemoryInfo* info = nullptr;
            OnnxCheck(api.CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &info));
            return info;
        }();
        const int64_t shape[2] = {1, int64_t(obs.size())};
        // The tensor wraps the observation buffer without copying it, so m_Observation must not
        // change or grow until Run has returned. The shape is one batch row of obs.size() values.
        OnnxCheck(api.CreateTensorWithDataAsOrtValue(memory, obs.data(), obs.size() * sizeof(float), shape, 2,
                                                     ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &scratch.Input));
        const char* inputName = m_InputName.c_str();
        const char* outputName = m_OutputName.c_str();
        // Output is null on entry, which makes the runtime allocate the result; scratch releases
        // it.
        OnnxCheck(api.Run(m_Session, nullptr, &inputName, &scratch.Input, 1, &outputName, 1, &scratch.Output));
        OnnxCheck(api.GetTensorTypeAndShape(scratch.Output, &scratch.Shape));
        size_t count = 0;
        OnnxCheck(api.GetTensorShapeElementCount(scratch.Shape, &count));
        // Extra values are tolerated: with 12 joints, an output of 16 passes and the first 12 are
        // used. A short output would be read past its end, and since repeating the run would not
        // help, the node also stops being ready.
        if (count < n) {
            TV_CORE_ERROR("PolicyInferenceNode: output size mismatch. expected >= {}, got {}.", n, count);
            SetReady(false);
            return false;
        }
        float* actions = nullptr;
        OnnxCheck(api.GetTensorMutableData(scratch.Output, reinterpret_cast<void**>(&actions)));
        // The actions point into the output tensor, which scratch releases on return, so
        // ApplyActions must copy whatever it keeps.
        return ApplyActions(actions);
    } catch (const OnnxError& e) {
        // Unlike a short output, a runtime error leaves the node ready, and the next control step
        // runs the inference again.
        TV_CORE_ERROR("PolicyInferenceNode: inference error: {}", e.what());
        return false;
    }
}

} // namespace Tovin::MotionGraph
