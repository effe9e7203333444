#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <mujoco/mujoco.h>

#include "Support/TestSupport.h"
#include "Tovin/MotionGraph/Factory.h"
#include "Tovin/MotionGraph/NodeProcessor.h"
#include "Tovin/Scene/JointStates.h"

namespace Tovin::Testing {

inline std::filesystem::path MotionData(const std::string& name) { return std::filesystem::path(TV_TEST_DATA_DIR) / name; }

// A compiled MuJoCo model and its data: the sample's arm (with its keyframe, or without one) or a free box.
class LoadedModel {
public:
    enum class Kind { Arm, ArmWithoutKeyframe, FreeBox };
    explicit LoadedModel(Kind kind = Kind::Arm)
    {
        std::filesystem::path path = MotionData(kind == Kind::FreeBox ? "FreeBox.xml" : "TwoLinkArm.xml");
        if (kind == Kind::ArmWithoutKeyframe) {
            std::string text = ReadTextFile(path);
            text.erase(text.find("<keyframe>"), text.find("</keyframe>") + 11 - text.find("<keyframe>"));
            path = m_Dir.Path() / "NoKey.xml";
            WriteTextFile(path, text);
        }
        Load(path);
    }
    // The model of that file; null, with Error saying why, when it does not compile.
    explicit LoadedModel(const std::filesystem::path& path) { Load(path); }
    ~LoadedModel()
    {
        if (Data)
            mj_deleteData(Data);
        if (Model)
            mj_deleteModel(Model);
    }
    LoadedModel(const LoadedModel&) = delete;
    LoadedModel& operator=(const LoadedModel&) = delete;

    mjModel* Model = nullptr;
    mjData* Data = nullptr;
    char Error[512] = "";

private:
    void Load(const std::filesystem::path& path)
    {
        Model = mj_loadXML(path.c_str(), nullptr, Error, sizeof(Error));
        if (Model)
            Data = mj_makeData(Model);
    }

    TempDirectory m_Dir;
};

// One processor made by the catalogue, with its inputs bound to values the harness owns.
class NodeHarness {
public:
    explicit NodeHarness(std::string_view keyText, uint32_t nq = 0, uint32_t nv = 0)
        : Node(MotionGraph::Factory::Registry.at(Identifier(keyText))(UUID(1), nq, nv))
    {
    }
    NodeHarness& Set(std::string_view pin, GraphValue::Value value)
    {
        m_Values.push_back(std::make_unique<GraphValue::Value>(std::move(value)));
        Node->Streams.InStreams.at(Identifier(pin)) = m_Values.back()->GetView();
        return *this;
    }
    // The value bound to that pin, to change between frames.
    GraphValue::ValueView Input(std::string_view pin) { return Node->Streams.InStreams.at(Identifier(pin)); }
    NodeHarness& Init(const mjModel* model = nullptr, const mjData* data = nullptr)
    {
        Node->Init(model, data);
        return *this;
    }
    NodeHarness& Process(float timestep = 0.0f)
    {
        Node->Process(timestep);
        return *this;
    }
    void Fire(std::string_view event) { Node->InEvents.at(Identifier(event))(Identifier(event)); }
    GraphValue::ValueView Out(std::string_view pin) const { return Node->Streams.OutStreams.at(Identifier(pin)); }
    const MotionGraph::JointStates& OutJointStates() const
    {
        return *reinterpret_cast<const MotionGraph::JointStates*>(Out("JointStates").GetRawData());
    }

    std::unique_ptr<MotionGraph::NodeProcessor> Node;

private:
    std::vector<std::unique_ptr<GraphValue::Value>> m_Values;
};

} // namespace Tovin::Testing
