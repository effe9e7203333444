// The two generation flows of TripoClient: fast (one Turbo model) and two-stage (a Turbo preview shown as a
// point cloud while the high-quality model is made, then replaced by it).
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "Core/KavLog.h"
#include "Services/FreeFile.h"
#include "Services/TripoClient.h"
#include "Settings/Settings.h"

namespace Kav {

namespace fs = std::filesystem;

namespace {

constexpr const char* TurboVersion = "Turbo-v1.0-20250506";
constexpr const char* QualityVersion = "v3.0-20250812";
constexpr int32_t PointCloudCount = 600;
// Applies to the base alone; "_turbo", a number and ".glb" are added after the cut.
constexpr size_t BaseNameLength = 40;
constexpr const char* InvalidTaskId = "ERROR: the service returned an invalid task id.";

// The file names of one model kind: base + suffix + ".glb", then base + suffix + "_" + N + ".glb".
fs::path ClaimModelFile(const fs::path& directory, const std::string& base, const std::string& suffix, std::string& error)
{
    // The claimed file exists and is empty until a download fills it. With base "red_car" and
    // suffix "_turbo" the names run red_car_turbo.glb, red_car_turbo_1.glb, red_car_turbo_2.glb.
    return Services::claimFreeFile(
        directory,
        [&](int n) { return base + suffix + (n == 0 ? std::string() : "_" + std::to_string(n)) + ".glb"; }, error);
}

// The text after the first `label` up to the line's end; "" without the label.
std::string ReadUuid(const std::string& reply, const std::string& label)
{
    const size_t at = reply.find(label);
    if (at == std::string::npos)
        return {};
    const size_t start = at + label.size();
    // Without a newline, find returns npos and the count becomes huge; substr then stops at the
    // end of the text. "Entity UUID: 42\nName: a" gives "42".
    return reply.substr(start, reply.find('\n', start) - start);
}

// The removed point cloud's x and z, when its reply gave them.
void ReadPosition(const std::string& reply, float& x, float& z)
{
    if (reply.empty() || reply.find("ERROR") != std::string::npos)
        return;
    float y = 0, w = 0;
    // sscanf stores only the fields it could parse, so x and z keep the caller's values when the
    // reply does not start with a number. "1.5,0,-2,1" sets x to 1.5 and z to -2; y and w only
    // take up their places.
    std::sscanf(reply.c_str(), "%f,%f,%f,%f", &x, &y, &z, &w);
}

// The type name sent with an image task. The case of the extension does not matter, and an
// extension not listed here, or none, is sent as "png".
std::string ImageFileType(const fs::path& imagePath)
{
    std::string extension = imagePath.extension().string();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".jpg" || extension == ".jpeg")
        return "jpg";
    if (extension == ".webp" || extension == ".bmp")
        return extension.substr(1);
    return "png";
}

// The defaults are the standard two-stage setting, which ReadQuality returns for values it does
// not single out.
struct Quality {
    bool twoStage = true;
    bool detailed = false;
    const char* label = "Medium (Standard)";
};

Quality ReadQuality()
{
    const int value = Settings::loadTripoModelQuality();
    // 0 selects the single Turbo model and 2 the detailed second stage; 1 and values out of range
    // fall through to the standard setting. The label stays empty for 0 because only two-stage
    // flows log it.
    if (value == 0)
        return { false, false, "" };
    if (value == 2)
        return { true, true, "High (Detailed)" };
    return {};
}

} // namespace

// Lower-cases ASCII letters, keeps digits and turns each run of spaces, "-" and "_" into one "_".
// Other bytes vanish without ending a run: "Red & Car!" gives "red_car", since "&" leaves inRun
// set and the second space adds nothing.
std::string TripoClient::sanitizeFileName(const std::string& text, size_t maxLength)
{
    std::string name;
    bool inRun = false;
    for (const char byte : text) {
        // std::isalnum and its kin are undefined for negative values, which a plain char may hold
        // for bytes above 127.
        const unsigned char c = static_cast<unsigned char>(byte);
        if (c < 128 && std::isalnum(c)) {
            name += char(std::tolower(c));
            inRun = false;
        } else if ((c < 128 && std::isspace(c)) || c == '-' || c == '_') {
            // An empty name takes no "_", so leading separators are dropped.
            if (!name.empty() && !inRun)
                name += '_';
            inRun = true;
        }
    }
    const auto trim = [&name] {
        while (!name.empty() && name.back() == '_')
            name.pop_back();
    };
    trim();
    // The cut can land just after a separator, hence the second trim: "red_car" cut to 4 is
    // "red_", then "red".
    if (name.size() > maxLength) {
        name.resize(maxLength);
        trim();
    }
    // Text without an ASCII letter or digit would leave only the extension as a file name.
    return name.empty() ? "model" : name;
}

namespace {

// What the two flows share once the Turbo preview is downloaded: the point cloud, then the high-quality
// model in its place.
struct SecondStage {
    // Mostly references to the caller's arguments and locals, so a SecondStage must not outlive
    // the call that builds it. It is filled by position, and swapped floats would still compile.
    TripoClient& client;
    const fs::path& directory;
    const std::string& base;
    const std::string& name; // the spawned model's name
    float x, y, z, heightMeters;
    const TripoClient::SpawnPointCloud& spawnPointCloud;
    const TripoClient::RemovePointCloud& removePointCloud;
    const TripoClient::SpawnModel& spawnModel;

    // Blocks until the quality task ends. Once the preview exists, a failure here is no error: the
    // pending text is returned and the point cloud, if one was spawned, stays in the scene.
    std::string run(const std::string& previewPath, const std::string& qualityId, const char* successText)
    {
        std::string cloud;
        if (spawnPointCloud) {
            cloud = ReadUuid(spawnPointCloud(previewPath, "Generating: " + base, x, y, z, heightMeters, PointCloudCount),
                             "Parent Entity UUID: ");
            client.log("Point cloud spawned, UUID: " + cloud);
        }
        const std::string pending =
            "SUCCESS: Point cloud spawned (HQ generation pending).\nTurbo model: " + previewPath + "\nPoint Cloud UUID: " + cloud;
        // An empty qualityId means the second task was not created. Without spawnModel nothing
        // could replace the cloud, so the quality model is not even awaited.
        if (qualityId.empty() || !spawnModel)
            return pending;

        client.log("Waiting for high-quality model to complete...");
        std::string url;
        if (!client.pollTask(qualityId, url)) {
            client.log("Warning: High-quality task failed, keeping point cloud");
            return pending;
        }
        client.log("High-quality model ready!");
        std::string error;
        const fs::path finalPath = ClaimModelFile(directory, base, "", error);
        // The reason in error is not reported, as the preview remains the result.
        if (finalPath.empty() || !client.downloadModel(url, finalPath.string())) {
            client.log("Warning: Failed to download high-quality model, keeping point cloud");
            return pending;
        }
        client.log("High-quality model downloaded: " + finalPath.string());
        // The requested position is the fallback; the removal reply can replace x and z, while y
        // always stays as requested. The cloud is removed only after the download succeeded, so a
        // failed download leaves it in place.
        float finalX = x, finalZ = z;
        if (removePointCloud && !cloud.empty()) {
            ReadPosition(removePointCloud(cloud), finalX, finalZ);
            client.log("Point cloud removed, spawning final model");
        }
        const std::string reply = spawnModel(finalPath.string(), name, finalX, y, finalZ, heightMeters);
        client.log("Final model spawned!");
        return successText + finalPath.string() + "\nEntity UUID: " + ReadUuid(reply, "Entity UUID: ");
    }
};

// The high-quality task beside the Turbo one: its id, or "" after the warning.
std::string StartQualityTask(TripoClient& client, const std::string& id)
{
    // An empty or malformed id becomes "", the value SecondStage::run takes as no second model.
    // The Turbo task goes on in either case.
    if (!id.empty() && TripoClient::isValidTaskId(id)) {
        client.log("High-quality task created with ID: " + id);
        return id;
    }
    client.log("Warning: Failed to create high-quality task, continuing with Turbo only");
    return {};
}

// Builds the success text of a single-model result. Without spawnModel the file is the whole
// result and no UUID line is added; a null client only leaves out the log line.
std::string Spawned(const char* successText, const fs::path& path, const std::string& name, float x, float y, float z,
                    float heightMeters, const TripoClient::SpawnModel& spawnModel, TripoClient* client)
{
    if (!spawnModel)
        return successText + path.string();
    const std::string reply = spawnModel(path.string(), name, x, y, z, heightMeters);
    if (client)
        client->log("Model spawned!");
    return successText + path.string() + "\nEntity UUID: " + ReadUuid(reply, "Entity UUID: ");
}

} // namespace

// Runs to the end in the calling thread and reports through the returned text, which starts with
// "ERROR" or "SUCCESS". Both tasks are created before the first poll, so the service can work on
// the quality model while the Turbo one is awaited.
std::string TripoClient::generateModelFromText(const std::string& prompt, const std::string& outputDirectory, float x,
                                               float y, float z, float heightMeters,
                                               const SpawnPointCloud& spawnPointCloud,
                                               const RemovePointCloud& removePointCloud, const SpawnModel& spawnModel)
{
    log("Starting 3D model generation for prompt: " + prompt);
    const fs::path directory(outputDirectory);
    // An existing directory is fine; this overload throws std::filesystem::filesystem_error if
    // creation fails, before a task has been started.
    fs::create_directories(directory);
    const std::string base = sanitizeFileName(prompt, BaseNameLength);
    const Quality quality = ReadQuality();
    std::string error;

    if (!quality.twoStage)
        log("Fast mode: Generating Turbo model (no preview stage)...");
    else
        log("Stage 1: Starting Turbo generation (fast geometry preview)...");
    const std::string turboId = createTextToModelTask(prompt, TurboVersion, false, false, true);
    if (turboId.empty())
        return "ERROR: Failed to create Turbo task. Check API key and network connection.";
    if (!isValidTaskId(turboId))
        return InvalidTaskId;
    log("Turbo task created with ID: " + turboId);

    // Stays empty in fast mode, which returns before it is used.
    std::string qualityId;
    if (quality.twoStage) {
        log(std::string("Stage 2: Starting ") + quality.label + " generation in background...");
        qualityId = StartQualityTask(
            *this, createTextToModelTask(prompt, QualityVersion, quality.detailed, quality.detailed, false));
    }

    std::string url;
    if (!pollTask(turboId, url))
        return "ERROR: Turbo task failed or timed out. Task ID: " + turboId;
    log("Turbo model ready!");
    // In fast mode the Turbo model is the final one and takes the plain name. In two stages it
    // gets the suffix, leaving the plain name to the quality model: red_car_turbo.glb, then
    // red_car.glb.
    const fs::path turboPath = ClaimModelFile(directory, base, quality.twoStage ? "_turbo" : "", error);
    if (turboPath.empty())
        return "ERROR: " + error;
    if (!downloadFile(url, turboPath.string()))
        return downloadError("ERROR: Failed to download Turbo model file");
    log("Turbo model downloaded: " + turboPath.string());

    if (!quality.twoStage)
        return Spawned("SUCCESS: Fast model generated.\nModel: ", turboPath, prompt, x, y, z, heightMeters, spawnModel, this);
    // The spawned model is named after the full prompt, while the files use the shortened base.
    SecondStage stage { *this, directory, base, prompt, x, y, z, heightMeters, spawnPointCloud, removePointCloud, spawnModel };
    return stage.run(turboPath.string(), qualityId, "SUCCESS: Two-stage generation complete.\nHQ model: ");
}

// Follows the text flow, with an upload in front and a fallback to the default model version when
// the Turbo task cannot be created.
std::string TripoClient::generateModelFromImage(const std::string& imagePath, const std::string& outputDirectory, float x,
                                                float y, float z, float heightMeters,
                                                const SpawnPointCloud& spawnPointCloud,
                                                const RemovePointCloud& removePointCloud, const SpawnModel& spawnModel)
{
    log("Starting two-stage image-to-model generation from: " + imagePath);
    // One upload serves each task made below, as they share the token.
    const std::string token = uploadImage(imagePath);
    if (token.empty())
        return "ERROR: Failed to upload image to Tripo AI. Check API key and network connection.";
    const std::string type = ImageFileType(imagePath);
    const fs::path directory(outputDirectory);
    fs::create_directories(directory);
    // The stem drops directory and extension: "/a/My Photo.png" gives "my_photo".
    const std::string base = sanitizeFileName(fs::path(imagePath).stem().string(), BaseNameLength);
    const Quality quality = ReadQuality();
    std::string error;

    // The default task, when the Turbo model is not offered for images; "" when that fails too.
    const auto defaultTask = [&] { return createImageToModelTask(token, type, "", false); };
    // Finishes both single-model paths, fast mode and the fallback from two stages. They differ
    // only in logging: the fallback passes a null client and writes no lines here.
    const auto singleModel = [&](const std::string& url) -> std::string {
        const fs::path path = ClaimModelFile(directory, base, "", error);
        if (path.empty())
            return "ERROR: " + error;
        if (!downloadModel(url, path.string()))
            return downloadError("ERROR: Failed to download model file");
        if (quality.twoStage)
            return Spawned("SUCCESS: Image-to-model complete.\nModel: ", path, base, x, y, z, heightMeters, spawnModel, nullptr);
        log("Model downloaded: " + path.string());
        return Spawned("SUCCESS: Image-to-model complete.\nModel: ", path, base, x, y, z, heightMeters, spawnModel, this);
    };

    if (!quality.twoStage) {
        log("Fast mode: Generating Turbo image-to-model (no preview stage)...");
        std::string id = createImageToModelTask(token, type, TurboVersion, true);
        // Only an empty id leads to the default task. A malformed id is not retried and ends the
        // call below.
        if (id.empty()) {
            log("Turbo not available for image-to-model, using default...");
            id = defaultTask();
        }
        if (id.empty())
            return "ERROR: Failed to create image-to-model task.";
        if (!isValidTaskId(id))
            return InvalidTaskId;
        log("Task created with ID: " + id);
        std::string url;
        if (!pollTask(id, url))
            return "ERROR: Image-to-model task failed or timed out. Task ID: " + id;
        return singleModel(url);
    }

    log("Stage 1: Starting Turbo image-to-model (fast preview)...");
    const std::string turboId = createImageToModelTask(token, type, TurboVersion, true);
    // Without a Turbo preview there is nothing to show early, so the default task becomes the only
    // model and no point cloud is spawned.
    if (turboId.empty()) {
        log("Turbo not available for image-to-model, falling back to single stage...");
        const std::string id = defaultTask();
        if (id.empty())
            return "ERROR: Failed to create image-to-model task.";
        if (!isValidTaskId(id))
            return InvalidTaskId;
        std::string url;
        if (!pollTask(id, url))
            return "ERROR: Image-to-model task failed or timed out.";
        return singleModel(url);
    }
    if (!isValidTaskId(turboId))
        return InvalidTaskId;
    log("Turbo task created with ID: " + turboId);
    log(std::string("Stage 2: Starting ") + quality.label + " image-to-model in background...");
    // The default task serves as the quality model here. It is created before the Turbo task is
    // polled, so the two can overlap.
    const std::string qualityId = StartQualityTask(*this, defaultTask());

    std::string url;
    if (!pollTask(turboId, url))
        return "ERROR: Turbo image-to-model task failed or timed out. Task ID: " + turboId;
    log("Turbo model ready!");
    const fs::path turboPath = ClaimModelFile(directory, base, "_turbo", error);
    if (turboPath.empty())
        return "ERROR: " + error;
    if (!downloadModel(url, turboPath.string()))
        return downloadError("ERROR: Failed to download Turbo model file");
    log("Turbo model downloaded: " + turboPath.string());
    // base is passed twice: for the file names and as the name of the spawned model.
    SecondStage stage { *this, directory, base, base, x, y, z, heightMeters, spawnPointCloud, removePointCloud, spawnModel };
    return stage.run(turboPath.string(), qualityId, "SUCCESS: Two-stage image-to-model complete.\nHQ model: ");
}

} // namespace Kav
