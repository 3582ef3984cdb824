/*
 * Lets the user choose what a draft does and set the options that go with that choice. The owner
 * keeps the BuskDraft and passes a raw pointer to it, so the draft must outlive the widget; a
 * control's handler writes the new value into the draft first and then calls `edited`, where the
 * owner can already read it. A change of kind goes the other way: the owner sets `draft->kind` and
 * then calls `rebuild`, which replaces the old controls with those of the new kind.
 */
#include "ui/busking/DraftOptions.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/busking/BuskWidgets.h"
#include "ui/busking/BuskingTexts.h"
#include "ui/busking/PaintPicker.h"
#include "ui/busking/WheelPickers.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"

namespace lumora {

namespace {

// The order here is the order of the menu. A kind left out could not be found by `setKind`, which
// would leave the picker blank and make `kind()` read as 0.
constexpr DraftKind kDraftKinds[] = {DraftKind::color,  DraftKind::level,  DraftKind::flash,
                                     DraftKind::strobe, DraftKind::pick,   DraftKind::select,
                                     DraftKind::effect, DraftKind::liveChangeTime, DraftKind::grandMaster};

// A visible label, then the control.
QHBoxLayout* draftLabelled(const QString& text, QWidget* control, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(buskview::label(text, 13.75, Color::textPrimary(), parent));
    row->addWidget(control);
    row->addStretch(1);
    return row;
}

}  // namespace

KindPicker::KindPicker(DraftKind kind, QWidget* parent) : QComboBox(parent) {
    setAccessibleName(QStringLiteral("Does"));
    for (DraftKind k : kDraftKinds) addItem(menuText(k), int(k));
    setKind(kind);
    // `activated` comes from a choice by the user, even of the entry already shown, so the
    // receiver of `chosen` has to cope with an unchanged kind.
    connect(this, &QComboBox::activated, this, [this] {
        if (chosen) chosen(this->kind());
    });
}

void KindPicker::setKind(DraftKind kind) {
    // Blocks the signals so that code which brings the picker into line with the draft does not
    // look like a new choice.
    const QSignalBlocker quiet(this);
    setCurrentIndex(findData(int(kind)));
}

DraftOptions::DraftOptions(ShowStore* store, BuskDraft* draft, std::function<void()> edited, QWidget* parent)
    : QWidget(parent), store(store), draft(draft), edited(std::move(edited)), column(new QVBoxLayout(this)) {
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    rebuild();
    // Set after the first `rebuild`, so that a wheel settled on while the widget is being
    // constructed is not reported as an edit.
    onScreen = true;
}

void DraftOptions::rebuild() {
    buskview::clearLayout(column);
    // The old pickers go with the layout's contents; nulling both pointers makes the accessors
    // return null for kinds that have no such picker.
    paint = nullptr;
    pick = nullptr;
    switch (draft->kind) {
        case DraftKind::color:
            paint = new PaintPicker(draft, edited, this);
            column->addWidget(paint);
            break;
        case DraftKind::level: {
            QStringList labels;
            for (const auto& c : BuskDraft::levelChoices) labels << QString::fromUtf8(c.label);
            // The segments stand in the order of `levelChoices`, so the index is the value stored:
            // choosing the third segment passes 2 and `draft->level` becomes 2.
            auto* picker = new buskview::BuskSegments(labels, draft->level, this);
            picker->setFixedWidth(420);
            picker->picked = [this](int i) {
                draft->level = i;
                if (edited) edited();
            };
            column->addLayout(draftLabelled(QStringLiteral("A key sets"), picker, this));
            break;
        }
        case DraftKind::strobe: {
            QStringList labels;
            for (const auto& c : BuskDraft::strobeChoices) labels << QString::fromUtf8(c.label);
            auto* picker = new buskview::BuskSegments(labels, draft->strobe, this);
            picker->setFixedWidth(300);
            picker->picked = [this](int i) {
                draft->strobe = i;
                if (edited) edited();
            };
            column->addLayout(draftLabelled(QStringLiteral("A key strobes"), picker, this));
            break;
        }
        case DraftKind::pick: {
            pick = new PickPicker(store, draft->pickProfile, draft->pickChannel, draft->pickValue, this);
            // The picker settles on a wheel when it comes on screen: the draft takes what it chose.
            // Only a change of kind makes that an edit: an editor opening on a wheel that has left
            // the show must leave its mapping as stored.
            const bool settled = pick->wheel()->profileID() != draft->pickProfile || pick->wheel()->channel() != draft->pickChannel;
            // The comparison above has to come before these writes, because afterwards the draft
            // and the wheel would agree and `settled` would be false every time.
            draft->pickProfile = pick->wheel()->profileID();
            draft->pickChannel = pick->wheel()->channel();
            pick->changed = [this](const QString& profile, const QString& channel, int value) {
                draft->pickProfile = profile;
                draft->pickChannel = channel;
                draft->pickValue = value;
                if (edited) edited();
            };
            column->addWidget(pick);
            if (settled && onScreen && edited) edited();
            break;
        }
        case DraftKind::effect: {
            auto* menu = new QComboBox(this);
            menu->setFixedWidth(260);
            menu->setAccessibleName(QStringLiteral("Effect"));
            for (LightEffect::Kind k : buskview::effectKinds())
                menu->addItem(QIcon(Icons::pixmap(buskview::effectSymbol(k), Color::textPrimary(), 32)),
                              buskview::effectMenuText(k), int(k));
            // Entries are matched by the stored kind and not by position, so the menu's order can
            // change without altering what a draft means.
            menu->setCurrentIndex(menu->findData(int(draft->effect)));
            connect(menu, &QComboBox::activated, this, [this, menu] {
                draft->effect = LightEffect::Kind(menu->currentData().toInt());
                if (edited) edited();
            });
            column->addLayout(draftLabelled(QStringLiteral("Effect"), menu, this));
            break;
        }
        case DraftKind::flash:
        case DraftKind::select:
        case DraftKind::liveChangeTime:
        case DraftKind::grandMaster: break;
    }
    if (const std::optional<QString> help = buskview::kindHelp(draft->kind))
        column->addWidget(buskview::label(*help, 12.5, Color::textSecondary(), this, true));
}

}  // namespace lumora
