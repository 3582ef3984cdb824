#include "ui/settings/VistrelStatusPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "screens/VistrelLink.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"
#include "ui/kit/StatusPill.h"
#include "ui/screens/OutputStates.h"
#include "ui/settings/ScreensTexts.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/VistrelOutputsList.h"
#include "ui/settings/VistrelUpdateRow.h"

namespace lumora {

using namespace settings_form;
using screens_texts::PanelButton;

VistrelStatusPanel::VistrelStatusPanel(VistrelLink* link, bool compact, std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), link_(link), compact_(compact), openSettings_(std::move(openSettings)) {
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(10);
    output_states::onLinkChange(link, this, [this] { refresh(); });
    refresh();
}

void VistrelStatusPanel::refresh() {
    removeAllLater(rows_);
    pill_ = nullptr;
    if (!link_) return;
    const screens_texts::LinkState s = screens_texts::linkState(*link_);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    pill_ = new StatusPill;
    StatusPillFace face = screens_texts::pillFace(s);
    face.text = screens_texts::statusWord(s.status.kind());
    pill_->setFace(face);
    header->addWidget(pill_, 0, Qt::AlignVCenter);
    if (const auto version = screens_texts::versionLine(s)) {
        QLabel* words = helpText(*version);
        words->setWordWrap(false);
        words->setObjectName(QStringLiteral("versionLine"));
        header->addWidget(words, 0, Qt::AlignVCenter);
    }
    header->addStretch(1);
    rows_->addLayout(header);

    QLabel* headline = noteText(screens_texts::headline(s), Color::textPrimary());
    headline->setObjectName(QStringLiteral("headline"));
    rows_->addWidget(headline);
    if (s.problem)
        rows_->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), *s.problem, Color::warning(), 12.5));
    if (s.claimProblem)
        rows_->addWidget(symbolLabel(QStringLiteral("hand.raised.fill"), *s.claimProblem, Color::warning(), 12.5));
    if (const auto media = screens_texts::mediaLine(s))
        rows_->addWidget(symbolLabel(QStringLiteral("arrow.up.circle"), *media, dim(), 12.5));
    if (s.status.kind() == VistrelLink::Status::Kind::connected && s.health) {
        if (const auto owner = screens_texts::ownerLine(s)) rows_->addWidget(helpText(*owner));
        if (const auto backdrop = screens_texts::backdropLine(s)) rows_->addWidget(helpText(*backdrop));
        rows_->addWidget(new VistrelOutputsList(link_));
    }
    if (compact_ && link_->availableUpdate()) rows_->addWidget(new VistrelUpdateRow(link_, true));

    const auto buttons = screens_texts::panelButtons(s, compact_);
    if (!buttons.empty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        QPointer<VistrelLink> link = link_;
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (i + 1 == buttons.size()) row->addStretch(1);
            auto* button = new QPushButton(screens_texts::buttonTitle(buttons[i]));
            button->setObjectName(QStringLiteral("panelButton"));
            switch (buttons[i]) {
            case PanelButton::startApp:
                connect(button, &QPushButton::clicked, this, [link] {
                    if (link) link->startApp(true);
                });
                break;
            case PanelButton::tryAgain:
                connect(button, &QPushButton::clicked, this, [link] {
                    if (link && link->isStarted()) link->restartMonitor();
                });
                break;
            case PanelButton::settings:
                button->setToolTip(plainToolTip(screens_texts::settingsHelp));
                [[fallthrough]];
            case PanelButton::pair:
                connect(button, &QPushButton::clicked, this, [this] {
                    if (openSettings_) openSettings_();
                });
                break;
            }
            row->addWidget(button);
        }
        rows_->addLayout(row);
    }
}

QString VistrelStatusPanel::headlineText() const {
    auto* l = findChild<QLabel*>(QStringLiteral("headline"));
    return l ? l->text() : QString();
}

QStringList VistrelStatusPanel::texts() const {
    QStringList out;
    for (QLabel* l : findChildren<QLabel*>())
        if (!l->text().isEmpty()) out << l->text();
    return out;
}

QStringList VistrelStatusPanel::buttonTitles() const {
    QStringList out;
    for (QPushButton* b : findChildren<QPushButton*>(QStringLiteral("panelButton"))) out << b->text();
    return out;
}

QPushButton* VistrelStatusPanel::button(const QString& title) const {
    for (QPushButton* b : findChildren<QPushButton*>(QStringLiteral("panelButton")))
        if (b->text() == title) return b;
    return nullptr;
}

}  // namespace lumora
