/*
 * Enters each counted object in LiveReferences from construction to destruction, which lets
 * WeakRef test an address without following it, and ends the process on a failed downcast.
 */
#include "Tovin/Core/Ref.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string>

#include "Tovin/Core/LiveReferences.h"
#include "Tovin/Core/Verify.h"

namespace Tovin {

RefCounted::RefCounted() { LiveReferences::Add(this); }

// A copy is a new object with its own count of zero.
RefCounted::RefCounted(const RefCounted&) { LiveReferences::Add(this); }

RefCounted::~RefCounted() { LiveReferences::Remove(this); }

namespace {
    std::string Demangle(const char* name)
    {
        int status = 0;
        // The demangled text is allocated with malloc, so free must release it; on failure the raw
        // name is returned.
        std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
        return status == 0 && readable ? std::string(readable.get()) : std::string(name);
    }
}

void RefDetail::FailedDowncast(const char* from, const char* to)
{
    TV_CORE_VERIFY(false, "Ref::As: the object is a {}, not a {}", Demangle(from), Demangle(to));
    std::abort();
}

} // namespace Tovin
