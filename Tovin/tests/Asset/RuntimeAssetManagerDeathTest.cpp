#include <gtest/gtest.h>

#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Physics/PhysicsSystem.h"

using namespace Tovin;

TEST(RuntimeAssetManagerDeathTest, UnsupportedOperationsEndTheProcess)
{
    EXPECT_EXIT(Ref<RuntimeAssetManager>::Create()->EnsureCurrent(7), testing::ExitedWithCode(1), "Verify Failed");
    EXPECT_EXIT(Ref<RuntimeAssetManager>::Create()->EnsureAllLoadedCurrent(), testing::ExitedWithCode(1), "Verify Failed");
}

TEST(RuntimeAssetManagerDeathTest, UnknownPhysicsBackendEndsTheProcess)
{
    EXPECT_EXIT(
        {
            PhysicsSystem::SetPhysicsAPIType(1);
            PhysicsSystem::Init();
        },
        testing::ExitedWithCode(1), "Unknown PhysicsAPI");
}
