/*
 * Converts UTF-8 text into UTF-16 blocks allocated through Memory, and compares them or reads them
 * back. New and Assign share NewWide; a null m_String reads as empty text, whether it was never
 * set, was freed or could not be allocated.
 */
#include "Brenn/String.h"

#include <cstring>

#include "Brenn/Memory.h"
#include "Brenn/StringHelper.h"

namespace Brenn {

String String::New(const char* text) { return New(std::string_view(text ? text : "")); }

namespace {
// The text converted straight into a new block (UTF-16 never needs more units than the UTF-8 has bytes);
// null when the block cannot be had.
char16_t* NewWide(std::string_view text)
{
    // One extra unit holds the terminator that View relies on to find the end: "abc" takes 4
    // units, 8 bytes.
    auto* wide = static_cast<char16_t*>(Memory::AllocCoTaskMem((text.size() + 1) * sizeof(char16_t)));
    if (wide)
        wide[StringHelper::ConvertUtf8ToWide(text, wide)] = u'\0';
    return wide;
}
} // namespace

String String::New(std::string_view text)
{
    String result;
    result.m_String = NewWide(text);
    return result;
}

void String::Assign(std::string_view text)
{
    Free();
    m_String = NewWide(text);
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
    // Two nulls were equal above; a single null differs even from an allocated empty text, unlike
    // in the string_view overload.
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
