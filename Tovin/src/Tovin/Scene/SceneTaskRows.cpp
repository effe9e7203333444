/*
 * Keeps the registered task rows in one process-wide list, in the order they were added.
 */
#include "Tovin/Scene/SceneTaskRows.h"

namespace Tovin {

namespace {

std::vector<SceneTaskRows::Row>& Rows()
{
    // Built on first use, so Add works during static initialisation too.
    static std::vector<SceneTaskRows::Row> s_Rows;
    return s_Rows;
}

} // namespace

void SceneTaskRows::Add(const Row& row) { Rows().push_back(row); }

const std::vector<SceneTaskRows::Row>& SceneTaskRows::GetRows() { return Rows(); }

const char* SceneTaskRows::GetName(TimeTaskCallback callback)
{
    for (const Row& row : Rows()) {
        if (row.Callback == callback)
            return row.Name;
    }
    return nullptr;
}

} // namespace Tovin
