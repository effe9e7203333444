/*
 * Checks the store of ONNX networks kept by name, both directly and through the InternalCalls
 * functions that take strings and raw buffers. Results are compared with two references: a
 * separate ONNX Runtime run of the same model, and the linear map worked out in plain loops. The
 * store outlives a single test, so the fixture empties it before and after each one. Captured log
 * text is part of the expected behaviour, which is why tests clear it before comparing it whole.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InternalCalls.g.h"
#include "Robotics/RawOnnxRun.h"
#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Robotics/PolicyNetwork.h"

using namespace Tovin;
using Tovin::Robotics::PolicyNetwork;

namespace {

const std::filesystem::path Models = TV_TEST_MODEL_DIR;
// batch_linear: act = obs x W + B, obs ["N", 45], act ["N", 12], weights multiples of 1/32.
std::string BatchLinear() { return (Models / "batch_linear.onnx").string(); }
// The remainder lies in 0 to 16, so weights run from -0.25 to 0.25. Weight(2, 1) is (13 % 17 - 8)
// / 32 = 5/32.
float Weight(int i, int j) { return float((i * 5 + j * 3) % 17 - 8) / 32.0f; }
float Bias(int j) { return float(j - 6) / 16.0f; }

// Observations of multiples of 1/8, so that every product and sum is exact in 32-bit floats.
std::vector<float> Observations(int batch)
{
    // Rows of 45 lie one after another, with values from -1.375 to 1.375. Row 0 starts with -11/8
    // and row 1, at k = 45, with (315 % 23 - 11) / 8 = 5/8, so swapped neighbouring rows would
    // show. Products are multiples of 1/256 and a full sum stays below 16, well inside a float's
    // 24 bits, so the order of adding cannot change the result.
    std::vector<float> obs(size_t(batch) * 45);
    for (size_t k = 0; k < obs.size(); k++)
        obs[k] = float(int(k * 7 % 23) - 11) / 8.0f;
    return obs;
}

// The same model run by hand through ONNX Runtime's default session.
std::vector<float> RawRun(std::vector<float> obs, int64_t batch)
{
    std::vector<float> act(size_t(batch) * 12, -1.0f);
    Testing::RawOnnxRun(BatchLinear(), "obs", "act", obs, act, batch).Run();
    return act;
}

// Gives each test an empty store, a scratch directory and a log capture. Strings made by Text are
// kept in m_Texts until TearDown frees them, so a test passes them on and frees nothing itself.
class PolicyNetworkTest : public testing::Test {
protected:
    void SetUp() override { PolicyNetwork::UnloadAllForTests(); }
    void TearDown() override
    {
        PolicyNetwork::UnloadAllForTests();
        for (Brenn::String& text : m_Texts)
            text.Free();
    }
    Brenn::String Text(const std::string& text) { return m_Texts.emplace_back(Brenn::String::New(text)); }

    std::vector<Brenn::String> m_Texts;
    Testing::TempDirectory m_Dir;
    Testing::LogCapture m_Log;
};

} // namespace

TEST_F(PolicyNetworkTest, LoadsOncePerNameAndRefusesWhatItCannotRun)
{
    const std::string missing = (m_Dir.Path() / "missing.onnx").string();
    EXPECT_FALSE(PolicyNetwork::Load("p", missing, 45, 12));
    EXPECT_TRUE(m_Log.Contains("error: PolicyNetwork Error: File not found at '" + missing + "'"));
    EXPECT_EQ(PolicyNetwork::IsLoaded("p"), nullptr);

    EXPECT_EQ(InternalCalls::Policy_Load(Text("p"), Text(BatchLinear()), 45, 12), 1) << "the same name, now found";
    EXPECT_TRUE(m_Log.Contains("info: Loaded Policy: " + BatchLinear()));
    PolicyNetwork* first = PolicyNetwork::IsLoaded("p");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetInputNames(), std::vector<std::string>{"obs"});
    EXPECT_EQ(first->GetOutputNames(), std::vector<std::string>{"act"});

    // The comparison below is with the whole log, so the lines of the first load must go.
    m_Log.Clear();
    // The name alone decides: this succeeds without opening the other model.
    EXPECT_TRUE(PolicyNetwork::Load("p", (Models / "linear_45x12.onnx").string(), 10, 3));
    EXPECT_EQ(m_Log.Text(), "warning: Policy 'p' is already loaded.\n");
    EXPECT_EQ(PolicyNetwork::IsLoaded("p"), first);
    EXPECT_EQ(first->GetObsDim(), 45) << "the second path and sizes are ignored";

    struct Case {
        std::string Path;
        std::string Line;
    };
    const std::filesystem::path loop = m_Dir.Path() / "loop";
    // A link to itself cannot be resolved, which is a different error from a missing file and so
    // reaches its own message. The system's wording after the colon is left unchecked.
    std::filesystem::create_symlink(loop, loop);
    const std::string noInput = (Models / "no_input.onnx").string();
    const std::string notModel = (m_Dir.Path() / "text.onnx").string();
    Testing::WriteTextFile(notModel, "not a model");
    const Case cases[] = {
        {noInput, "error: ONNX Error: model '" + noInput + "' has no input or no output"},
        {loop.string(), "error: PolicyNetwork Error: cannot access '" + loop.string() + "': "},
        {notModel, "error: ONNX Error: "},
    };
    // All cases share the name "q", so a failure that left an entry behind would make the next
    // load succeed as already loaded.
    for (const Case& c : cases) {
        m_Log.Clear();
        EXPECT_FALSE(PolicyNetwork::Load("q", c.Path, 45, 12)) << c.Path;
        EXPECT_TRUE(m_Log.Contains(c.Line)) << m_Log.Text();
        EXPECT_EQ(PolicyNetwork::IsLoaded("q"), nullptr);
    }
}

TEST_F(PolicyNetworkTest, BatchRowsEqualARawRunAndTheLinearMap)
{
    ASSERT_TRUE(PolicyNetwork::Load("linear", BatchLinear(), 45, 12));
    PolicyNetwork& network = *PolicyNetwork::IsLoaded("linear");
    // One loaded network serves all three sizes, since the model's first dimension is open.
    for (const int batch : {1, 7, 256}) {
        const std::vector<float> obs = Observations(batch);
        std::vector<float> act(size_t(batch) * 12, -1.0f);
        // Sizes are counted in floats, not bytes: a batch of 7 passes 315 and 84.
        InternalCalls::Policy_BatchInference(Text("linear"), const_cast<float*>(obs.data()), int32_t(obs.size()),
                                             act.data(), int32_t(act.size()), batch);
        const std::vector<float> raw = RawRun(obs, batch);
        // Comparing bytes is stricter than comparing floats, as it also tells -0 from 0.
        EXPECT_EQ(std::memcmp(act.data(), raw.data(), act.size() * 4), 0) << "batch " << batch;
        for (int b = 0; b < batch; b++)
            for (int j = 0; j < 12; j++) {
                float sum = Bias(j);
                for (int i = 0; i < 45; i++)
                    sum += obs[size_t(b * 45 + i)] * Weight(i, j);
                // Exact equality holds because of the chosen weights and inputs. The assert stops
                // at the first wrong value instead of reporting up to 3072 of them.
                ASSERT_EQ(act[size_t(b * 12 + j)], sum) << "batch " << batch << " row " << b << " action " << j;
            }
    }
    EXPECT_EQ(m_Log.Text(), "info: Loaded Policy: " + BatchLinear() + "\n");

    // The same arrays again, with new observations: the run reads them anew.
    std::vector<float> again = Observations(2), out(24);
    network.BatchInference(again.data(), out.data(), 2);
    // The pointers stay the same while the contents change, so a run that kept its earlier input
    // would give the old actions.
    std::reverse(again.begin(), again.end());
    network.BatchInference(again.data(), out.data(), 2);
    EXPECT_EQ(out, RawRun(again, 2));

    // Nothing for batch 0 or a name never loaded.
    std::vector<float> obs = Observations(1), act(12, -1.0f);
    network.BatchInference(obs.data(), act.data(), 0);
    InternalCalls::Policy_BatchInference(Text("other"), obs.data(), 45, act.data(), 12, 1);
    EXPECT_EQ(act, std::vector<float>(12, -1.0f));
    // The load line is still the only one, so both calls above did nothing silently.
    EXPECT_EQ(m_Log.Count("\n"), 1u);
}

TEST_F(PolicyNetworkTest, FailedRunsAndBadBuffersAreReported)
{
    // The declared 48 is not compared with the model's 45 when loading. The buffers below agree
    // with the declared size, so the mismatch surfaces only inside ONNX Runtime.
    ASSERT_TRUE(PolicyNetwork::Load("wide", BatchLinear(), 48, 12));
    std::vector<float> obs(48, 0.5f), act(12, -1.0f);
    for (int run = 0; run < 2; run++)
        InternalCalls::Policy_BatchInference(Text("wide"), obs.data(), 48, act.data(), 12, 1);
    EXPECT_EQ(m_Log.Count("error: Inference Failed: Got invalid dimensions for input: obs for the following indices"),
              2u) << m_Log.Text();
    EXPECT_NE(PolicyNetwork::IsLoaded("wide"), nullptr) << "the network stays loaded";

    ASSERT_TRUE(PolicyNetwork::Load("ten", BatchLinear(), 10, 12));
    m_Log.Clear();
    // Four rows of 10 need 40 floats, and this is one short.
    std::vector<float> small(39, 1.0f), actions(48, -1.0f);
    InternalCalls::Policy_BatchInference(Text("ten"), small.data(), 39, actions.data(), 48, 4);
    // The size is wrong here as well, but the null check comes first and gives the only line.
    InternalCalls::Policy_BatchInference(Text("ten"), small.data(), 39, nullptr, 48, 4);
    // A negative size is compared and printed as signed, not turned into a huge count that would
    // pass.
    InternalCalls::Policy_BatchInference(Text("ten"), small.data(), -1, actions.data(), 48, 4);
    EXPECT_EQ(m_Log.Text(),
              "error: [Policy] 'ten' buffer size mismatch (batch=4) | need obs=40 act=48 | got obs=39 act=48\n"
              "error: [Policy] 'ten' inference buffers are null (batch=4)\n"
              "error: [Policy] 'ten' buffer size mismatch (batch=4) | need obs=40 act=48 | got obs=-1 act=48\n");
    EXPECT_EQ(actions, std::vector<float>(48, -1.0f));
}
