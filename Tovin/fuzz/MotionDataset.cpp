// A robot agent's reference motion from the bytes of a Parquet motion file.
#include "Support/FuzzTarget.h"
#include "Support/MotionFixtures.h"
#include "Tovin/Robotics/MotionData.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    Robotics::MotionData motion;
    motion.LoadFromMemory(input, "input.parquet");
}

void WriteSeeds(SeedWriter& seeds)
{
    Testing::MotionFile motion;
    motion.Frames = 4;
    seeds.Add("motion.parquet", motion.Bytes());
    motion.Bodies = 1;
    motion.NumBodies = 2;
    motion.QuatWidth = 3;
    motion.Without = {"joint_vel"};
    seeds.Add("motion-short.parquet", motion.Bytes());
}

} // namespace Tovin::Fuzzing
