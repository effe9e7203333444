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
    // Converted straight into the block: UTF-16 never needs more units than the UTF-8 has bytes.
    m_String = static_cast<char16_t*>(Memory::AllocCoTaskMem((text.size() + 1) * sizeof(char16_t)));
    if (m_String)
        m_String[StringHelper::ConvertUtf8ToWide(text, m_String)] = u'\0';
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
