/*
 * Builds the button that adds the Desktop as a media folder, and shows or hides the whole widget
 * after asking the search whether the offer still stands.
 */
#include "ui/media/DesktopOffer.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "media/search/LumoraMediaSearch.h"
#include "ui/kit/Fonts.h"
#include "ui/media/SearchPanelSearch.h"

namespace lumora {

DesktopOffer::DesktopOffer(LumoraMediaSearch* mediaSearch, bool compact, QWidget* parent)
    : QWidget(parent), search(mediaSearch) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    offer = new QPushButton(SearchPanelTexts::desktopButton(), this);
    offer->setObjectName(QStringLiteral("addDesktop"));
    offer->setFont(Fonts::system(compact ? 11.25 : 12.5));
    offer->setToolTip(SearchPanelTexts::desktopHelp());
    column->addWidget(offer, 0, Qt::AlignLeft);
    // Without a search nothing is connected and refresh() keeps the widget hidden. With one, only
    // a change of its folders asks again whether to offer.
    if (search) {
        connect(offer, &QPushButton::clicked, this, [this] { search->addDesktop(); });
        connect(search, &LumoraMediaSearch::changed, this, [this](LumoraMediaSearch::Field f) {
            if (f == LumoraMediaSearch::Field::folders) refresh();
        });
    }
    refresh();
}

void DesktopOffer::refresh() { setVisible(search && search->offersDesktop()); }

}  // namespace lumora
