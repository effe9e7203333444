#pragma once

#include <string>
#include <vector>

#include "Tovin/NodeGraph/Pin.h"

namespace Tovin::Testing {

// "Name:Type" per pin, "[]" after an array pin's type, joined by ", ".
inline std::string PinText(const std::vector<Pin*>& pins)
{
    std::string text;
    for (const Pin* pin : pins) {
        if (!text.empty())
            text += ", ";
        text += pin->Name + ":" + std::string(pin->GetTypeString());
        if (pin->Storage == EPinStorage::Array)
            text += "[]";
    }
    return text;
}

} // namespace Tovin::Testing
