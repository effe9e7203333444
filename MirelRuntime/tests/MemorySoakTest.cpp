#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "SamplePlayer.h"
#include "Support/TestSupport.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Core/Layer.h"

namespace Tovin::Testing {
namespace {

// The sample's start scene plays past its loading (the sky, the fonts, the first MuJoCo steps) by frame 20;
// from there on every frame draws the same passes with the same programs.
constexpr uint64_t kSettledFrame = 20;
constexpr uint64_t kFrames = 120;
constexpr uint32_t kWidth = 480;
constexpr uint32_t kHeight = 270;

// A field of /proc/self/status or /proc/self/maps: resident kilobytes, and the mappings that hold code (the
// device's compiled programs among them).
uint64_t ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoull(line.substr(6));
    return 0;
}

uint64_t ExecutableMappings()
{
    std::ifstream maps("/proc/self/maps");
    uint64_t count = 0;
    for (std::string line; std::getline(maps, line);) {
        const size_t permissions = line.find(' ');
        count += permissions != std::string::npos && line.size() > permissions + 3 && line[permissions + 3] == 'x';
    }
    return count;
}

struct Reading {
    uint64_t Kilobytes = 0;
    uint64_t CodeMappings = 0;
};
Reading s_Settled;
Reading s_Last;
uint64_t s_Updates = 0;

class MemoryProbe : public Layer {
public:
    MemoryProbe() : Layer("MemoryProbe") {}
    void OnUpdate(Timestep) override
    {
        const uint64_t frame = ++s_Updates;
        if (frame != kSettledFrame && frame != kFrames)
            return;
        Reading& reading = frame == kSettledFrame ? s_Settled : s_Last;
        reading = {ResidentKilobytes(), ExecutableMappings()};
    }
};

// The player on the sample and lavapipe: once the scene has settled, a frame leaves nothing behind, neither in
// the engine nor in the device (a program the device compiles again for each draw grew the player by about
// 11 MB a frame).
TEST(MemorySoakTest, ResidentMemoryStaysFlatOverAHundredFrames)
{
    TempDirectory directory;
    ScopedCurrentDirectory current(directory.Path());
    std::filesystem::create_directory_symlink(FileSystem::GetExecutablePath().parent_path() / "Resources", "Resources");
    const int status = PlaySample({kWidth, kHeight, kFrames, [] { return new MemoryProbe; }});
    ASSERT_EQ(status, 0);
    ASSERT_EQ(s_Updates, kFrames);
    ASSERT_GT(s_Settled.Kilobytes, 0u);

    const double growth = double(s_Last.Kilobytes) / double(s_Settled.Kilobytes) - 1.0;
    EXPECT_LE(growth, 0.05) << "resident " << s_Settled.Kilobytes / 1024 << " MB at frame " << kSettledFrame << ", "
                            << s_Last.Kilobytes / 1024 << " MB at frame " << kFrames << "; code mappings "
                            << s_Settled.CodeMappings << " then " << s_Last.CodeMappings;
}

} // namespace
} // namespace Tovin::Testing
