/*
 * Hammers the bone map cache from 8 threads that each request all 50 pairs of 10 sources and 5
 * targets, then checks that they share one map per pair and that freeing the sources drops those
 * maps.
 */
#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <thread>

#include "Tovin/Renderer/Retargeting.h"
#include "Tovin/Renderer/Skeleton.h"

using namespace Tovin;

// Every thread asks for every pair at once; each pair is built into one map that all of them get.
TEST(RetargetingThreadsTest, ConcurrentRequestsShareOneMapPerPair)
{
    std::vector<std::unique_ptr<Skeleton>> sources, targets;
    for (int i = 0; i < 10; i++) {
        auto& skeleton = sources.emplace_back(std::make_unique<Skeleton>());
        skeleton->AddBone("rig" + std::to_string(i) + ":Hips", Skeleton::NullIndex, {});
        skeleton->AddBone("rig" + std::to_string(i) + ":Spine", 0, {});
    }
    for (int i = 0; i < 5; i++) {
        auto& skeleton = targets.emplace_back(std::make_unique<Skeleton>());
        // Target i has its "spine" at index i, after i bones that match nothing, so each target
        // gives a different map.
        for (int bone = 0; bone <= i; bone++)
            skeleton->AddBone(bone == i ? "spine" : "extra" + std::to_string(bone), bone == 0 ? Skeleton::NullIndex : 0, {});
    }
    constexpr int Threads = 8;
    std::vector<std::vector<std::shared_ptr<const BoneMap>>> results(Threads);
    std::latch start(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; t++) {
        threads.emplace_back([&, t] {
            results[t].resize(50);
            // Holds every thread until all 8 are ready, so the requests overlap.
            start.arrive_and_wait();
            for (int k = 0; k < 50; k++) {
                const int pair = (k + 7 * t) % 50; // each thread starts elsewhere
                // Each thread writes only its own row, sized beforehand, so no lock is needed.
                results[t][pair] = Retargeting::GetBoneMap(sources[pair / 5].get(), targets[pair % 5].get());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int pair = 0; pair < 50; pair++) {
        for (int t = 1; t < Threads; t++)
            EXPECT_EQ(results[t][pair], results[0][pair]) << "pair " << pair;
        EXPECT_EQ((*results[0][pair])[1], uint32_t(pair % 5)) << "pair " << pair;
    }
    const size_t cached = Retargeting::GetCachedBoneMapCount();
    sources.clear();
    // The targets are still alive: destroying the sources alone removes 10 x 5 maps.
    EXPECT_EQ(Retargeting::GetCachedBoneMapCount(), cached - 50);
}
