/*
 * Holds the process-wide selection lists and highlighted detail regions in two maps keyed by
 * context ID. Selecting, clearing and setting a region change the maps silently, while
 * DeselectEverywhere also queues an event. The maps have no locking of their own.
 */
#include "Tovin/Scene/SelectionManager.h"

#include <algorithm>
#include <unordered_map>

#include "Tovin/Core/ApplicationSink.h"
#include "Tovin/Scene/SelectionChangedEvent.h"

namespace Tovin {

namespace {
    std::unordered_map<UUID, std::vector<UUID>> s_Contexts;
    std::unordered_map<UUID, SelectedDetailRegion> s_DetailRegions;
}

void SelectionManager::Select(UUID context, UUID entity)
{
    std::vector<UUID>& selections = s_Contexts[context];
    // Selecting an entity twice keeps one entry at its first position, so DeselectEverywhere has a
    // single match to erase per list.
    if (std::find(selections.begin(), selections.end(), entity) == selections.end())
        selections.push_back(entity);
}

size_t SelectionManager::GetSelectionCount(UUID context) { return s_Contexts[context].size(); }

// The reference points into the live list: later selections show through it, and Clear ends its
// life.
const std::vector<UUID>& SelectionManager::GetSelections(UUID context) { return s_Contexts[context]; }

bool SelectionManager::IsSelected(UUID entity)
{
    for (auto& [context, selections] : s_Contexts) {
        if (std::find(selections.begin(), selections.end(), entity) != selections.end())
            return true;
    }
    return false;
}

void SelectionManager::DeselectEverywhere(UUID entity)
{
    for (auto& [context, selections] : s_Contexts) {
        auto it = std::find(selections.begin(), selections.end(), entity);
        if (it == selections.end())
            continue;
        // Without an application (tools, tests) there is nobody to tell; the selection still goes.
        if (const ApplicationSink* sink = ApplicationSink::Get())
            sink->Queue(std::make_shared<SelectionChangedEvent>(context, entity, false));
        selections.erase(it);
        return;
    }
}

SelectedDetailRegion SelectionManager::GetSelectedDetailRegion(UUID context)
{
    // Uses find, so asking about an unknown context adds no entry and gives the default region,
    // with RegionIndex -1.
    auto it = s_DetailRegions.find(context);
    return it == s_DetailRegions.end() ? SelectedDetailRegion() : it->second;
}

void SelectionManager::SetSelectedDetailRegion(UUID context, const SelectedDetailRegion& region) { s_DetailRegions[context] = region; }

void SelectionManager::Clear()
{
    s_Contexts.clear();
    s_DetailRegions.clear();
}

} // namespace Tovin
