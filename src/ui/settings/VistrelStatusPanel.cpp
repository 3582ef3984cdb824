/*
 * Shows a link's state as a column of rows and offers the next steps as buttons. The constructor
 * builds each fixed row once and subscribes to the link; from then on refresh turns the link into
 * one state value, asks the shared text functions for the wording, and shows, hides or rewrites
 * the rows to match. Only the buttons are made anew, and only when the list of them differs from
 * the one last built. Clicks go straight to the link or to the callback that opens the settings.
 */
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

namespace {

// A symbol line's words, shown or hidden.
void showSymbolLine(QWidget* line, const std::optional<QString>& text) {
    // Without a text the line only hides; its old words stay in the label until a new text
    // replaces them.
    line->setVisible(text.has_value());
    if (!text) return;
    // A label carrying a pixmap is the symbol and is passed over, so only the words change.
    for (QLabel* l : line->findChildren<QLabel*>())
        if (l->pixmap().isNull() && l->text() != *text) l->setText(*text);
}

void showLine(QLabel* label, const std::optional<QString>& text) {
    label->setVisible(text.has_value());
    if (text && label->text() != *text) label->setText(*text);
}

}  // namespace

VistrelStatusPanel::VistrelStatusPanel(VistrelLink* link, bool compact, std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), link_(link), compact_(compact), openSettings_(std::move(openSettings)) {
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(10);
    // Without a link the panel stays an empty layout. pill_ is then null, which is what refresh
    // tests before touching the other rows.
    if (!link) return;
    // Built once; a change of the link fills the rows again and shows the ones that apply.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    pill_ = new StatusPill(this);
    header->addWidget(pill_, 0, Qt::AlignVCenter);
    version_ = helpText(QString(), this);
    version_->setWordWrap(false);
    header->addWidget(version_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    rows_->addLayout(header);
    headline_ = noteText(QString(), Color::textPrimary(), this);
    rows_->addWidget(headline_);
    problem_ = symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), QString(), Color::warning(), 12.5, this);
    rows_->addWidget(problem_);
    claimProblem_ = symbolLabel(QStringLiteral("hand.raised.fill"), QString(), Color::warning(), 12.5, this);
    rows_->addWidget(claimProblem_);
    media_ = symbolLabel(QStringLiteral("arrow.up.circle"), QString(), dim(), 12.5, this);
    rows_->addWidget(media_);
    owner_ = helpText(QString(), this);
    rows_->addWidget(owner_);
    backdrop_ = helpText(QString(), this);
    rows_->addWidget(backdrop_);
    outputs_ = new VistrelOutputsList(link, this);
    rows_->addWidget(outputs_);
    // Only the compact form has this row, so update_ stays null in the full one and refresh has to
    // test it.
    if (compact_) {
        update_ = new VistrelUpdateRow(link, true, this);
        rows_->addWidget(update_);
    }
    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(8);
    rows_->addLayout(buttons_);
    // Comes after all rows exist: refresh checks pill_ alone and then uses the others, buttons_
    // included, without a test.
    output_states::onLinkChange(link, this, [this] { refresh(); });
    refresh();
}

void VistrelStatusPanel::refresh() {
    if (!link_ || !pill_) return;
    const screens_texts::LinkState s = screens_texts::linkState(*link_);
    StatusPillFace face = screens_texts::pillFace(s);
    // The face is chosen from the whole state, but its wording is replaced by the word for the
    // status kind.
    face.text = screens_texts::statusWord(s.status.kind());
    pill_->setFace(face);
    showLine(version_, screens_texts::versionLine(s));
    const QString headline = screens_texts::headline(s);
    if (headline_->text() != headline) headline_->setText(headline);
    showSymbolLine(problem_, s.problem);
    showSymbolLine(claimProblem_, s.claimProblem);
    showSymbolLine(media_, screens_texts::mediaLine(s));
    // Being connected is not enough: until health is there too, the owner, backdrop and outputs
    // rows stay hidden.
    const bool running = s.status.kind() == VistrelLink::Status::Kind::connected && s.health;
    showLine(owner_, running ? screens_texts::ownerLine(s) : std::nullopt);
    showLine(backdrop_, running ? screens_texts::backdropLine(s) : std::nullopt);
    outputs_->setVisible(running);
    // Hidden as a whole when no update is out, since an empty row would still cost the column its
    // spacing.
    if (update_) update_->setVisible(link_->availableUpdate().has_value());
    std::vector<int> buttons;
    for (PanelButton b : screens_texts::panelButtons(s, compact_)) buttons.push_back(int(b));
    // Compares order as well as content. An unchanged list keeps its buttons, so a link change
    // does not replace one that is being pressed or has the focus.
    if (buttons != shownButtons_) rebuildButtons(buttons);
}

void VistrelStatusPanel::rebuildButtons(const std::vector<int>& buttons) {
    shownButtons_ = buttons;
    removeAllLater(buttons_);
    // The handlers hold this guarded copy and test it on each click, because the link can go away
    // while the buttons remain.
    QPointer<VistrelLink> link = link_;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const PanelButton which = PanelButton(buttons[i]);
        // The stretch goes before the last button and pushes it to the right edge: of three, two
        // stand left and one right; a single button stands right.
        if (i + 1 == buttons.size()) buttons_->addStretch(1);
        auto* button = new QPushButton(screens_texts::buttonTitle(which), this);
        button->setObjectName(QStringLiteral("panelButton"));
        switch (which) {
        case PanelButton::startApp:
            connect(button, &QPushButton::clicked, this, [link] {
                if (link) link->startApp(true);
            });
            break;
        case PanelButton::tryAgain:
            connect(button, &QPushButton::clicked, this, [link] {
                // A link that is not started ignores the click.
                if (link && link->isStarted()) link->restartMonitor();
            });
            break;
        case PanelButton::settings:
            // Settings differs from pair only by its tooltip; both share the handler below.
            button->setToolTip(plainToolTip(screens_texts::settingsHelp));
            [[fallthrough]];
        case PanelButton::pair:
            connect(button, &QPushButton::clicked, this, [this] {
                if (openSettings_) openSettings_();
            });
            break;
        }
        buttons_->addWidget(button);
    }
}

QString VistrelStatusPanel::headlineText() const { return headline_ ? headline_->text() : QString(); }

QStringList VistrelStatusPanel::texts() const {
    QStringList out;
    // Visibility is judged relative to the panel, so hidden rows are left out even while the panel
    // itself is not on screen.
    for (QLabel* l : findChildren<QLabel*>())
        if (!l->text().isEmpty() && l->isVisibleTo(this)) out << l->text();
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
