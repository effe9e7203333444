/*
 * Runs the native classes against a real runtime and the compiled fixture assembly, covering
 * loading, reflection, object calls, field marshalling, internal calls and unloading. The suite
 * loads the fixture once, and its tests look types up in that shared assembly and create their own
 * objects from them. Raw calls take pointers to values plus a parallel array of type codes, and
 * results are written through a destination pointer. Managed exceptions don't reach the caller;
 * they collect in the host log, which a test must drain if it provokes them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "Brenn/InteropArray.h"
#include "Brenn/ManagedFunctions.h"
#include "Brenn/ManagedObject.h"
#include "Brenn/TypeCache.h"
#include "Brenn/TypeCode.h"
#include "HostRuntimeSupport.h"

using namespace Brenn;
using namespace Brenn::Testing;

namespace {

struct Vector3 {
    float X, Y, Z;
};

// Converts and releases in one step. The String is passed by value, so the caller's variable still
// holds the freed pointer afterwards and must be refilled before it is read again.
std::string Name(String text)
{
    std::string result(text);
    text.Free();
    return result;
}

std::vector<char> ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

class Fixture : public testing::Test {
protected:
    // Runs once for the whole suite, so the context and assembly are shared and a change to them,
    // such as a registered internal call, is still there for later tests.
    static void SetUpTestSuite()
    {
        s_Context = new AssemblyLoadContext(
            SharedHost().CreateAssemblyLoadContext("FixtureContext", FixturePath.parent_path().string()));
        s_Assembly = &s_Context->LoadAssembly(FixturePath.string());
    }

    // Among the fixture's own types (a name lookup finds the newest load of that name, maybe another context's).
    static Type& TypeOf(const char* name)
    {
        // Names are compared in full, namespace included, and each GetFullName() result is
        // released by Name(). A missing type fails the test but still returns the empty type, so
        // the caller has a valid reference.
        for (Type* type : s_Assembly->GetTypes())
            if (Name(type->GetFullName()) == name)
                return *type;
        ADD_FAILURE() << name;
        return Type::Empty();
    }

    // The argument array holds the address of the value, not the value, so id has to stay alive
    // until the constructor call returns; the by-value parameter does.
    static ManagedObject MakeFields(uint64_t id)
    {
        const void* arguments[] = {&id};
        const int32_t codes[] = {int32_t(TypeCode::UInt64)};
        return TypeOf("Brenn.TestFixture.Fields").CreateInstanceRaw(arguments, codes, 1);
    }

    // A test that provokes exceptions has to take them from the log itself, or this check fails
    // it.
    void TearDown() override { EXPECT_EQ(GetHostLog().TakeExceptions(), std::vector<std::string>{}); }

    static inline AssemblyLoadContext* s_Context = nullptr;
    static inline ManagedAssembly* s_Assembly = nullptr;
};

int32_t LoadStatusOf(ManagedAssembly& assembly) { return int32_t(assembly.GetLoadStatus()); }

}

TEST_F(Fixture, LoadsFromFileAndBytesAndReportsFailedLoads)
{
    EXPECT_EQ(LoadStatusOf(*s_Assembly), 0);
    EXPECT_EQ(s_Assembly->GetName(), "Brenn.TestFixture");
    std::vector<std::string> names;
    for (Type* type : s_Assembly->GetTypes())
        names.push_back(Name(type->GetFullName()));
    for (const char* expected : {"Brenn.TestFixture.Player", "Brenn.TestFixture.Fields", "Brenn.TestFixture.Greeter"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;

    AssemblyLoadContext other = SharedHost().CreateAssemblyLoadContext("BytesContext", "");
    {
        std::vector<char> bytes = ReadFile(FixturePath);
        ManagedAssembly& fromBytes = other.LoadAssemblyFromMemory(bytes.data(), int64_t(bytes.size()));
        bytes.assign(bytes.size(), 0); // the loader keeps its own copy
        EXPECT_EQ(LoadStatusOf(fromBytes), 0);
        EXPECT_EQ(fromBytes.GetName(), "Brenn.TestFixture");
        EXPECT_EQ(fromBytes.GetTypes().size(), s_Assembly->GetTypes().size());
    }

    // Failed loads still return a usable record, and the status tells them apart: 1 for a path
    // that doesn't exist, 2 for bytes that are no assembly.
    ManagedAssembly& missing = other.LoadAssembly((FixturePath.parent_path() / "NoSuch.dll").string());
    EXPECT_EQ(LoadStatusOf(missing), 1);

    std::vector<uint8_t> noise(4096);
    // The fixed seed yields the same bytes on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::generate(noise.begin(), noise.end(), [&] { return uint8_t(random()); });
    ManagedAssembly& garbage = other.LoadAssemblyFromMemory(noise.data(), int64_t(noise.size()));
    EXPECT_EQ(LoadStatusOf(garbage), 2);
    EXPECT_EQ(garbage.GetName(), "");
    EXPECT_TRUE(garbage.GetTypes().empty());
    EXPECT_EQ(other.GetAssemblyCount(), 3u); // the context keeps failed records too

    SharedHost().UnloadAssemblyLoadContext(other);
}

TEST_F(Fixture, ReflectsFieldsAttributesAndTypes)
{
    Type& fields = TypeOf("Brenn.TestFixture.Fields");
    Type& showInEditor = TypeOf("Brenn.TestFixture.ShowInEditorAttribute");
    std::map<std::string, FieldInfo> byName;
    for (FieldInfo& field : fields.GetFields())
        byName[Name(field.GetName())] = field;

    const std::pair<const char*, int32_t> access[] = {
        {"Int", 0}, {"m_Private", 1}, {"Protected", 2}, {"Internal", 3}, {"ProtectedInternal", 4}, {"PrivateProtected", 5},
        {"ID", 0}, // inherited public field
    };
    for (auto [name, code] : access) {
        // Indexing the map with an absent name would insert an empty FieldInfo, so presence is
        // asserted before the entry is used.
        ASSERT_TRUE(byName.count(name)) << name;
        EXPECT_EQ(byName[name].GetAccessibility(), code) << name;
    }

    std::vector<Attribute> attributes = byName["Double"].GetAttributes();
    ASSERT_EQ(attributes.size(), 1u);
    // Types are compared by address, which works because the attribute's type and the looked-up
    // type resolve to one cached record.
    EXPECT_EQ(&attributes[0].GetType(), &showInEditor);
    EXPECT_TRUE(byName["Int"].GetAttributes().empty());

    EXPECT_TRUE(TypeOf("Brenn.TestFixture.Player").HasAttribute(showInEditor));
    EXPECT_FALSE(fields.HasAttribute(showInEditor));
    EXPECT_TRUE(fields.IsSubclassOf(TypeOf("Brenn.TestFixture.Entity")));
    EXPECT_FALSE(TypeOf("Brenn.TestFixture.Entity").IsSubclassOf(fields));

    Type& values = byName["Values"].GetType();
    EXPECT_TRUE(values.IsSZArray());
    EXPECT_EQ(Name(values.GetElementType().GetFullName()), "System.Single");
    EXPECT_FALSE(byName["Int"].GetType().IsSZArray());

    // Asking again shares the cached records.
    const uint32_t records = TypeCache::Get().GetRecordCount();
    EXPECT_EQ(&byName["Values"].GetType(), &values);
    // Even a fresh copy of the field info must resolve to the same Type, and the unchanged record
    // count shows that no duplicate was added on the way.
    FieldInfo again = byName["Values"];
    EXPECT_EQ(&again.GetType(), &values);
    EXPECT_EQ(TypeCache::Get().GetRecordCount(), records);
}

TEST_F(Fixture, CreatesCopiesAndInvokes)
{
    uint64_t id = 77;
    const void* idArgument[] = {&id};
    const int32_t idCode[] = {int32_t(TypeCode::UInt64)};
    ManagedObject player = TypeOf("Brenn.TestFixture.Player").CreateInstanceRaw(idArgument, idCode, 1);
    ASSERT_TRUE(player.IsValid());
    uint64_t readId = 0;
    player.GetFieldValueRaw("ID", &readId);
    EXPECT_EQ(readId, 77u); // no constructor of its own: Entity's took the id
    EXPECT_EQ(Name(player.GetType().GetFullName()), "Brenn.TestFixture.Player");

    ManagedObject copy = player;
    player.Destroy();
    float speed = 0;
    copy.GetFieldValueRaw("Speed", &speed);
    EXPECT_EQ(speed, 1.5f); // the copied handle outlives the first

    ManagedObject ticker = TypeOf("Brenn.TestFixture.Ticker").CreateInstanceRaw(nullptr, nullptr, 0);
    int32_t a = 4;
    uint64_t entity = 99;
    float b = 0.25f;
    // Values and codes pair up by position: the int 4, the 64-bit id 99 and the float 0.25.
    // Different sizes in one call would expose an argument read at the wrong width.
    const void* arguments[] = {&a, &entity, &b};
    const int32_t codes[] = {int32_t(TypeCode::Int32), int32_t(TypeCode::UInt64), int32_t(TypeCode::Single)};
    ticker.InvokeMethodRaw("Add", arguments, codes, 3);
    float dt = 0.5f;
    const void* tickArgument[] = {&dt};
    const int32_t tickCode[] = {int32_t(TypeCode::Single)};
    ticker.InvokeMethodRaw("Tick", tickArgument, tickCode, 1);
    int32_t ints = 0;
    uint64_t storedId = 0;
    float total = 0;
    ticker.GetFieldValueRaw("Ints", &ints);
    ticker.GetFieldValueRaw("Id", &storedId);
    ticker.GetFieldValueRaw("Total", &total);
    EXPECT_EQ(ints, 4);
    EXPECT_EQ(storedId, 99u);
    // Add contributes 0.25 and Tick 0.5. Both are exact in binary, so the sum 0.75 can be compared
    // without a tolerance.
    EXPECT_EQ(total, 0.75f);

    int32_t hello = 0;
    TypeOf("Brenn.TestFixture.Greeter").InvokeStaticMethodRaw("Hello", nullptr, nullptr, 0, &hello);
    EXPECT_EQ(hello, 42);

    String text = String::New("hi");
    // A string argument is passed as the address of the String. The caller keeps ownership here
    // and frees it after the call, unlike a String stored into a field, which the managed side
    // frees.
    const void* textArgument[] = {&text};
    const int32_t textCode[] = {int32_t(TypeCode::String)};
    String echoed;
    TypeOf("Brenn.TestFixture.Greeter").InvokeStaticMethodRaw("Echo", textArgument, textCode, 1, &echoed);
    text.Free();
    EXPECT_EQ(Name(echoed), "hi!");

    // Both calls return normally although one method throws and the other doesn't exist. Each
    // leaves one entry in the log, in call order, and taking them here keeps TearDown's check
    // satisfied.
    ticker.InvokeMethodRaw("Fail", nullptr, nullptr, 0);
    ticker.InvokeMethodRaw("NoSuchMethod", nullptr, nullptr, 0);
    const std::vector<std::string> exceptions = GetHostLog().TakeExceptions();
    ASSERT_EQ(exceptions.size(), 2u);
    EXPECT_NE(exceptions[0].find("Ticker failed on purpose"), std::string::npos) << exceptions[0];
    EXPECT_NE(exceptions[1].find("NoSuchMethod"), std::string::npos) << exceptions[1];
}

TEST_F(Fixture, FieldValuesTravelBothWays)
{
    ManagedObject object = MakeFields(5);
    ManagedObject target = MakeFields(123);

    int32_t integer = 0;
    object.GetFieldValueRaw("Int", &integer);
    EXPECT_EQ(integer, 7);
    integer = -3;
    object.SetFieldValueRaw("Int", &integer);
    // Clearing the variable before reading back makes sure that -3 comes from the object and not
    // from the value just passed in.
    integer = 0;
    object.GetFieldValueRaw("Int", &integer);
    EXPECT_EQ(integer, -3);

    double number = 0;
    object.GetFieldValueRaw("Double", &number);
    EXPECT_EQ(number, 2.5);

    uint8_t flagByte[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    object.GetFieldValueRaw("Flag", flagByte);
    EXPECT_EQ(flagByte[0], 1); // one byte written
    EXPECT_EQ(flagByte[1], 0xAA);
    // The two directions differ in width: reading a bool writes one byte, while setting it reads
    // four, so the source must be a whole int32.
    int32_t flagSet = 0;
    object.SetFieldValueRaw("Flag", &flagSet); // read as int32
    object.GetFieldValueRaw("Flag", flagByte);
    EXPECT_EQ(flagByte[0], 0);

    Vector3 position{};
    object.GetFieldValueRaw("Position", &position);
    EXPECT_EQ(position.Z, 3.0f);
    position = {4, 5, 6};
    object.SetFieldValueRaw("Position", &position);
    position = {};
    object.GetFieldValueRaw("Position", &position);
    EXPECT_EQ(position.Y, 5.0f);

    String name;
    object.GetFieldValueRaw("Name", &name);
    EXPECT_EQ(Name(name), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    String newName = String::New("renamed"); // the managed side frees it
    object.SetFieldValueRaw("Name", &newName);
    object.GetFieldValueRaw("Name", &name);
    EXPECT_EQ(Name(name), "renamed");

    // Reading an array field hands over native memory that the caller must free. Each Free()
    // therefore comes before the same variable is filled again, and setting the field doesn't
    // release the array.
    InteropArray<float> values;
    object.GetFieldValueRaw("Values", &values);
    ASSERT_EQ(values.Length(), 3);
    EXPECT_EQ(values[2], 3.0f);
    values[0] = 10;
    object.SetFieldValueRaw("Values", &values); // copied: ours stays ours
    values.Free();
    object.GetFieldValueRaw("Values", &values);
    EXPECT_EQ(values[0], 10.0f);
    values.Free();

    InteropArray<int32_t> flags;
    object.GetFieldValueRaw("Flags", &flags);
    ASSERT_EQ(flags.Length(), 3);
    // Elements of this bool array travel as int32 values, unlike the single Flag, which is read as
    // one byte.
    EXPECT_EQ((std::vector<int32_t>{flags[0], flags[1], flags[2]}), (std::vector<int32_t>{1, 0, 1}));
    flags[1] = 1;
    object.SetFieldValueRaw("Flags", &flags);
    flags.Free();
    object.GetFieldValueRaw("Flags", &flags);
    EXPECT_EQ(flags[1], 1);
    flags.Free();

    // This field isn't symmetrical: reading it writes the referenced object's 64-bit id, with 0
    // for null, while setting it takes the address of a managed handle. Starting at 99 proves that
    // the 0 was written. After the set, the id read back is the 123 that target was created with.
    uint64_t targetId = 99;
    object.GetFieldValueRaw("Target", &targetId);
    EXPECT_EQ(targetId, 0u); // null
    void* handle = target.GetHandle();
    object.SetFieldValueRaw("Target", &handle);
    object.GetFieldValueRaw("Target", &targetId);
    EXPECT_EQ(targetId, 123u);

    int32_t count = 0;
    object.GetPropertyValueRaw("Count", &count);
    EXPECT_EQ(count, 3);
}

// Fields are found by name up the class chain, private ones too, each read many times from one lookup;
// a name the class lacks is an exception naming it and leaves the destination alone.
TEST_F(Fixture, FieldsAreFoundUpTheClassChain)
{
    ManagedObject object = MakeFields(41);
    for (int round = 0; round < 3; round++) {
        uint64_t id = 0;
        object.GetFieldValueRaw("ID", &id);
        EXPECT_EQ(id, 41u);
        // The field's real value is 0, so the variable starts at -1 to show that the read wrote to
        // it.
        float hidden = -1;
        object.GetFieldValueRaw("m_Private", &hidden);
        EXPECT_EQ(hidden, 0.0f);
    }
    int64_t inherited = 5;
    object.SetFieldValueRaw("ProtectedInternal", &inherited);
    inherited = 0;
    object.GetFieldValueRaw("ProtectedInternal", &inherited);
    EXPECT_EQ(inherited, 5);

    // Empties the log so that the count below covers just the two failing accesses, one read and
    // one write.
    GetHostLog().TakeExceptions();
    int32_t untouched = 17;
    object.GetFieldValueRaw("NoSuchField", &untouched);
    object.SetFieldValueRaw("NoSuchField", &untouched);
    EXPECT_EQ(untouched, 17);
    const std::vector<std::string> exceptions = GetHostLog().TakeExceptions();
    ASSERT_EQ(exceptions.size(), 2u);
    for (const std::string& text : exceptions)
        EXPECT_NE(text.find("NoSuchField"), std::string::npos) << text;
}

TEST_F(Fixture, UploadedInternalCallsReachNativeFunctions)
{
    static int s_Counter = 0;
    struct Native {
        static void Bump(int32_t amount) { s_Counter += amount; }
        static void BumpTwice(int32_t amount) { s_Counter += 2 * amount; }
    };
    s_Assembly->AddInternalCall("Brenn.TestFixture.InternalCalls", "Bump", reinterpret_cast<void*>(&Native::Bump));
    // The name without a matching field sits between two good ones, so the test also shows that
    // one unbound entry doesn't stop the entry after it from being bound.
    s_Assembly->AddInternalCall("Brenn.TestFixture.InternalCalls", "NoSuchField", reinterpret_cast<void*>(&Native::Bump));
    s_Assembly->AddInternalCall("Brenn.TestFixture.InternalCalls", "BumpTwice", reinterpret_cast<void*>(&Native::BumpTwice));
    // Drops earlier messages, because the comparison after the upload expects exactly one warning
    // and nothing else.
    GetHostLog().TakeMessages();
    s_Assembly->UploadInternalCalls();
    EXPECT_EQ(GetHostLog().TakeMessages(),
              std::vector<std::string>{
                  "Warn: Internal call Brenn.TestFixture.InternalCalls+NoSuchField, Brenn.TestFixture names no field to bind"});

    int32_t amount = 3;
    const void* arguments[] = {&amount};
    const int32_t codes[] = {int32_t(TypeCode::Int32)};
    TypeOf("Brenn.TestFixture.InternalCalls").InvokeStaticMethodRaw("CallBoth", arguments, codes, 1, nullptr);
    // CallBoth passes 3 to both functions: Bump adds 3 and BumpTwice adds 6, giving 9. A missing
    // or swapped binding would give another total or none.
    EXPECT_EQ(s_Counter, 9);
}

// Runs the unload twice, first with every object released and then with one still held, to show
// that a live handle delays collection but doesn't block the unload call. It uses its own
// contexts, so the suite's shared one stays loaded.
TEST(FixtureContext, UnloadedContextIsCollectedOnceItsLastObjectGoes)
{
    HostInstance& host = SharedHost();
    using QueryFn = int32_t(int32_t);
    auto* isAlive = host.LoadManagedFunction<QueryFn>("Brenn.Managed.Diagnostics, Brenn.Managed", "IsContextAlive");
    auto* liveHandles = host.LoadManagedFunction<QueryFn>("Brenn.Managed.Diagnostics, Brenn.Managed", "LiveHandleCount");
    // Collection isn't immediate after an unload. Each round collects and then waits for
    // finalizers, so that the next round can reclaim what those finalizers let go. It stops at the
    // first round that finds the context gone.
    const auto collectedWithin = [&](int32_t id, int rounds) {
        for (int i = 0; i < rounds; ++i) {
            g_ManagedFunctions.CollectGarbageFptr();
            g_ManagedFunctions.WaitForPendingFinalizersFptr();
            if (!isAlive(id))
                return true;
        }
        return false;
    };

    for (bool keepObject : {false, true}) {
        AssemblyLoadContext context = host.CreateAssemblyLoadContext("Collected", FixturePath.parent_path().string());
        // The id is saved now because unloading resets the context's own id to -1, while the
        // liveness queries below still need the old number.
        const int32_t id = context.GetContextId();
        ManagedAssembly& fixture = context.LoadAssembly(FixturePath.string());
        ManagedObject object = fixture.GetType("Brenn.TestFixture.Ticker").CreateInstanceRaw(nullptr, nullptr, 0);
        int32_t hello = 0;
        fixture.GetType("Brenn.TestFixture.Greeter").InvokeStaticMethodRaw("Hello", nullptr, nullptr, 0, &hello);
        EXPECT_EQ(hello, 42);
        if (!keepObject)
            object.Destroy();
        // Calling the static Hello leaves no handle behind, so the count depends on the Ticker
        // object alone.
        EXPECT_EQ(liveHandles(id), keepObject ? 1 : 0);
        GetHostLog().TakeMessages();
        // After this the context holds no assemblies, so the fixture reference must not be used
        // again; only the object's handle remains usable.
        host.UnloadAssemblyLoadContext(context);
        EXPECT_EQ(context.GetContextId(), -1);
        EXPECT_EQ(context.GetAssemblyCount(), 0u);
        if (keepObject) {
            EXPECT_EQ(GetHostLog().TakeMessages(),
                      std::vector<std::string>{"Warn: Context Collected unloaded with 1 live objects"});
            EXPECT_FALSE(collectedWithin(id, 3)); // the handle keeps it
            float dt = 1;
            const void* arguments[] = {&dt};
            const int32_t codes[] = {int32_t(TypeCode::Single)};
            object.InvokeMethodRaw("Tick", arguments, codes, 1); // and stays valid
            float total = 0;
            object.GetFieldValueRaw("Total", &total);
            EXPECT_EQ(total, 1.0f);
            // Releasing the last handle is what allows the collection checked below to succeed.
            object.Destroy();
            EXPECT_EQ(liveHandles(id), 0);
        } else {
            EXPECT_TRUE(GetHostLog().TakeMessages().empty());
        }
        EXPECT_TRUE(collectedWithin(id, 10));
        std::printf("IsContextAlive %d\n", isAlive(id));
    }
    // This is a plain TEST without the suite's TearDown, so it checks for stray exceptions itself.
    EXPECT_EQ(GetHostLog().TakeExceptions(), std::vector<std::string>{});
}
