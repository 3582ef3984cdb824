/*
 * Shows how a controller can reach and pair with this computer, and keeps the display in step with
 * the pairing object. The widgets hold no pairing state of their own: clicks go to ControlPairing,
 * and its signals bring the result back as a redraw. The code row refreshes each second and on
 * codeChanged, the client rows on clientsChanged, and the address and intro on each show event.
 * Time, interfaces and listening address come in as functions, so each refresh reads them anew.
 */
#include "ui/settings/ControlSettingsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "control/ControlPairing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/settings/PairingTexts.h"
#include "ui/settings/SettingsForm.h"

namespace lumora {

using namespace settings_form;

// The order in which the two pages are added is fixed: the offer is index 0 and the code is index
// 1, and refresh() and showsCode() rely on those numbers.
PairingCodeRow::PairingCodeRow(ControlPairing* pairing, std::function<Date()> now, QWidget* parent)
    : QWidget(parent), pairing(pairing), now(std::move(now)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pages = new QStackedWidget(this);
    layout->addWidget(pages);

    auto* offerPage = new QWidget;
    auto* offer = new QHBoxLayout(offerPage);
    offer->setContentsMargins(0, 0, 0, 0);
    QLabel* offerText = noteText(pairing_texts::offer, dim());
    offer->addWidget(offerText, 1);
    show = new QPushButton(QStringLiteral("Show a Code"), offerPage);
    offer->addWidget(show, 0, Qt::AlignVCenter);
    pages->addWidget(offerPage);

    auto* codePage = new QWidget;
    auto* line = new QHBoxLayout(codePage);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    code = new QLabel(codePage);
    QFont codeFont = Fonts::system(26, QFont::Bold);
    codeFont.setStyleHint(QFont::Monospace);
    codeFont.setFamily(QStringLiteral("monospace"));
    code->setFont(codeFont);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette p = code->palette();
    p.setColor(QPalette::WindowText, Color::accent());
    code->setPalette(p);
    line->addWidget(code);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    caption = noteText(QString(), Color::textPrimary());
    caption->setFont(Fonts::system(13.75, QFont::DemiBold));
    seconds = helpText(QString());
    words->addWidget(caption);
    words->addWidget(seconds);
    line->addLayout(words);
    line->addStretch(1);
    cancel = new QPushButton(QStringLiteral("Cancel"), codePage);
    line->addWidget(cancel);
    pages->addWidget(codePage);

    // The buttons change only the pairing; the row itself follows through codeChanged or the next
    // tick. Members are reached through this-> because the parameters have the same names and are
    // not captured.
    connect(show, &QPushButton::clicked, this, [this] { this->pairing->newCode(std::nullopt, this->now()); });
    connect(cancel, &QPushButton::clicked, this, [this] { this->pairing->cancelCode(); });
    connect(pairing, &ControlPairing::codeChanged, this, &PairingCodeRow::refresh);
    // The tick also takes an expired code off the row, since running out of time needs no signal
    // from the pairing.
    timer = new QTimer(this);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, &PairingCodeRow::refresh);
    timer->start();
    refresh();
}

// The remaining whole seconds pick the page: with 1 left the code still shows, with 0 the offer
// returns. Having no code counts as 0.
void PairingCodeRow::refresh() {
    const auto& current = pairing->code();
    const int left = current ? pairing_texts::secondsLeft(*current, now()) : 0;
    // An expired code stays stored; the row only stops showing it.
    if (current && left >= 1) {
        code->setText(pairing_texts::spacedCode(current->code));
        caption->setText(pairing_texts::codeCaption(*current));
        seconds->setText(pairing_texts::secondsText(left));
        pages->setCurrentIndex(1);
    } else {
        pages->setCurrentIndex(0);
    }
}

// The visible page is the row's state. The text getters check it first because the labels keep the
// last code's words after the row has gone back to the offer.
bool PairingCodeRow::showsCode() const { return pages->currentIndex() == 1; }
QString PairingCodeRow::codeText() const { return showsCode() ? code->text() : QString(); }
QString PairingCodeRow::captionText() const { return showsCode() ? caption->text() : QString(); }
QString PairingCodeRow::secondsText() const { return showsCode() ? seconds->text() : QString(); }

ControlSettingsView::ControlSettingsView(ControlPairing* pairing, std::function<Date()> now, InterfaceList interfaces,
                                         std::function<bool()> announced, std::function<ListenAddress()> listening,
                                         QWidget* parent)
    : QWidget(parent),
      pairing(pairing),
      now(std::move(now)),
      interfaces(std::move(interfaces)),
      announced(std::move(announced)),
      listening(std::move(listening)) {
    const Form form = makeForm(this);
    QVBoxLayout* orvane = addSection(form, QStringLiteral("Orvane"));
    intro = noteText(QString(), dim());
    orvane->addWidget(intro);
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(new QLabel(QStringLiteral("Address")));
    addressRow->addStretch(1);
    address = new QLabel(this);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addressRow->addWidget(address);
    orvane->addLayout(addressRow);

    QVBoxLayout* pairingSection = addSection(form, QStringLiteral("Pairing"));
    // The member is passed, not the parameter, which was moved from in the initializer list and
    // may be empty by now.
    row = new PairingCodeRow(pairing, this->now, this);
    pairingSection->addWidget(row);
    clients = new QVBoxLayout;
    clients->setSpacing(8);
    pairingSection->addLayout(clients);
    finish(form);

    // Both refreshes also run once here, so the texts and rows are filled before the tab is first
    // shown.
    connect(pairing, &ControlPairing::clientsChanged, this, &ControlSettingsView::refreshClients);
    refreshReach();
    refreshClients();
}

// Nothing signals a change of address, so one that happens while the tab stays open appears at the
// next show event.
void ControlSettingsView::showEvent(QShowEvent* event) {
    refreshReach();
    QWidget::showEvent(event);
}

void ControlSettingsView::refreshReach() {
    // Interfaces come and go, and the Bonjour daemon may start or stop while the console runs.
    const ListenAddress at = listening ? listening() : ListenAddress{};
    address->setText(pairing_texts::address(interfaces ? interfaces() : std::vector<NetworkInterface>{}, at));
    // An unset function has to be tested before the call, since calling an empty std::function
    // throws. Without `announced` the intro is written as if the console can be found.
    intro->setText(pairing_texts::intro(!announced || announced(), pairing_texts::reach(at)));
}

// Rebuilds the whole list instead of patching it. The paired line is worded with the time of this
// rebuild and stays so until the next one.
void ControlSettingsView::refreshClients() {
    removeAll(clients);
    if (pairing->clients().empty()) clients->addWidget(noteText(pairing_texts::nothingPaired, dim()));
    for (const ControlPairing::Client& client : pairing->clients()) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("pairedClient"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        QLabel* name = noteText(client.name, Color::textPrimary());
        name->setObjectName(QStringLiteral("clientName"));
        name->setFont(Fonts::system(15, QFont::DemiBold));
        words->addWidget(name);
        words->addWidget(helpText(pairing_texts::pairedLine(client, now())));
        row->addLayout(words, 1);
        auto* unpair = new QPushButton(QStringLiteral("Unpair"), line);
        QPalette p = unpair->palette();
        p.setColor(QPalette::ButtonText, Color::alert());
        unpair->setPalette(p);
        // Copied because the click comes long after the loop's reference to the client has ended.
        const QString id = client.id;
        // Deferred: the button goes with its row.
        connect(unpair, &QPushButton::clicked, this, [this, id] {
            // The view is the timer's context, so the call is dropped if the view is destroyed
            // before it fires.
            QTimer::singleShot(0, this, [this, id] { pairing->forget(id); });
        });
        row->addWidget(unpair, 0, Qt::AlignVCenter);
        clients->addWidget(line);
    }
}

QString ControlSettingsView::addressText() const { return address->text(); }
QString ControlSettingsView::introText() const { return intro->text(); }

QStringList ControlSettingsView::clientNames() const {
    QStringList out;
    for (QLabel* l : findChildren<QLabel*>(QStringLiteral("clientName"))) out << l->text();
    return out;
}

// Goes through the client rows by object name, which keeps the code row's own two buttons out of
// the result.
std::vector<QPushButton*> ControlSettingsView::unpairButtons() const {
    std::vector<QPushButton*> out;
    for (QWidget* line : findChildren<QWidget*>(QStringLiteral("pairedClient")))
        for (QPushButton* b : line->findChildren<QPushButton*>()) out.push_back(b);
    return out;
}

// Compares with the same constant that refreshClients() puts up, so rewording it cannot break the
// match.
bool ControlSettingsView::saysNothingPaired() const {
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text() == pairing_texts::nothingPaired) return true;
    return false;
}

}  // namespace lumora
