#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Brenn {

// UTF-16 text in task memory, passed by value across the managed boundary (16 bytes, as the managed
// NativeString). It never frees itself: whoever owns it calls Free.
struct String {
    char16_t* m_String = nullptr;
    int32_t m_Reserved = 0; // written 0 here, never read

    static String New(const char* text);
    static String New(std::string_view text);

    void Assign(std::string_view text);
    void Free();

    bool IsNull() const { return m_String == nullptr; }
    std::u16string_view View() const;

    operator std::string() const;

    bool operator==(const String& other) const;
    bool operator==(std::string_view other) const;
    bool operator!=(std::string_view other) const { return !(*this == other); }
};

static_assert(sizeof(String) == 16);

}
