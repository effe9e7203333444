#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Brenn/ManagedFunctions.h"

namespace Brenn::Testing {

// A managed side without a runtime: records the calls the native half makes and answers from tables.
struct FakeManaged {
    std::vector<std::string> Calls;
    std::map<int32_t, std::string> TypeNames; // id -> full name
    std::map<void*, int32_t> ObjectTypes;
    std::vector<std::vector<std::string>> Uploads; // the keys of each SetInternalCalls
    std::vector<int64_t> UploadCounts;
    std::vector<const void*> UploadArrays;
    intptr_t NextHandle = 0x100;

    static FakeManaged& Get();
    // Installs the fake table over g_ManagedFunctions and clears the record.
    static FakeManaged& Install();
};

}
