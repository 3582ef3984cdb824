/*
 * Shows the latest MIDI message with its effect and age, followed by the state of the MIDI devices
 * when the card was given access to them. `refresh` throws away the labels and builds them again
 * from the store and the device callbacks; it runs at construction, when the last message or the
 * show changes, and once a second. Nothing is kept between two runs, so a label pointer must not
 * be held across a refresh.
 */
#include "ui/busking/LastHeardCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/busking/BuskWidgets.h"
#include "ui/busking/BuskingTexts.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"

namespace lumora {

// `now` is passed in so that the age of a message can be worked out against a clock other than the
// system's.
LastHeardCard::LastHeardCard(ShowStore* store, std::optional<BuskingDevices> devices, std::function<Date()> now, QWidget* parent)
    : BuskCard(QStringLiteral("Last heard"), QStringLiteral("pianokeys"), parent), store(store), devices(std::move(devices)),
      now(std::move(now)), column(new QVBoxLayout), ticker(new QTimer(this)) {
    column->setSpacing(4);
    body()->addLayout(column);
    connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::lastMidi || f == ShowStore::Field::show) refresh();
    });
    // Keeps "12 s ago" current and picks up devices plugged in or out.
    ticker->setInterval(1000);
    connect(ticker, &QTimer::timeout, this, [this] { refresh(); });
    ticker->start();
    refresh();
}

void LastHeardCard::refresh() {
    buskview::clearLayout(column);
    if (const auto& last = store->lastMidi()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        QFont mono = Fonts::system(15);
        mono.setFamily(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        row->addWidget(buskview::text(last->message.label(), mono, Color::accent(), this), 0, Qt::AlignBaseline);
        auto* did = buskview::label(QStringLiteral("→ ") + last->did, 15, Color::textPrimary(), this);
        // Ignoring the text's own width keeps a long description from widening the card; the
        // stretch of 1 gives it the room left between message and age.
        did->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(did, 1, Qt::AlignBaseline);
        row->addWidget(buskview::label(buskview::heardAgo(last->at, now()), 12.5, Color::textSecondary(), this), 0,
                       Qt::AlignBaseline);
        column->addLayout(row);
    } else {
        column->addWidget(buskview::label(buskview::nothingHeardText(), 15, Color::textSecondary(), this, true));
    }
    if (!devices) return;
    const auto line = [&](const QString& text) { column->addWidget(buskview::label(text, 12.5, Color::textSecondary(), this, true)); };
    // A missing callback has a default: no source names means an empty list, and no `midiRuns`
    // counts as MIDI running.
    line(buskview::sourcesLine(devices->sourceNames ? devices->sourceNames() : std::vector<QString>{},
                               !devices->midiRuns || devices->midiRuns()));
    if (const auto destination = buskview::destinationLine(devices->destinationName ? devices->destinationName() : std::nullopt))
        line(*destination);
    line(buskview::padsLine(store->show().midiFeedback,
                            devices->feedbackDestinations ? devices->feedbackDestinations() : std::vector<QString>{}));
}

QStringList LastHeardCard::lines() const {
    QStringList out;
    // Looks one layout deep, which is enough for the message row built by `refresh`. An item that
    // is a layout has no widget, and `qobject_cast` on null yields null, so both checks can run on
    // any item.
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem* item = column->itemAt(i);
        if (auto* l = qobject_cast<QLabel*>(item->widget())) out << l->text();
        if (QLayout* inner = item->layout())
            for (int j = 0; j < inner->count(); ++j)
                if (auto* l = qobject_cast<QLabel*>(inner->itemAt(j)->widget())) out << l->text();
    }
    return out;
}

}  // namespace lumora
