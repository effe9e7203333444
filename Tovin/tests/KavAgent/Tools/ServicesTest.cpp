/*
 * Checks model generation from text and images, and image editing, against two local fake
 * services. Each test scripts rules that pair a method and path with replies, runs the client or
 * the tool, then compares the result text, the saved files, the recorded requests and the order of
 * the hook calls. Scripting a service again also starts a new request record, so indexes into the
 * requests count from the latest script. The hook record has no such reset and must be cleared by
 * hand. After each test the captured log is searched for credentials and signed addresses.
 */
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../AgentFixtures.h"
#include "Services/ImageEdit.h"
#include "Services/TripoClient.h"

namespace Kav::Testing {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A JSON string becomes the body as it stands, which serves for file bytes and for malformed
// replies; any other value is dumped to JSON text.
json Reply(const json& body, int status = 200) { return { { "status", status }, { "body", body.is_string() ? body : json(body.dump()) } }; }
json Rule(const std::string& method, const std::string& path, std::vector<json> replies)
{
    return { { "method", method }, { "path", path }, { "replies", replies } };
}
// Code 0 marks success in the service's envelope; the id returned here is the one that the status
// rules' paths must end in.
json Task(const std::string& id) { return Reply(json { { "code", 0 }, { "data", { { "task_id", id } } } }); }
json Status(const std::string& status, const json& output = nullptr)
{
    json data = { { "status", status } };
    // Unfinished and failed tasks carry no output at all, so the field is left out and not sent as
    // null.
    if (!output.is_null())
        data["output"] = output;
    return Reply(json { { "code", 0 }, { "data", data } });
}

// Distinctive values, so that finding either one in the log can't be a coincidence.
constexpr const char* Key = "tk-secret-key";
constexpr const char* ImageToken = "img-token-secret";

// The model service and the chat service on 127.0.0.1, both CAs in the resource root's "ai/cacert.pem", a
// model-service key, the editor log captured, and the hooks' calls recorded in order.
class ServicesTest : public ::testing::Test {
protected:
    ServicesTest()
        : model(fixture.resources.directory.Path() / "model-ca.pem"), chat(fixture.resources.directory.Path() / "chat-ca.pem")
    {
        // Both services are already constructed here, each with a path for its own CA file. The
        // client reads one bundle, so the two files are joined; with either one left out,
        // connections to that service would fail certificate checks.
        fs::create_directories(fixture.resources.root() / "ai");
        WriteBytes(fixture.resources.root() / "ai" / "cacert.pem",
                   ReadBytes(fixture.resources.directory.Path() / "model-ca.pem") +
                       ReadBytes(fixture.resources.directory.Path() / "chat-ca.pem"));
        fixture.resources.writeKeyFile("tripo_key.json", json { { "key", Key } }.dump(), 0600);
        // The directory is named but not created, which lets a test prove that a failed run leaves
        // none behind.
        output = fixture.projectParent.Path() / "Meshes";
    }

    void SetUp() override
    {
        // Checked here and not in the constructor because a fatal assertion needs a function that
        // returns void; failing here also keeps the test body from running.
        ASSERT_TRUE(model.IsRunning());
        ASSERT_TRUE(chat.IsRunning());
    }

    void TearDown() override
    {
        // Runs after failing bodies as well, so the error paths' log lines are searched along with
        // the successful ones. "sig=" stands for the signed part of download addresses.
        const std::string logged = log.text();
        for (const char* secret : { Key, ImageToken, "sk-own", "sig=" })
            EXPECT_EQ(logged.find(secret), std::string::npos) << secret << " in\n" << logged;
    }

    // 0 gives the single fast model; 2 gives a preview followed by a detailed model.
    void Quality(int quality) { fixture.settings(json { { "tripo_model_quality", quality } }.dump()); }
    std::string Url(const std::string& path) const { return model.HubUrl() + path; }
    void ScriptModel(std::vector<json> rules) { model.Script(json(rules).dump()); }
    json ModelRequests() const { return json::parse(model.Requests()); }

    TripoClient Client()
    {
        // The added slash checks that the client joins a base address ending in one without
        // doubling it, as the scripted paths start with a single slash.
        TripoClient client(model.HubUrl() + "/");
        // At most five status polls per task, 10 ms apart, so that a task which never finishes
        // ends the test quickly.
        client.pollPolicy = { 5, std::chrono::milliseconds(10) };
        return client;
    }

    std::string FromText(const std::string& prompt)
    {
        // Asks for position 1,2,3 and height 1.5. The three hooks stand in for the scene and write
        // down what they receive, so a test can compare the calls and their order.
        return Client().generateModelFromText(
            prompt, output.string(), 1, 2, 3, 1.5f,
            [this](const std::string& path, const std::string& label, float, float, float, float, int32_t count) {
                Record("cloud " + fs::path(path).filename().string() + " '" + label + "' " + std::to_string(count));
                // The client has to pick the UUID out of a longer text: "P-1" from here is what
                // the remove hook must later receive.
                return std::string("Point cloud made\nParent Entity UUID: P-1\n");
            },
            [this](const std::string& uuid) {
                Record("remove " + uuid);
                // Where the removed cloud stood. The final model takes x 1.5 and z -2 from this
                // text but keeps the requested y of 2 and height of 1.5.
                return std::string("1.5,0,-2,1");
            },
            [this](const std::string& path, const std::string& name, float x, float y, float z, float height) {
                std::ostringstream call;
                call << "spawn " << fs::path(path).filename().string() << " '" << name << "' " << x << "," << y << ","
                     << z << " h" << height;
                Record(call.str());
                return std::string("Spawned\nEntity UUID: E-1");
            });
    }

    void Record(const std::string& call)
    {
        // Two generations may run at once on different threads, and both append to the same
        // vector.
        std::lock_guard lock(callsMutex);
        calls.push_back(call);
    }

    // Declared first, so capturing begins before the other members are built and ends after they
    // are destroyed.
    KavLogCapture log;
    // Must come before the two services, whose constructors are given paths inside its resource
    // directory.
    AgentFixture fixture;
    Tovin::Testing::FakeServices model;
    Tovin::Testing::FakeServices chat;
    fs::path output;
    std::mutex callsMutex;
    std::vector<std::string> calls;
};

} // namespace

TEST(ModelNamesTest, SanitizedNamesKeepNoSeparator)
{
    // Letters are lowered, and a run of spaces, dashes, dots or underscores becomes one
    // underscore, with none left at the ends. Slashes and non-ASCII bytes are dropped without a
    // replacement, so "a/b\c" gives "abc". When nothing is left the name is "model", and 60
    // letters are cut to the limit of 40.
    const struct {
        std::string text;
        const char* name;
    } cases[] = {
        { "My Car!!", "my_car" },           { "A Red Car!", "a_red_car" },      { "--Hello__World--", "hello_world" },
        { "a - . b", "a_b" },               { "../x", "x" },                   { "a/b\\c", "abc" },
        { "", "model" },                    { "\xc3\xa9\xc3\xa8", "model" },   { std::string(60, 'Q'), "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq" },
        { std::string(39, 'a') + " b", std::string(39, 'a').c_str() },
    };
    for (const auto& test : cases)
        EXPECT_EQ(TripoClient::sanitizeFileName(test.text, 40), test.name) << test.text;
}

TEST_F(ServicesTest, TextToModelInFastAndTwoStageModes)
{
    // The addresses carry a signature in their query, which the download must send and the log
    // must not show.
    const json turbo = { { "model", Url("/files/turbo.glb?sig=abc") } };
    const json quality = { { "pbr_model", Url("/files/hq.glb?sig=def") } };
    ScriptModel({ Rule("POST", "/v2/openapi/task", { Task("t-1"), Task("t-2") }),
                  Rule("GET", "/v2/openapi/task/t-1", { Status("queued"), Status("running"), Status("success", turbo) }),
                  Rule("GET", "/v2/openapi/task/t-2", { Status("success", quality) }),
                  Rule("GET", "/files/turbo.glb?sig=abc", { Reply(json("TURBO")) }),
                  Rule("GET", "/files/hq.glb?sig=def", { Reply(json("HQ")) }) });

    Quality(0);
    EXPECT_EQ(FromText("car"), "SUCCESS: Fast model generated.\nModel: " + (output / "car.glb").string() + "\nEntity UUID: E-1");
    EXPECT_EQ(ReadBytes(output / "car.glb"), "TURBO");
    // The display name is the prompt, and the position and height arrive as they were requested.
    EXPECT_EQ(calls, std::vector<std::string> { "spawn car.glb 'car' 1,2,3 h1.5" });
    const json requests = ModelRequests();
    // One task creation, three status polls (queued, running, success) and one download. No second
    // task is created in fast mode.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(json::parse(requests[0]["body"].get<std::string>()),
              (json { { "type", "text_to_model" }, { "prompt", "car" }, { "model_version", "Turbo-v1.0-20250506" },
                      { "texture", false }, { "pbr", false }, { "export_uv", false } }));
    for (const json& request : requests) {
        const std::string headers = request["headers"].dump();
        // The key goes to the service's API but not with a file download, so for each request
        // "header absent" must equal "is a download".
        const bool download = request["path"].get<std::string>().starts_with("/files/");
        EXPECT_EQ(headers.find(std::string("Authorization: Bearer ") + Key) == std::string::npos, download) << headers;
    }

    // Two-stage: the preview as a point cloud, replaced by the quality model where the cloud reports it stood.
    ScriptModel({ Rule("POST", "/v2/openapi/task", { Task("t-1"), Task("t-2") }),
                  Rule("GET", "/v2/openapi/task/t-1", { Status("success", turbo) }),
                  Rule("GET", "/v2/openapi/task/t-2", { Status("running"), Status("success", quality) }),
                  Rule("GET", "/files/turbo.glb?sig=abc", { Reply(json("TURBO")) }),
                  Rule("GET", "/files/hq.glb?sig=def", { Reply(json("HQ")) }) });
    // The first run's spawn would otherwise still stand at the front of the list.
    calls.clear();
    Quality(2);
    // car.glb is left over from the first run, so the detailed model is saved as car_1.glb; the
    // older file must keep its bytes.
    EXPECT_EQ(FromText("car"),
              "SUCCESS: Two-stage generation complete.\nHQ model: " + (output / "car_1.glb").string() + "\nEntity UUID: E-1");
    EXPECT_EQ(ReadBytes(output / "car_turbo.glb"), "TURBO");
    EXPECT_EQ(ReadBytes(output / "car_1.glb"), "HQ");
    EXPECT_EQ(ReadBytes(output / "car.glb"), "TURBO");
    // The order matters: the detailed model is spawned after the cloud is removed, because the
    // removal reports the position to use.
    EXPECT_EQ(calls, (std::vector<std::string> { "cloud car_turbo.glb 'Generating: car' 600", "remove P-1",
                                                 "spawn car_1.glb 'car' 1.5,2,-2 h1.5" }));
    const json second = ModelRequests();
    EXPECT_EQ(json::parse(second[1]["body"].get<std::string>()),
              (json { { "type", "text_to_model" }, { "prompt", "car" }, { "model_version", "v3.0-20250812" },
                      { "geometry_quality", "detailed" }, { "texture_quality", "detailed" } }));
    // The quality task was made before the preview was polled.
    EXPECT_EQ(second[2]["path"], "/v2/openapi/task/t-1");
}

TEST_F(ServicesTest, ImageToModelUploadsTheImageAndNamesTheModelsAfterIt)
{
    // The name has a space and capitals and the extension is an upper-case JPEG, so one file
    // covers the cleaned model name "red_photo" and the image type "jpg".
    const fs::path image = fixture.project / "Red Photo.JPEG";
    std::ofstream(image, std::ios::binary) << "jpeg bytes";
    ScriptModel({ Rule("POST", "/v2/openapi/upload", { Reply(json { { "code", 0 }, { "data", { { "image_token", ImageToken } } } }) }),
                  Rule("POST", "/v2/openapi/task", { Task("t-1"), Task("t-2") }),
                  Rule("GET", "/v2/openapi/task/t-1", { Status("success", { { "model", Url("/files/a.glb") } }) }),
                  Rule("GET", "/v2/openapi/task/t-2", { Status("success", { { "model", Url("/files/b.glb") } }) }),
                  Rule("GET", "/files/a.glb", { Reply(json("A")) }), Rule("GET", "/files/b.glb", { Reply(json("B")) }) });
    std::vector<std::string> spawned;
    // No quality is set in this test, and both stages run. The first two hooks are empty.
    const std::string result = Client().generateModelFromImage(
        image.string(), output.string(), 0, 0, 0, 1, {}, {},
        [&](const std::string& path, const std::string& name, float, float, float, float) {
            spawned.push_back(fs::path(path).filename().string() + " " + name);
            return std::string("Entity UUID: E-2");
        });
    // Without a point-cloud hook the cloud's UUID stays empty and nothing is removed.
    EXPECT_EQ(result, "SUCCESS: Two-stage image-to-model complete.\nHQ model: " + (output / "red_photo.glb").string() +
                          "\nEntity UUID: E-2");
    EXPECT_EQ(spawned, std::vector<std::string> { "red_photo.glb red_photo" });
    EXPECT_EQ(ReadBytes(output / "red_photo_turbo.glb"), "A");

    const json requests = ModelRequests();
    // The three requests indexed below are the upload, the preview task and the second task, so
    // the count is checked first.
    ASSERT_GE(requests.size(), 3u);
    const std::string upload = requests[0]["body"];
    // The upload keeps the image's own file name; the cleaned form is used for the models.
    EXPECT_NE(upload.find("name=\"file\"; filename=\"Red Photo.JPEG\""), std::string::npos) << upload;
    EXPECT_NE(upload.find("jpeg bytes"), std::string::npos);
    EXPECT_EQ(json::parse(requests[1]["body"].get<std::string>()),
              (json { { "type", "image_to_model" }, { "file", { { "type", "jpg" }, { "file_token", ImageToken } } },
                      { "model_version", "Turbo-v1.0-20250506" }, { "texture", false }, { "pbr", false }, { "export_uv", false } }));
    // Unlike the preview, this task names no model version and no quality options, and reuses the
    // token from the single upload.
    EXPECT_EQ(json::parse(requests[2]["body"].get<std::string>()),
              (json { { "type", "image_to_model" }, { "file", { { "type", "jpg" }, { "file_token", ImageToken } } } }));

    // A missing image makes no request and no output directory.
    ScriptModel({});
    // The run above created the directory, so it has to go before its absence can prove anything.
    fs::remove_all(output);
    EXPECT_EQ(Client().generateModelFromImage((fixture.project / "gone.png").string(), output.string(), 0, 0, 0, 1, {}, {}, {}),
              "ERROR: Failed to upload image to Tripo AI. Check API key and network connection.");
    EXPECT_TRUE(ModelRequests().empty());
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(ServicesTest, FailedTasksAndRefusedDownloadsLeaveNoFile)
{
    // Fast mode, so each case involves one task and at most one saved model.
    Quality(0);
    const json done = { { "model", Url("/files/x.glb") } };
    // statusRequests is the exact number of polls expected. saved holds the bytes expected in
    // car.glb, and its default of "" means that no file may be there.
    const struct {
        const char* name;
        std::vector<json> rules;
        std::string result;
        size_t statusRequests;
        const char* saved = "";
    } cases[] = {
        { "task failed", { Rule("GET", "/v2/openapi/task/t-1", { Status("failed") }) },
          "ERROR: Turbo task failed or timed out. Task ID: t-1", 1 },
        { "never leaves running", { Rule("GET", "/v2/openapi/task/t-1", { Status("running") }) },
          "ERROR: Turbo task failed or timed out. Task ID: t-1", 5 },
        { "unreadable status, then success",
          { Rule("GET", "/v2/openapi/task/t-1", { Reply(json("not json")), Status("success", done) }),
            Rule("GET", "/files/x.glb", { Reply(json("X")) }) },
          "SUCCESS: Fast model generated.\nModel: " + (output / "car.glb").string() + "\nEntity UUID: E-1", 2, "X" },
        { "download 404",
          { Rule("GET", "/v2/openapi/task/t-1", { Status("success", done) }), Rule("GET", "/files/x.glb", { Reply(json(""), 404) }) },
          "ERROR: Failed to download Turbo model file", 1 },
        { "302 to https",
          { Rule("GET", "/v2/openapi/task/t-1", { Status("success", done) }),
            Rule("GET", "/files/x.glb", { { { "status", 302 }, { "body", "" }, { "headers", { { "Location", Url("/files/y.glb") } } } } }),
            Rule("GET", "/files/y.glb", { Reply(json("Y")) }) },
          "SUCCESS: Fast model generated.\nModel: " + (output / "car.glb").string() + "\nEntity UUID: E-1", 1, "Y" },
        { "302 to file://",
          { Rule("GET", "/v2/openapi/task/t-1", { Status("success", done) }),
            Rule("GET", "/files/x.glb", { { { "status", 302 }, { "body", "" }, { "headers", { { "Location", "file:///etc/passwd" } } } } }) },
          "ERROR: Failed to download Turbo model file", 1 },
        { "model URL of another protocol",
          { Rule("GET", "/v2/openapi/task/t-1", { Status("success", { { "model", "file:///etc/passwd" } }) }) },
          "ERROR: Failed to download Turbo model file", 1 },
    };
    // An unreadable status doesn't end the polling: the next reply is used, for two polls in all.
    // A redirect is followed to another https address, while a file address is refused both as a
    // redirect target and as the model's own address.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Frees the name car.glb; after a case that succeeded, the next one would otherwise save
        // to car_1.glb.
        fs::remove_all(output);
        std::vector<json> rules = test.rules;
        // Added for each case, since all of them begin by creating the same task.
        rules.push_back(Rule("POST", "/v2/openapi/task", { Task("t-1") }));
        ScriptModel(rules);
        EXPECT_EQ(FromText("car"), test.result);
        size_t polls = 0;
        // Each comparison adds 0 or 1, so task creation and downloads aren't counted as polls.
        for (const json& request : ModelRequests())
            polls += request["path"] == "/v2/openapi/task/t-1";
        EXPECT_EQ(polls, test.statusRequests);
        EXPECT_EQ(fs::exists(output / "car.glb"), *test.saved != 0);
        EXPECT_EQ(ReadBytes(output / "car.glb"), test.saved);
    }

    // Task ids go into the status address: one that is not a plain name is never used.
    ScriptModel({ Rule("POST", "/v2/openapi/task", { Task("../../upload") }) });
    EXPECT_EQ(FromText("car"), "ERROR: the service returned an invalid task id.");
    // One request means that the creation was sent and no status address was built from the bad
    // id.
    EXPECT_EQ(ModelRequests().size(), 1u);
    // The HTTP status is 200 here; the non-zero code in the body is what makes this a failure.
    ScriptModel({ Rule("POST", "/v2/openapi/task", { Reply(json { { "code", 2001 }, { "message", "no credit" } }) }) });
    EXPECT_EQ(FromText("car"), "ERROR: Failed to create Turbo task. Check API key and network connection.");
    EXPECT_EQ(log.count("API error: no credit"), 1u);
}

TEST_F(ServicesTest, TwoGenerationsOfOnePromptAtOnceWriteTwoFiles)
{
    Quality(0);
    ScriptModel({ Rule("POST", "/v2/openapi/task", { Task("t-1"), Task("t-2") }),
                  Rule("GET", "/v2/openapi/task/t-1", { Status("success", { { "model", Url("/files/a.glb") } }) }),
                  Rule("GET", "/v2/openapi/task/t-2", { Status("success", { { "model", Url("/files/b.glb") } }) }),
                  Rule("GET", "/files/a.glb", { Reply(json("A")) }), Rule("GET", "/files/b.glb", { Reply(json("B")) }) });
    // Both runs want the name car.glb. Each must claim its name in a way the other sees, or one
    // model would overwrite the other.
    auto first = std::async(std::launch::async, [&] { return FromText("car"); });
    auto second = std::async(std::launch::async, [&] { return FromText("car"); });
    // Either thread may get either name and either task, so sets are compared. Two equal results
    // would collapse into one element and fail the check.
    const std::set<std::string> results { first.get(), second.get() };
    EXPECT_EQ(results, (std::set<std::string> {
                           "SUCCESS: Fast model generated.\nModel: " + (output / "car.glb").string() + "\nEntity UUID: E-1",
                           "SUCCESS: Fast model generated.\nModel: " + (output / "car_1.glb").string() + "\nEntity UUID: E-1" }));
    EXPECT_EQ((std::set<std::string> { ReadBytes(output / "car.glb"), ReadBytes(output / "car_1.glb") }),
              (std::set<std::string> { "A", "B" }));
}

TEST_F(ServicesTest, ImageEditsSaveOnlyImagesTheReplyCarries)
{
    // Points the chat endpoint at the fake service, so both the edit request and the one linked
    // image go to it.
    fixture.settings(json { { "use_openrouter", true }, { "agent_endpoint", chat.HubUrl() + ChatServices::ChatPath } }.dump());
    fixture.ownKey("sk-own");
    const fs::path photo = fixture.project / "photo.jpg";
    std::ofstream(photo, std::ios::binary) << "jpeg";
    // Wraps a message the way a chat completion does, as the one entry of "choices".
    const auto answer = [](const json& message) { return Reply(json { { "choices", { { { "message", message } } } } }); };
    const std::string png = "data:image/png;base64," + ImageEdit::base64Encode("PNG1");
    // Starts like a WebP file: "RIFF", four size bytes, then "WEBP".
    const std::string webp = "RIFFsizeWEBPdata";

    // result is a file name when saved is set, and the full error text when saved is empty.
    const struct {
        const char* name;
        json reply;
        std::string result;
        std::string saved;
    } cases[] = {
        { "images data URL", answer({ { "images", { { { "image_url", { { "url", png } } } } } } }), "photo_edited.png", "PNG1" },
        { "again", answer({ { "images", { { { "image_url", { { "url", png } } } } } } }), "photo_edited_2.png", "PNG1" },
        { "content part, line breaks in the data",
          answer({ { "content", { { { "type", "text" }, { "text", "here" } },
                                  { { "type", "image_url" }, { "image_url", { { "url", "data:image/jpeg;base64,SlBF\r\nRzI=" } } } } } } }),
          "photo_edited.jpg", "JPEG2" },
        { "text only", answer({ { "content", "I cannot draw" } }), "Error: Model did not generate an image. Response: I cannot draw", "" },
        { "not an image type", answer({ { "images", { { { "image_url", { { "url", "data:text/html;base64,PGI+" } } } } } } }),
          ImageEdit::NoImage, "" },
        { "not base64", answer({ { "images", { { { "image_url", { { "url", "data:image/png;base64,@@@=" } } } } } } }),
          ImageEdit::NoImage, "" },
        { "https address", answer({ { "images", { { { "image_url", { { "url", chat.HubUrl() + "/out/e.webp?sig=1" } } } } } } }),
          "photo_edited.webp", webp },
        { "an error reply", Reply(json { { "error", { { "message", "quota" } } } }, 200), "Error: API returned error: quota", "" },
        { "a 401", Reply(json { { "error", "no" } }, 401), "Error: No response from OpenRouter API (request may have timed out)", "" },
    };
    // The cases depend on their order: "again" gets photo_edited_2.png because the first case
    // saved photo_edited.png, while the jpg and webp names are still free. An image may come in
    // "images" or as a content part, and line breaks inside its base64 data are skipped. Another
    // media type or undecodable data gives an error text.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A new script for each case means that request 0 below belongs to that case, even when
        // the linked image is fetched after it.
        chat.Script(json::array({ Rule("POST", ChatServices::ChatPath, { test.reply }),
                                  Rule("GET", "/out/e.webp?sig=1", { Reply(json(webp)) }) })
                        .dump());
        const std::string result = fixture.agent->toolRunner("editImage", { { "image_path", "photo.jpg" }, { "prompt", "make it red" } },
                                                             fixture.cursor, fixture.document, fixture.signals, fixture.scroll);
        if (test.saved.empty()) {
            EXPECT_EQ(result, test.result);
            continue;
        }
        // The tool answers with the resolved path, so the project directory is resolved before the
        // comparison.
        const fs::path saved = fs::weakly_canonical(fixture.project) / test.result;
        EXPECT_EQ(result, "Success: Edited image saved to " + saved.string());
        EXPECT_EQ(ReadBytes(saved), test.saved);
        const json request = json::parse(chat.Requests())[0];
        const json body = json::parse(request["body"].get<std::string>());
        EXPECT_EQ(body["model"], "openai/gpt-5-image");
        // The source image travels inside the request as a data URL, with its type taken as jpeg
        // for the .jpg file.
        EXPECT_EQ(body["messages"][0]["content"][1]["image_url"]["url"], "data:image/jpeg;base64," + ImageEdit::base64Encode("jpeg"));
        EXPECT_NE(request["headers"].dump().find("Authorization: Bearer sk-own"), std::string::npos);
    }
    // The four successful cases leave one file each, so a failed case that wrote something would
    // raise the count. photo.jpg itself lacks the prefix.
    size_t outputs = 0;
    for (const auto& entry : fs::directory_iterator(fixture.project))
        outputs += entry.path().filename().string().starts_with("photo_edited");
    EXPECT_EQ(outputs, 4u);
}

} // namespace Kav::Testing
