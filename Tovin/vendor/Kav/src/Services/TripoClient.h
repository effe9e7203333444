#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace Kav {

// How a task is polled: `attempts` status requests, `interval` apart (also after the last one).
struct PollPolicy {
    int32_t attempts = 120;
    std::chrono::milliseconds interval { 5000 };
};

// The client of the outside 3D-model generation service, made for one generateModel call. It blocks the
// calling thread until the generation finished or failed and reports in text ("SUCCESS: ..." or
// "ERROR: ..."); entities are made and removed only through the three functions, which have the signatures
// of the host's hooks. Every transfer is HTTPS with the peer verified; the key (read from its key file at each
// request) goes only into the authorization header, and the log shows statuses and sizes, never a key, an
// image token or a URL's query.
class TripoClient {
public:
    using SpawnPointCloud = std::function<std::string(const std::string& modelPath, const std::string& label, float x,
                                                      float y, float z, float heightMeters, int32_t count)>;
    using RemovePointCloud = std::function<std::string(const std::string& entityUUID)>;
    using SpawnModel = std::function<std::string(const std::string& modelPath, const std::string& name, float x, float y,
                                                 float z, float heightMeters)>;
    using ProgressCallback = std::function<void(const std::string&)>;

    // `apiHost`: scheme and host of the service (the "tripo_endpoint" setting), without a trailing slash.
    explicit TripoClient(const std::string& apiHost = DefaultApiHost);

    std::string generateModelFromText(const std::string& prompt, const std::string& outputDirectory, float x, float y,
                                      float z, float heightMeters, const SpawnPointCloud& spawnPointCloud,
                                      const RemovePointCloud& removePointCloud, const SpawnModel& spawnModel);
    std::string generateModelFromImage(const std::string& imagePath, const std::string& outputDirectory, float x, float y,
                                       float z, float heightMeters, const SpawnPointCloud& spawnPointCloud,
                                       const RemovePointCloud& removePointCloud, const SpawnModel& spawnModel);

    // Lower-case ASCII letters and digits, one "_" for each run of blanks, "-" and "_", at most maxLength
    // bytes; "model" when nothing is left. No path separator survives.
    static std::string sanitizeFileName(const std::string& text, size_t maxLength);

    // The service layer. Every failure is an empty result (false) with its diagnostic in the log.
    void log(const std::string& message);
    std::string httpGet(const std::string& url);
    std::string httpPostJson(const std::string& url, const std::string& body);
    std::string httpPostMultipart(const std::string& url, const std::string& filePath, const std::string& fieldName);
    // Follows at most five redirects, https only, and keeps at most MaxModelBytes; a failed download leaves no
    // file at `outputPath`.
    bool downloadFile(const std::string& url, const std::string& outputPath);
    bool downloadModel(const std::string& url, const std::string& outputPath);
    std::string uploadImage(const std::string& imagePath);
    std::string createTextToModelTask(const std::string& prompt, const std::string& modelVersion, bool detailedGeometry,
                                      bool detailedTexture, bool geometryOnly);
    std::string createImageToModelTask(const std::string& imageToken, const std::string& fileType,
                                       const std::string& modelVersion, bool geometryOnly);
    // False without a request for an id that is not 1 to 64 of [A-Za-z0-9-].
    bool pollTask(const std::string& taskId, std::string& modelUrl);

    static bool isValidTaskId(const std::string& taskId);

    static constexpr const char* DefaultApiHost = "https://api.tripo3d.ai";
    static constexpr uint64_t MaxModelBytes = uint64_t(1) << 30;

    ProgressCallback progressCallback;
    PollPolicy pollPolicy;

private:
    // The tool's error text for a failed download: the size refusal when that was the cause.
    std::string downloadError(const char* otherwise) const;

    std::string apiRoot;
    bool lastDownloadTooLarge = false;
};

} // namespace Kav
