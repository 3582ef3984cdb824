/*
 * Makes the Media card's search panel and ties it to the card's shared state. Target, words and
 * filters go in through the setup and come back through two signals, so a panel made later from
 * the same state starts where this one stopped.
 */
#include "ui/media/MediaCardSearch.h"

#include "media/search/LumoraMediaSearch.h"
#include "store/ShowStore.h"
#include "ui/media/MediaPanel.h"
#include "ui/media/MediaSearchPanel.h"

namespace lumora {

QWidget* mediaCardSearchPanel(ShowStore& store, const std::shared_ptr<MediaPanelState>& state, QWidget* parent) {
    auto search = std::dynamic_pointer_cast<LumoraMediaSearch>(store.mediaSearch());
    // A search of another type counts as none.
    if (!search || !state) return nullptr;
    MediaSearchPanelSetup setup;
    setup.target = MediaPanelTexts::searchTarget(store, state->searchTarget);
    setup.choosesTarget = !store.backdropCanvases().empty();
    setup.columns = 2;
    setup.scrolls = false;
    setup.takesKeyboard = false;
    setup.text = state->searchText;
    setup.filters = state->searchFilters;
    auto* panel = new MediaSearchPanel(store, std::move(search), std::move(setup), parent);
    panel->setObjectName(QStringLiteral("mediaCardSearch"));
    // The weak pointer keeps the panel from holding the state alive; a change that comes after the
    // state is gone is dropped.
    QObject::connect(panel, &MediaSearchPanel::targetChanged, panel, [panel, weak = std::weak_ptr<MediaPanelState>(state)] {
        if (const auto s = weak.lock()) s->searchTarget = panel->target();
    });
    QObject::connect(panel, &MediaSearchPanel::askChanged, panel, [panel, weak = std::weak_ptr<MediaPanelState>(state)] {
        if (const auto s = weak.lock()) {
            s->searchText = panel->text();
            s->searchFilters = panel->filters();
        }
    });
    return panel;
}

}  // namespace lumora
