/*
 * Checks a recording configuration and reports the first rule it breaks, as text built by one
 * helper. FindRecordingRefusal needs just the configuration, while FindPoolRefusal also needs the
 * planned columns, since the pool is planned from them. An empty optional means that the check
 * found nothing to refuse; neither function changes its input.
 */
#include "Tovin/Recording/RecordingRefusals.h"

#include <cmath>
#include <set>

#include <fmt/format.h>

#include "Tovin/Recording/Writers/JsonText.h"
#include "Tovin/Recording/Writers/ParquetWriter.h"

namespace Tovin {

namespace {

std::string Refusal(const std::string& field, const std::string& value, const char* rule)
{
    return fmt::format("Recording configuration refused: {} = {} ({})", field, value, rule);
}

// Whether a camera name can be one directory name of the session ("observation.images.<name>").
bool IsPlainName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 names, would be
    // negative and count as control characters.
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

std::string Quoted(const std::string& text) { return "\"" + Data::EscapeJsonString(text) + "\""; }

} // namespace

std::optional<std::string> FindRecordingRefusal(const ObserverConfig& config)
{
    if (config.FilesPerChunk == 0)
        return Refusal("FilesPerChunk", "0", "must be at least 1");
    if (config.EpisodesPerFile == 0)
        return Refusal("EpisodesPerFile", "0", "must be at least 1");
    // Infinity passes the test for above 0, so isfinite is needed as well.
    if (config.EnableRecordData && !(std::isfinite(config.DataHz) && config.DataHz > 0.0))
        return Refusal("DataHz", fmt::format("{}", config.DataHz), "must be a finite rate above 0 while data is recorded");
    // Colour and mask recording share the camera list, so its rules apply when either is on.
    if (config.EnableRecordVideo || config.EnableRecordMasks) {
        std::set<std::string> names;
        uint64_t pixels = 0;
        for (size_t i = 0; i < config.Cameras.size(); ++i) {
            const RecordingCamera& camera = config.Cameras[i];
            const std::string field = fmt::format("Cameras[{}]", i);
            if (!IsPlainName(camera.CameraName))
                return Refusal(field + ".CameraName", Quoted(camera.CameraName),
                               "must name one directory: not empty, \".\" or \"..\", without '/', '\\' or control characters");
            if (!names.insert(camera.CameraName).second)
                return Refusal(field + ".CameraName", Quoted(camera.CameraName), "is used by another camera");
            // Zero is tested apart because 0 % 2 is 0 and would pass as even.
            if (camera.VideoWidth == 0 || camera.VideoWidth % 2 != 0)
                return Refusal(field + ".VideoWidth", std::to_string(camera.VideoWidth), "must be even and above 0 for 4:2:0 video");
            if (camera.VideoHeight == 0 || camera.VideoHeight % 2 != 0)
                return Refusal(field + ".VideoHeight", std::to_string(camera.VideoHeight), "must be even and above 0 for 4:2:0 video");
            if (camera.VideoWidth > MaxCameraSide)
                return Refusal(field + ".VideoWidth", std::to_string(camera.VideoWidth), "must be at most 4096");
            if (camera.VideoHeight > MaxCameraSide)
                return Refusal(field + ".VideoHeight", std::to_string(camera.VideoHeight), "must be at most 4096");
            // Both sides are at most 4096 here, so a camera adds at most 16,777,216 pixels, and
            // the product is widened before it is taken. Four cameras of 4096 x 4096 reach
            // 67,108,864, exactly the limit, and pass; one more small camera is refused.
            pixels += uint64_t(camera.VideoWidth) * camera.VideoHeight;
        }
        if (pixels > MaxSessionCameraPixels)
            return Refusal("Cameras", fmt::format("{} cameras of {} pixels in total", config.Cameras.size(), pixels),
                           "width x height over all cameras must be at most 4096 x 4096 x 4");
    }
    return std::nullopt;
}

std::optional<std::string> FindPoolRefusal(const ObserverConfig& config, const DataState& plannedColumns)
{
    // The pool limit applies to Parquet recording that discards failed episodes; other settings
    // pass without a plan being made.
    if (!config.EnableRecordData || !config.EnableDiscardFailedEpisodes || config.DataWriteMode != DataWriteMode::Parquet)
        return std::nullopt;
    const Data::PoolPlan plan = Data::ParquetWriter::PlanPool(plannedColumns, config);
    // Three buffers of 400 MB make 1200 MB and are refused; exactly 1024 MB passes.
    const double megabytes = double(plan.Buffers) * plan.Megabytes();
    if (megabytes <= MaxHeldPoolMegabytes)
        return std::nullopt;
    return Refusal("MaxEpisodeDurationSeconds", std::to_string(config.MaxEpisodeDurationSeconds),
                   fmt::format("the held-episode pool would take {:.0f} MB, above {:.0f} MB, while failed episodes are "
                               "discarded",
                               megabytes, MaxHeldPoolMegabytes)
                       .c_str());
}

} // namespace Tovin
