#pragma once

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Recording/VideoTestSupport.h"
#include "Tovin/Recording/Writers/FFmpegWriter.h"
#include "Tovin/Scene/Components/RenderComponents.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Testing {

// One camera "front" of 64 x 48 at 30 fps over a scene with nothing to draw, recorded by the camera writer.
struct CameraVideoSession {
    void Arm(const std::filesystem::path& session)
    {
        Entity camera = Scene->CreateEntity("Camera");
        camera.AddComponent<CameraComponent>();
        Config.Cameras = {RecordedCamera(camera, "front", 64, 48)};
        State.Scene = Scene.Raw();
        State.SessionDirectory = session;
    }

    // Episodes of the given indices and frame counts, waiting out the writer's backlog as the recorder does;
    // the infos of their ends.
    std::vector<Data::EpisodeVideoInfo> Record(const std::vector<std::pair<uint32_t, uint32_t>>& episodes)
    {
        Data::FFmpegWriter writer(false);
        EXPECT_TRUE(writer.Initialize(&State, Config, 0));
        std::vector<Data::EpisodeVideoInfo> infos;
        uint32_t frame = 0;
        for (size_t e = 0; e < episodes.size(); ++e) {
            writer.BeginEpisode(episodes[e].first);
            if (e == 0)
                writer.StartSession();
            for (uint32_t i = 0; i < episodes[e].second; ++i) {
                while (writer.IsBacklogged())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                EXPECT_TRUE(writer.WriteFrame({}, frame++));
            }
            writer.EndEpisode(true);
            infos.push_back(writer.GetEpisodeVideoInfo());
        }
        writer.StopSession();
        return infos;
    }

    std::filesystem::path File(int chunk, int file) const
    {
        return State.SessionDirectory / "videos/observation.images.front" / fmt::format("chunk-{:03d}", chunk) /
               fmt::format("file-{:03d}.mp4", file);
    }

    Ref<Tovin::Scene> Scene = Ref<Tovin::Scene>::Create("Video");
    ObserverConfig Config;
    DataState State;
};

// The largest channel difference of decoded 64 x 48 frame `frame` from the painted colour of paintedFrame.
inline int PaintedDifference(const std::vector<uint8_t>& rgb, size_t frame, uint32_t paintedFrame)
{
    const std::array<float, 4> colour = PaintedColour(paintedFrame);
    const size_t bytes = 64 * 48 * 3;
    int worst = 0;
    for (size_t i = 0; i < bytes; ++i) {
        const int expected = int(std::trunc(colour[i % 3] * 255.99f));
        worst = std::max(worst, std::abs(int(rgb[frame * bytes + i]) - expected));
    }
    return worst;
}

} // namespace Tovin::Testing
