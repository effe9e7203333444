#include "Brenn/String.h"

#include <cstring>

#include "Brenn/Memory.h"
#include "Brenn/StringHelper.h"

namespace Brenn {

String String::New(const char* text) { return New(std::string_view(text ? text : "")); }

String String::New(std::string_view text)
{
    String result;
    result.Assign(text);
    return result;
}

void String::Assign(std::string_view text)
{
    Free();
    const std::u16string wide = StringHelper::ConvertUtf8ToWide(text);
    const size_t bytes = (wide.size() + 1) * sizeof(char16_t);
    m_String = static_cast<char16_t*>(Memory::AllocCoTaskMem(bytes));
    if (m_String)
        std::memcpy(m_String, wide.c_str(), bytes);
}

void String::Free()
{
    if (!m_String)
        return;
    Memory::FreeCoTaskMem(m_String);
    m_String = nullptr;
}

std::u16string_view String::View() const { return m_String ? std::u16string_view(m_String) : std::u16string_view(); }

String::operator std::string() const { return StringHelper::ConvertWideToUtf8(View()); }

bool String::operator==(const String& other) const
{
    if (m_String == other.m_String)
        return true;
    if (!m_String || !other.m_String)
        return false;
    return View() == other.View();
}

bool String::operator==(std::string_view other) const
{
    if (!m_String)
        return other.empty();
    return View() == StringHelper::ConvertUtf8ToWide(other);
}

}
