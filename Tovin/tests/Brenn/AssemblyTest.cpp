/*
 * Checks the native assembly and context classes against the fake managed table, so no runtime is
 * started. Each test installs the fake first, because loading, uploading and unloading all go
 * through the function table it fills, then builds a context by hand with a chosen id. The first
 * test compares the recorded calls with what the classes should have sent. The death tests check
 * that a broken precondition ends the process with an assertion message.
 */
#include <gtest/gtest.h>

#include "Brenn/Assembly.h"
#include "Brenn/HostInstance.h"
#include "Brenn/TypeCache.h"
#include "FakeManagedFunctions.h"

using namespace Brenn;
using Brenn::Testing::FakeManaged;

namespace {

void NativeA() {}
void NativeB() {}

}

TEST(BrennAssembly, InternalCallKeysAreUploadedInRegistrationOrder)
{
    FakeManaged& fake = FakeManaged::Install();
    HostInstance host;
    // The id 5 comes back in the recorded "SetInternalCalls 5" and "Unload 5", which shows that
    // the context's own id is what crosses to the managed side.
    AssemblyLoadContext context(5, &host);
    ManagedAssembly& core = context.LoadAssemblyFromMemory("x", 1);
    EXPECT_EQ(core.GetLoadStatus(), AssemblyLoadStatus::Success);
    EXPECT_EQ(core.GetName(), "Tovin-ScriptCore");
    // No types: the second listing call still runs, with a null array.
    EXPECT_EQ(fake.Calls, (std::vector<std::string>{"GetAssemblyTypes null 0", "GetAssemblyTypes null 0"}));
    EXPECT_TRUE(core.GetTypes().empty());

    core.AddInternalCall("Tovin.InternalCalls", "Application_Quit", reinterpret_cast<void*>(&NativeA));
    core.AddInternalCall("Tovin.InternalCalls", "Application_Quit", reinterpret_cast<void*>(&NativeB));
    core.UploadInternalCalls();
    ASSERT_EQ(fake.Uploads.size(), 1u);
    const std::string key = "Tovin.InternalCalls+Application_Quit, Tovin-ScriptCore";
    EXPECT_EQ(fake.Uploads[0], (std::vector<std::string>{key, key})); // equal keys, both uploaded
    EXPECT_EQ(core.GetInternalCalls()[1].NativeFunctionPtr, reinterpret_cast<void*>(&NativeB));
    EXPECT_EQ(fake.Calls.back(), "SetInternalCalls 5");

    // An assembly with nothing registered still makes the upload call, with a count of 0 and a
    // null array.
    ManagedAssembly& empty = context.LoadAssemblyFromMemory("y", 1);
    empty.UploadInternalCalls();
    EXPECT_EQ(fake.UploadCounts.back(), 0);
    EXPECT_EQ(fake.UploadArrays.back(), nullptr);

    host.UnloadAssemblyLoadContext(context);
    EXPECT_EQ(fake.Calls.back(), "Unload 5");
    EXPECT_EQ(context.GetContextId(), -1);
    EXPECT_EQ(context.GetAssemblyCount(), 0u);
}

TEST(BrennAssemblyDeathTest, NullNativeFunctionStopsTheProcess)
{
    FakeManaged::Install();
    HostInstance host;
    AssemblyLoadContext context(1, &host);
    ManagedAssembly& core = context.LoadAssemblyFromMemory("x", 1);
    // The statement runs in a child process, so the abort doesn't end the test run. The digit
    // pattern lets the assertion move within Assembly.cpp.
    EXPECT_DEATH(core.AddInternalCall("Tovin.InternalCalls", "Log", nullptr),
                 "\\[Brenn.Native\\]: Assert Failed! Expression: InFunctionPtr != nullptr at "
                 "Tovin/vendor/Brenn/Brenn.Native/Source/Brenn/Assembly.cpp:[0-9]+");
}

TEST(BrennAssemblyDeathTest, ContextMovedWithAssembliesStopsTheProcess)
{
    FakeManaged::Install();
    HostInstance host;
    AssemblyLoadContext fresh(2, &host);
    AssemblyLoadContext moved(std::move(fresh)); // empty: fine
    EXPECT_EQ(moved.GetContextId(), 2);
    moved.LoadAssemblyFromMemory("x", 1);
    EXPECT_DEATH(AssemblyLoadContext again(std::move(moved)), "Assert Failed! Expression: other.m_LoadedAssemblies");
}
