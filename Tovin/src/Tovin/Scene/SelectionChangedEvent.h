/*
 * Tells listeners which entity changed selection state, in which context, and whether it is now
 * selected. The constructor sets the three values, and callers can only read them afterwards.
 */
#pragma once

#include <sstream>

#include "Tovin/Core/Events/Event.h"
#include "Tovin/Core/UUID.h"

namespace Tovin {

// An entity was selected or deselected in a selection context (a scene's UUID).
class SelectionChangedEvent : public Event {
public:
    SelectionChangedEvent(UUID context, UUID selection, bool selected) : m_Context(context), m_Selection(selection), m_Selected(selected) {}

    UUID GetContextID() const { return m_Context; }
    UUID GetSelectionID() const { return m_Selection; }
    bool IsSelected() const { return m_Selected; }

    std::string ToString() const override
    {
        // IDs print as plain integers and the flag as 1 or 0: deselecting 9 in context 5 ends in
        // "Context(5), Selection(9), 0".
        std::stringstream ss;
        ss << "EntitySelectionChangedEvent: Context(" << uint64_t(m_Context) << "), Selection(" << uint64_t(m_Selection) << "), " << m_Selected;
        return ss.str();
    }

    TV_EVENT_CLASS_TYPE(SelectionChanged)
    TV_EVENT_CLASS_CATEGORY(EventCategoryScene)

private:
    UUID m_Context;
    UUID m_Selection;
    bool m_Selected;
};

} // namespace Tovin
