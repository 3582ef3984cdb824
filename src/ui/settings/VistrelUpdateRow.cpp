/*
 * Draws the release state of a link as a row that is thrown away and laid out again on every
 * refresh. With no update available, the full form offers a check and the compact form stays
 * empty; with one, both show its title and a button that requests it. Clicks only call the link,
 * and the row changes when the link reports a change.
 */
#include "ui/settings/VistrelUpdateRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "screens/VistrelLink.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"
#include "ui/screens/OutputStates.h"
#include "ui/settings/ScreensTexts.h"
#include "ui/settings/SettingsForm.h"

namespace lumora {

using namespace settings_form;

VistrelUpdateRow::VistrelUpdateRow(VistrelLink* link, bool compact, QWidget* parent)
    : QWidget(parent), link_(link), compact_(compact) {
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(4);
    output_states::onLinkChange(link, this, [this] { refresh(); });
    refresh();
}

void VistrelUpdateRow::refresh() {
    removeAllLater(rows_);
    // The buttons these pointed to are being removed. Each branch below sets only its own, so at
    // most one is non-null afterwards.
    check_ = nullptr;
    update_ = nullptr;
    if (!link_) return;
    const screens_texts::UpdateState s = screens_texts::updateState(*link_);
    if (!s.available) {
        // Leaves the layout empty and both button pointers null.
        if (compact_) return;
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(helpText(screens_texts::releaseText(s)), 1);
        check_ = new QPushButton(QStringLiteral("Check Now"));
        // Disabled while a check is under way, so a second one cannot be asked for from here.
        check_->setEnabled(s.check != VistrelLink::ReleaseCheck::checking);
        QPointer<VistrelLink> link = link_;
        connect(check_, &QPushButton::clicked, this, [link] {
            if (link) link->releaseCheckDue(true);
        });
        row->addWidget(check_, 0, Qt::AlignVCenter);
        rows_->addLayout(row);
        return;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    QWidget* title = symbolLabel(QStringLiteral("arrow.down.circle.fill"), screens_texts::updateTitle(*s.available),
                                 Color::accent(), 13.75);
    // Only labels with text get the heavier font; the symbol's label has none.
    for (QLabel* l : title->findChildren<QLabel*>())
        if (!l->text().isEmpty()) l->setFont(Fonts::system(13.75, QFont::DemiBold));
    row->addWidget(title, 1);
    update_ = new QPushButton(QStringLiteral("Update"));
    update_->setToolTip(plainToolTip(screens_texts::updateHelp));
    // Disabled only while the request is being asked; in the other request states it can be
    // pressed again.
    update_->setEnabled(s.request.kind != VistrelLink::UpdateKind::asking);
    QPointer<VistrelLink> link = link_;
    connect(update_, &QPushButton::clicked, this, [link] {
        if (link) link->requestUpdate();
    });
    row->addWidget(update_, 0, Qt::AlignVCenter);
    rows_->addLayout(row);
    // Notes are drawn in the full form only, and empty notes count as none.
    if (!compact_ && s.available->notes && !s.available->notes->isEmpty()) rows_->addWidget(helpText(*s.available->notes));
    if (const auto line = screens_texts::requestLine(s)) {
        // A failed request gets the warning symbol and colour; any other request line is plain
        // help text.
        if (line->failed)
            rows_->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), line->text, Color::warning(), 12.5));
        else
            rows_->addWidget(helpText(line->text));
    }
}

QStringList VistrelUpdateRow::texts() const {
    QStringList out;
    for (QLabel* l : findChildren<QLabel*>())
        if (!l->text().isEmpty()) out << l->text();
    return out;
}

}  // namespace lumora
