#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <mujoco/mujoco.h>

#include "Robotics/PolicyFixtures.h"
#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Robotics/PolicyInferenceNode.h"

namespace Tovin::Testing {

// An active project in a temporary folder ("Assets" below it) whose policy files the test writes; the
// policy statics are cleared before and after.
class PolicyTest : public testing::Test {
protected:
    using Node = MotionGraph::PolicyInferenceNode;

    void SetUp() override
    {
        Node::ResetForTests();
        Ref<Project> project = Ref<Project>::Create();
        project->Config.ProjectDirectory = std::filesystem::weakly_canonical(m_Dir.Path());
        Project::SetActiveProject(project);
    }
    void TearDown() override
    {
        Node::ResetForTests();
        Project::SetActiveProject(nullptr);
    }
    std::filesystem::path Assets() const { return std::filesystem::weakly_canonical(m_Dir.Path()) / "Assets"; }
    void WriteAsset(const std::string& relative, const std::string& text) { WriteText(Assets() / relative, text); }
#ifdef TV_TEST_MODEL_DIR
    // A built test model copied to Assets/Policies/<name>.onnx.
    void AddModel(const std::string& name)
    {
        std::filesystem::create_directories(Assets() / "Policies");
        std::filesystem::copy_file(std::filesystem::path(TV_TEST_MODEL_DIR) / (name + ".onnx"),
                                   Assets() / "Policies" / (name + ".onnx"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
#endif
    // A descriptor for the humanoid: its 12 joints, the model and the observation given, and extra keys.
    void WriteHumanoidPolicy(const std::string& id, const std::string& model, const std::string& observation,
                             const std::string& extra = "")
    {
        WriteAsset(id, std::string(R"({"models": {"primary": {"path": ")") + model + R"("}}, "joints": {"actuated": )" +
                           HumanoidJoints + R"(}, "observation": {"primary": )" + observation + "}" + extra + "}");
    }
    std::unique_ptr<Node> MakeNode(const MjModelAndData& sim)
    {
        EXPECT_NE(sim.Model, nullptr) << sim.Error;
        return std::make_unique<Node>(UUID(7), uint32_t(sim.Model->nq), uint32_t(sim.Model->nv));
    }

    TempDirectory m_Dir;
    LogCapture m_Log;
};

} // namespace Tovin::Testing
