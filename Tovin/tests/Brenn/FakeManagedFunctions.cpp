/*
 * Fills the global managed function table with lambdas that log each interesting call and give
 * canned answers. The lambdas capture nothing, since they must convert to plain function pointers,
 * so they reach the shared record through Get(). Native code under test calls the table as usual,
 * and the test then reads the record that Install() returned.
 */
#include "FakeManagedFunctions.h"

#include "Brenn/Assembly.h"
#include "Brenn/Memory.h"
#include "Brenn/StringHelper.h"

namespace Brenn::Testing {

namespace {

String NewString(const std::string& text)
{
    return String::New(text);
}

}

FakeManaged& FakeManaged::Get()
{
    static FakeManaged s_Fake;
    return s_Fake;
}

FakeManaged& FakeManaged::Install()
{
    FakeManaged& fake = Get();
    // Assigning a fresh value resets the one static object in place, so a reference from an
    // earlier Install() stays valid but sees an emptied record. Handles start over at 0x100, so
    // the first copy returns 256.
    fake = FakeManaged();
    ManagedFunctions& f = g_ManagedFunctions;
    f.GetFullTypeNameFptr = [](int32_t id) {
        Get().Calls.push_back("GetFullTypeName " + std::to_string(id));
        const auto found = Get().TypeNames.find(id);
        return NewString(found == Get().TypeNames.end() ? "Type" + std::to_string(id) : found->second);
    };
    f.CopyObjectFptr = [](ManagedHandle handle) -> ManagedHandle {
        Get().Calls.push_back("CopyObject " + std::to_string(intptr_t(handle)));
        return reinterpret_cast<ManagedHandle>(Get().NextHandle++);
    };
    f.DestroyObjectFptr = [](ManagedHandle handle) {
        Get().Calls.push_back("DestroyObject " + std::to_string(intptr_t(handle)));
    };
    f.GetObjectTypeIdFptr = [](ManagedHandle handle, int32_t* id) {
        Get().Calls.push_back("GetObjectTypeId");
        *id = Get().ObjectTypes[handle];
    };
    f.SetInternalCallsFptr = [](int32_t context, const void* entries, int64_t count) {
        auto& fake = Get();
        fake.Calls.push_back("SetInternalCalls " + std::to_string(context));
        fake.UploadCounts.push_back(count);
        fake.UploadArrays.push_back(entries);
        std::vector<std::string> keys;
        // Keys are converted to UTF-8 while the call runs, so a test can compare them later
        // without touching the caller's entries; the stored array pointer serves for null checks.
        for (int64_t i = 0; i < count; ++i)
            keys.push_back(StringHelper::ConvertWideToUtf8(static_cast<const InternalCall*>(entries)[i].Name));
        fake.Uploads.push_back(keys);
    };
    f.UnloadAssemblyLoadContextFptr = [](int32_t id) { Get().Calls.push_back("Unload " + std::to_string(id)); };
    f.LoadAssemblyFromMemoryFptr = [](int32_t context, const void*, int64_t) { return int32_t(3); };
    f.GetLastLoadStatusFptr = []() { return int32_t(0); };
    f.GetAssemblyNameFptr = [](int32_t, int32_t) { return NewString("Tovin-ScriptCore"); };
    f.GetAssemblyTypesFptr = [](int32_t, int32_t, int32_t* ids, int32_t* count) {
        Get().Calls.push_back(std::string("GetAssemblyTypes ") + (ids ? "ids " : "null ") + std::to_string(*count));
        // The listing is asked twice, first for the count with null ids. Answering 0 gives an
        // assembly without types.
        if (!ids)
            *count = 0;
    };
    return fake;
}

}
