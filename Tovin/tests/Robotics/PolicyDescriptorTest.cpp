/*
 * Writes policy descriptors, model configurations and registries into a temporary directory, loads
 * them through a node and compares the resulting fields and log lines. A short name goes through
 * the registry to a path, the path must stay inside the asset directory, and the descriptor found
 * there fills the node. LoadDescriptor also records where the model configuration lies, and
 * LoadModelConfig merges it in a separate, later call. Values of the wrong type mostly fall back
 * to defaults, while a refused load returns false and logs an error.
 */
#include <string>
#include <vector>

#include "Robotics/PolicyTestSupport.h"
#include "Tovin/Robotics/PolicyRegistry.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// An id and the complete log line its refusal must give, newline included, so extra text at the
// end of the line fails the match.
struct RefusedId {
    std::string Id;
    std::string Line;
};

} // namespace

// Ids that name no descriptor fail with one line naming what was asked; a ".json" id in any case is a path.
TEST_F(PolicyTest, DescriptorIdsAreResolvedOrRefused)
{
    Node node(UUID(1), 0, 0);
    const std::vector<RefusedId> refused = {
        {"", "error: PolicyInferenceNode: empty policy id provided.\n"},
        {"walk", "error: PolicyInferenceNode: Command.Policy expects an asset-relative descriptor .json path, got 'walk'\n"},
        {"Policies/missing.json", "error: PolicyInferenceNode: descriptor not found at '" +
                                      (Assets() / "Policies/missing.json").string() + "' (requested 'Policies/missing.json')\n"},
        {"../../etc/x.json", "error: PolicyInferenceNode: path '../../etc/x.json' is outside the asset directory; refused\n"},
        {"/etc/x.json", "error: PolicyInferenceNode: path '/etc/x.json' is outside the asset directory; refused\n"},
    };
    for (const RefusedId& row : refused) {
        // Cleared for each row, so a line from an earlier id cannot satisfy the check.
        m_Log.Clear();
        EXPECT_FALSE(node.LoadDescriptor(row.Id)) << row.Id;
        EXPECT_TRUE(m_Log.Contains(row.Line)) << m_Log.Text();
    }
    // Left by the third row, Policies/missing.json. The two rows after it are refused for leaving
    // the asset directory, before they could change this field.
    EXPECT_EQ(node.m_DescriptorDir, Assets() / "Policies") << "set before the existence test";

    WriteAsset("Policies/W.JSON", "{}");
    EXPECT_TRUE(node.LoadDescriptor("Policies/W.JSON"));
    EXPECT_EQ(node.m_PolicyId, "Policies/W.JSON");

    // The model path may not leave the asset directory either.
    WriteAsset("Policies/escape.json", R"({"models": {"primary": {"path": "../../../m.onnx"}}})");
    m_Log.Clear();
    // The model path is joined to the descriptor's own folder. The first ".." cancels Policies and
    // the other two climb out of the asset directory; the message shows the joined path.
    EXPECT_FALSE(node.LoadDescriptor("Policies/escape.json"));
    EXPECT_TRUE(m_Log.Contains("error: PolicyInferenceNode: path 'Policies/../../../m.onnx' is outside the asset "
                               "directory; refused\n")) << m_Log.Text();
}

// Empty, byte-order-marked and invalid texts load as documents of their keys (or of none).
TEST_F(PolicyTest, DescriptorTextsLoadLeniently)
{
    // Most sections pair a good value with one of the wrong type, to show that one bad entry
    // spoils neither its neighbours nor the load.
    const std::string text = R"({"joints": {"actuated": ["a", 3, "b"], "default_pos": {"a": "s", "b": 0.5},
        "action_scales": {"a": null, "b": 0.25}}, "pd": {"kp_default": 50, "kp": {"a": "x", "b": 80}},
        "behavior": {"settle_control_ticks": 7}, "aliases": {"vx": "SetVx", "n": 3},
        "model_config": "cfg.json", "models": {"primary": {"path": "m.onnx"}}})";
    struct Case {
        const char* Name;
        std::string Bytes;
        // True when the values in the text must arrive, false when the node must keep its
        // defaults. The load itself succeeds either way.
        bool Keys;
    };
    const std::vector<Case> cases = {
        {"plain", text, true},
        {"bom", "\xEF\xBB\xBF" + text, true},
        {"empty object", "{}", false},
        {"empty file", "", false},
        {"invalid utf-8", "{\"joints\": {\"actuated\": [\"\xFF\"]}}", false},
        // Broken after readable keys: the parser gives up on the document there, so none of it counts.
        {"unquoted key", text.substr(0, text.size() - 1) + R"(, "observation": {projected_gravity}}})", false},
        {"missing colon", R"({"joints": {"actuated": ["a"]}, "pd" {"kp_default": 50}})", false},
        {"unclosed", R"({"joints": {"actuated": ["a"]}, "aliases": {"x": "y")", false},
        {"key in a list", R"({"joints": {"actuated": ["a", "b": ["c"]}, "d"], "default_pos": {"a": 1}}})", false},
    };
    for (const Case& c : cases) {
        // A new node for each row, so values from an earlier row cannot pass for this one's.
        Node node(UUID(1), 0, 0);
        WriteAsset("Policies/p.json", c.Bytes);
        ASSERT_TRUE(node.LoadDescriptor("Policies/p.json")) << c.Name;
        EXPECT_EQ(node.m_PolicyId, "Policies/p.json");
        if (!c.Keys) {
            EXPECT_TRUE(node.m_ActuatedJoints.empty()) << c.Name;
            EXPECT_TRUE(node.m_ModelPath.empty());
            // 20 ticks and a gain of 30 are the node's own defaults. The "unquoted key" row holds
            // 7 and 50 ahead of the break, so a partial read would show here.
            EXPECT_EQ(node.m_SettleControlTicks, 20);
            EXPECT_EQ(node.m_KpDefault, 30.0f);
            continue;
        }
        // The number 3 becomes an empty name but keeps its place, so the index of "b" does not
        // move. LoadModelConfig drops such entries instead.
        EXPECT_EQ(node.m_ActuatedJoints, (std::vector<std::string>{"a", "", "b"})) << c.Name;
        EXPECT_EQ(node.m_DefaultJointPos.at("a"), 0.0f);
        EXPECT_EQ(node.m_DefaultJointPos.at("b"), 0.5f);
        // An unusable scale becomes 1, which leaves an action unchanged, while an unusable
        // position above becomes 0.
        EXPECT_EQ(node.m_ActionScales.at("a"), 1.0f);
        EXPECT_EQ(node.m_KpDefault, 50.0f);
        // The text "x" is no gain, so joint "a" takes the document's kp_default of 50 and not the
        // built-in 30.
        EXPECT_EQ(node.m_JointKp.at("a"), 50.0f);
        EXPECT_EQ(node.m_JointKp.at("b"), 80.0f);
        EXPECT_EQ(node.m_SettleControlTicks, 7);
        EXPECT_EQ(node.m_Aliases.at("vx"), "SetVx");
        EXPECT_EQ(node.m_Aliases.at("n"), "");
        // Both paths are relative to the descriptor's folder. Neither file is written by this
        // test, so loading a descriptor does not require them to exist.
        EXPECT_EQ(node.m_ModelConfigPath, Assets() / "Policies/cfg.json");
        EXPECT_EQ(node.m_ModelPath, Assets() / "Policies/m.onnx");
    }
}

TEST_F(PolicyTest, SettleTicksAndFreezeFlags)
{
    // 2.5 becomes 3 instead of being cut to 2, a negative count is held at 0, and a text keeps the
    // default of 20.
    for (const auto& [value, ticks] : std::vector<std::pair<std::string, int>>{{"2.5", 3}, {"-2.5", 0}, {"\"x\"", 20}}) {
        Node node(UUID(1), 0, 0);
        WriteAsset("Policies/s.json", R"({"behavior": {"settle_control_ticks": )" + value + "}}");
        ASSERT_TRUE(node.LoadDescriptor("Policies/s.json"));
        EXPECT_EQ(node.m_SettleControlTicks, ticks) << value;
    }
    struct Case {
        const char* Text;
        bool FreezeArms;
        const char* Line; // the scan's line, or empty for none
    };
    // A real boolean settles the flag without a scan. When freeze_arms is a text or absent, the
    // raw text is searched instead, and there even an empty freeze_joints list turns the flag on.
    const std::vector<Case> cases = {
        // An explicit false stands, whatever else the text holds.
        {R"({"behavior": {"freeze_arms": false}, "note": "true"})", false, ""},
        {R"({"behavior": {"freeze_arms": "yes"}, "x": true})", true, "detected freeze_arms in descriptor (raw scan)"},
        {R"({"joints": {"freeze_joints": []}})", true,
         "detected freeze_joints in descriptor (raw scan), enabling arm freeze heuristic as fallback"},
        {R"({"behavior": {"freeze_arms": true}})", true, ""},
    };
    for (const Case& c : cases) {
        Node node(UUID(1), 0, 0);
        WriteAsset("Policies/f.json", c.Text);
        m_Log.Clear();
        ASSERT_TRUE(node.LoadDescriptor("Policies/f.json"));
        EXPECT_EQ(node.m_FreezeArms, c.FreezeArms) << c.Text;
        // Checked in both directions: a row with an empty Line must log no scan at all.
        EXPECT_EQ(m_Log.Contains("raw scan"), *c.Line != '\0') << c.Text << m_Log.Text();
        if (*c.Line)
            EXPECT_TRUE(m_Log.Contains(std::string("info: PolicyInferenceNode: ") + c.Line)) << m_Log.Text();
    }
}

// The observation layout: built-in names, command and const objects; anything else adds no term.
TEST_F(PolicyTest, ObservationTermsAreParsed)
{
    Node node(UUID(1), 0, 0);
    WriteAsset("Policies/o.json", R"({"observation": {"primary": ["base_lin_vel_base", "command", {"type": "joint_vel"},
        {"type": "command", "names": ["SetVx", "", 4, "SetVy"]}, {"type": "command"}, {"type": "const"},
        {"type": "const", "value": 0.5}, {"value": 1}, {"type": "base_pos_z"}, 7, "last_action"]}})");
    ASSERT_TRUE(node.LoadDescriptor("Policies/o.json"));
    using T = MotionGraph::ObservationTermType;
    std::vector<T> types;
    for (const MotionGraph::ObservationTerm& term : node.m_ObservationTerms)
        types.push_back(term.Type);
    // Eleven entries give seven terms in their original order. The bare string "command", the
    // joint_vel object, the object without a type and the number 7 add nothing.
    EXPECT_EQ(types, (std::vector<T>{T::BaseLinVelBase, T::Command, T::Command, T::Const, T::Const, T::BasePosZ,
                                     T::LastAction}));
    // The empty name and the number 4 are dropped, so they take up no width in the observation.
    EXPECT_EQ(node.m_ObservationTerms[1].Names, (std::vector<std::string>{"SetVx", "SetVy"}));
    EXPECT_TRUE(node.m_ObservationTerms[2].Names.empty());
    EXPECT_EQ(node.m_ObservationTerms[4].Value, 0.5f);
    // Set by hand because the descriptor names no joints, and the width of last_action follows the
    // number of actuated joints.
    node.m_ActuatedJoints = {"a", "b"};
    // In term order: 3 for the velocity, 2 for the named commands, 0 for the command without
    // names, 1 for each constant, 1 for the height and 2 for last_action, 10 in all.
    EXPECT_EQ(node.ObservationWidth(), 3 + 2 + 0 + 1 + 1 + 1 + 2);

    // A "primary" that is no array fails the load; an "observation" that is no object is passed over.
    WriteAsset("Policies/bad.json", R"({"observation": {"primary": {"a": 1}}})");
    EXPECT_FALSE(node.LoadDescriptor("Policies/bad.json"));
    EXPECT_TRUE(m_Log.Contains("error: PolicyInferenceNode: descriptor parse error: ")) << m_Log.Text();
    WriteAsset("Policies/arr.json", R"({"observation": ["joint_vel"]})");
    EXPECT_TRUE(node.LoadDescriptor("Policies/arr.json"));
    // The same node held seven terms earlier, so terms do not pile up from one load to the next.
    EXPECT_TRUE(node.m_ObservationTerms.empty());
}

TEST_F(PolicyTest, RegistryResolvesShortNames)
{
    const std::filesystem::path registry = m_Dir.Path() / "PolicyRegistry.yaml";
    EXPECT_EQ(PolicyRegistry::ResolvePolicyName("walk"), std::filesystem::path("walk")) << "no registry";
    // Written after a lookup that found no file, and the next lookup already sees it: the earlier
    // miss is not remembered.
    WriteText(registry, "PolicyRegistry:\n  walk: Policies/walk.json\n  empty: ''\n  x.JSON: Policies/other.json\n");
    EXPECT_EQ(PolicyRegistry::ResolvePolicyName("walk"), std::filesystem::path("Policies/walk.json"));
    EXPECT_TRUE(m_Log.Contains("info: PolicyInferenceNode: resolved policy name 'walk' -> 'Policies/walk.json'\n"));
    // Keys are case-sensitive, and a name without an entry comes back unchanged, not as a failure.
    EXPECT_EQ(PolicyRegistry::ResolvePolicyName("Walk"), std::filesystem::path("Walk"));
    // An entry with an empty value counts as no entry.
    EXPECT_EQ(PolicyRegistry::ResolvePolicyName("empty"), std::filesystem::path("empty"));
    // The registry does hold this key, but the .json ending, in any case, marks the name as a path
    // and the lookup is skipped.
    EXPECT_EQ(PolicyRegistry::ResolvePolicyName("x.JSON"), std::filesystem::path("x.JSON")) << "a path needs no registry";
    // Only the empty name gives no value; the other lookups in this test return a path.
    EXPECT_FALSE(PolicyRegistry::ResolvePolicyName("").has_value());

    // The bracket is never closed, so the YAML is invalid. The name then passes through unchanged
    // with one error line, and the mapping read earlier is not used.
    WriteText(registry, "PolicyRegistry: [walk\n");
    m_Log.Clear();
    EXPECT_EQ(PolicyRegistry::ResolvePolicyName("walk"), std::filesystem::path("walk"));
    EXPECT_EQ(m_Log.Count("error: PolicyInferenceNode: failed to parse PolicyRegistry.yaml at '" + registry.string()), 1u)
        << m_Log.Text();
}

// The model configuration adds joints only where the descriptor gave none, and wins joint by joint.
TEST_F(PolicyTest, ModelConfigMergesIntoTheDescriptor)
{
    Node node(UUID(1), 0, 0);
    WriteAsset("Policies/cfg.json", R"({"joint_names": ["a", 3, "", "b"], "default_joint_pos": {"a": 0.5, "b": "x"},
        "action_scales": {"a": null}})");
    WriteAsset("Policies/p.json", R"({"model_config": "cfg.json", "joints": {"default_pos": {"a": 0.25, "c": 1}}})");
    ASSERT_TRUE(node.LoadDescriptor("Policies/p.json"));
    ASSERT_TRUE(node.LoadModelConfig(node.m_ModelConfigPath));
    // The number and the empty name are dropped here, whereas the descriptor's own list keeps a
    // placeholder.
    EXPECT_EQ(node.m_ActuatedJoints, (std::vector<std::string>{"a", "b"}));
    // "a" is in both files and takes 0.5 from the configuration over the descriptor's 0.25. "b"
    // has a text and becomes 0, and "c" is only in the descriptor and keeps 1.
    EXPECT_EQ(node.m_DefaultJointPos.at("a"), 0.5f);
    EXPECT_EQ(node.m_DefaultJointPos.at("b"), 0.0f);
    EXPECT_EQ(node.m_DefaultJointPos.at("c"), 1.0f);
    EXPECT_EQ(node.m_ActionScales.at("a"), 1.0f);

    Node fresh(UUID(2), 0, 0);
    WriteAsset("Policies/none.json", "[]");
    // An array holds no joint_names. With no joints from a descriptor either, the node has none to
    // drive, so the load fails.
    EXPECT_FALSE(fresh.LoadModelConfig(Assets() / "Policies/none.json"));
    EXPECT_TRUE(m_Log.Contains("error: PolicyInferenceNode: joint_names empty in '")) << m_Log.Text();
    fresh.m_ActuatedJoints = {"z"};
    EXPECT_TRUE(fresh.LoadModelConfig(Assets() / "Policies/none.json")) << "joints known: nothing to merge";
    // The default_joint_pos entry is readable, but the unquoted z after it breaks the document.
    // The load still returns true because the joints are known already.
    WriteAsset("Policies/broken.json", R"({"default_joint_pos": {"z": 1}, "action_scales": {z: 2}})");
    EXPECT_TRUE(fresh.LoadModelConfig(Assets() / "Policies/broken.json"));
    EXPECT_TRUE(fresh.m_DefaultJointPos.empty()) << "a text broken anywhere merges nothing";
    // Known joints excuse an empty or broken configuration, but not an absent file.
    EXPECT_FALSE(fresh.LoadModelConfig(Assets() / "Policies/absent.json"));
    EXPECT_TRUE(m_Log.Contains("error: PolicyInferenceNode: model_config.json not found at '")) << m_Log.Text();
}

// A whole descriptor and its model configuration as a trained policy ships them.
TEST_F(PolicyTest, ShippedDescriptorAndConfigLoad)
{
    const std::filesystem::path data = TV_TEST_DATA_DIR;
    // copy_file does not create directories, so the target folder has to exist first.
    std::filesystem::create_directories(Assets() / "Policies");
    for (const char* name : {"walk.json", "model_config.json"})
        std::filesystem::copy_file(data / name, Assets() / "Policies" / name);
    std::filesystem::copy_file(data / "PolicyRegistry.yaml", m_Dir.Path() / "PolicyRegistry.yaml");
    Node node(UUID(1), 0, 0);
    // The short name goes through the copied registry to the descriptor. The policy id below stays
    // the name that was asked for, not the path it led to.
    ASSERT_TRUE(node.LoadDescriptor("walk"));
    EXPECT_EQ(node.m_PolicyId, "walk");
    EXPECT_EQ(node.m_SettleControlTicks, 3);
    EXPECT_FALSE(node.m_FreezeArms) << "an explicit false stands against the empty freeze list";
    EXPECT_FALSE(m_Log.Contains("raw scan"));
    EXPECT_EQ(node.m_ObservationTerms.size(), 7u);
    // Has to follow LoadDescriptor, which sets m_ModelConfigPath and fills the joint list that the
    // configuration must leave as it is.
    ASSERT_TRUE(node.LoadModelConfig(node.m_ModelConfigPath));
    EXPECT_EQ(node.m_ActuatedJoints.size(), 12u) << "the descriptor's joints win";
    EXPECT_EQ(node.m_DefaultJointPos.at("left_knee"), 0.2f) << "the configuration wins joint by joint";
    EXPECT_EQ(node.m_DefaultJointPos.at("right_knee"), 0.1f);
    EXPECT_EQ(node.m_DefaultJointPos.at("x"), 0.0f);
    EXPECT_EQ(node.m_ActionScales.at("left_knee"), 1.0f);
    EXPECT_EQ(node.ObservationWidth(), 46);
    EXPECT_EQ(node.m_JointEffort.at("left_knee"), 5.0f);
}
