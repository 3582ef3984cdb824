/*
 * Builds the settings form for the screens app once, with all its sections, and afterwards only
 * shows, hides and fills them. Edits go to the link through applyEditedSettings; changes of the
 * link come back through refresh, which reads settings, status, pairing and health anew. What is
 * being typed is left alone by refresh, so a change of the link does not wipe a half-typed address
 * or code. Searching for other computers is requested while the form is shown and ended when it is
 * hidden. The outer view holds this form only if there is a link, and a single sentence otherwise.
 */
#include "ui/settings/VistrelSettingsView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "screens/VistrelLauncher.h"
#include "screens/VistrelLink.h"
#include "screens/VistrelTokens.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"
#include "ui/screens/OutputStates.h"
#include "ui/settings/ScreensTexts.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/VistrelStatusPanel.h"
#include "ui/settings/VistrelUpdateRow.h"

namespace lumora {

using namespace settings_form;
using Place = VistrelSettings::Place;
using PairingKind = VistrelLink::PairingKind;

namespace {

// Gives back the box and, through the pointer, its layout. The box has no parent yet; the caller
// must add it to a layout that gives it one.
QWidget* bareRow(QHBoxLayout** row) {
    auto* box = new QWidget;
    *row = new QHBoxLayout(box);
    (*row)->setContentsMargins(0, 0, 0, 0);
    (*row)->setSpacing(8);
    return box;
}

// The place picker's face: three joined choices, the chosen one tinted.
QPushButton* placeChoice(const QString& title, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setCheckable(true);
    b->setFont(Fonts::system(12.5));
    // The tint is written with its alpha (HexArgb), since the plain name() would drop the 0.35 and
    // paint the full accent colour.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 4px 12px; }"
                                    "QPushButton:checked { background: %4; color: %5; }")
                         .arg(Color::panel().name(), Color::textSecondary().name(), Color::hairline().name(),
                              Color::withOpacity(Color::accent(), 0.35).name(QColor::HexArgb), Color::textPrimary().name()));
    return b;
}

// Changes a copy of the label's palette, so its other colours stay as helpText set them.
QLabel* coloredFootnote(const QString& text, const QColor& color) {
    QLabel* l = helpText(text);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

}  // namespace

// Const because only the widgets change, not the list of them.
void VistrelSettingsForm::Section::setVisible(bool on) const {
    for (QWidget* w : parts) w->setVisible(on);
}

// The parts are switched together, so the last one speaks for all. The hidden flag is asked, not
// the real visibility, so the answer also holds while the tab is not on screen. A section without
// parts counts as not visible.
bool VistrelSettingsForm::Section::isVisible() const { return !parts.empty() && !parts.back()->isHidden(); }

VistrelSettingsForm::VistrelSettingsForm(VistrelLink* link, QWidget* parent) : QWidget(parent), link_(link) {
    const Form form = makeForm(this);
    const auto section = [&](const QString& title) {
        // Whatever addSection puts into the column between the two counts belongs to the section.
        // With 4 items before and 6 after, items 4 and 5 are looked at, and those that are widgets
        // become its parts.
        const int before = form.column->count();
        Section s;
        s.title = title;
        s.rows = addSection(form, title);
        for (int i = before; i < form.column->count(); ++i)
            if (QWidget* w = form.column->itemAt(i)->widget()) s.parts.push_back(w);
        sections_.push_back(s);
        return s.rows;
    };

    // This section has no title and no test in refresh names it, so it stays visible whatever the
    // place.
    QVBoxLayout* top = section({});
    top->addWidget(noteText(screens_texts::intro, dim()));
    {
        QHBoxLayout* row;
        top->addWidget(bareRow(&row));
        row->addWidget(new QLabel(QStringLiteral("Vistrel")));
        row->addStretch(1);
        auto* choices = new QHBoxLayout;
        choices->setSpacing(0);
        auto* group = new QButtonGroup(this);
        // The number of a Place serves as button id here and as index into places_ in refresh and
        // placeButton. The enum therefore has to count 0, 1, 2 in the order of this loop.
        for (Place p : {Place::thisMac, Place::otherMac, Place::off}) {
            QPushButton* b = placeChoice(screens_texts::placeTitle(p), this);
            group->addButton(b, int(p));
            places_.push_back(b);
            choices->addWidget(b);
        }
        row->addLayout(choices);
        // idClicked comes from clicks and not from setChecked, so refresh can move the choice
        // without writing settings.
        connect(group, &QButtonGroup::idClicked, this, [this](int id) {
            const Place chosen = Place(id);
            if (link_) link_->applyEditedSettings([chosen](VistrelSettings& s) { s.place = chosen; });
            refresh();
        });
    }
    panel_ = new VistrelStatusPanel(link, false);
    top->addWidget(panel_);

    QVBoxLayout* here = section(screens_texts::placeTitle(Place::thisMac));
    start_ = new QCheckBox(QStringLiteral("Start Vistrel with Lumora"));
    // toggled also fires when code sets the box, which is why refresh blocks it.
    connect(start_, &QCheckBox::toggled, this, [this](bool on) {
        if (link_) link_->applyEditedSettings([on](VistrelSettings& s) { s.startWithLumora = on; });
    });
    here->addWidget(start_);
    here->addWidget(helpText(screens_texts::thisComputerNote));
    notInstalled_ = coloredFootnote(screens_texts::notInstalled, Color::warning());
    here->addWidget(notInstalled_);

    QVBoxLayout* there = section(screens_texts::placeTitle(Place::otherMac));
    {
        QHBoxLayout* row;
        there->addWidget(bareRow(&row));
        row->addWidget(new QLabel(QStringLiteral("Address")));
        address_ = new QLineEdit;
        address_->setPlaceholderText(screens_texts::addressPrompt);
        row->addWidget(address_, 1);
        useAddress_ = new QPushButton(QStringLiteral("Use"));
        row->addWidget(useAddress_);
        // Runs on every keystroke, so it only updates which buttons are enabled and leaves the
        // rest of the form alone.
        connect(address_, &QLineEdit::textChanged, this, [this] { refreshEnabled(); });
        connect(address_, &QLineEdit::returnPressed, this, &VistrelSettingsForm::useTypedAddress);
        connect(useAddress_, &QPushButton::clicked, this, &VistrelSettingsForm::useTypedAddress);
    }
    looking_ = helpText(screens_texts::looking);
    there->addWidget(looking_);
    found_ = new QVBoxLayout;
    found_->setSpacing(6);
    there->addLayout(found_);
    {
        QHBoxLayout* row;
        paired_ = bareRow(&row);
        pairedText_ = noteText(QString(), dim());
        row->addWidget(pairedText_, 1);
        unpair_ = new QPushButton(QStringLiteral("Unpair"));
        QPalette p = unpair_->palette();
        p.setColor(QPalette::ButtonText, Color::alert());
        unpair_->setPalette(p);
        connect(unpair_, &QPushButton::clicked, this, [this] {
            if (link_) link_->unpair();
            refresh();
        });
        row->addWidget(unpair_, 0, Qt::AlignVCenter);
        there->addWidget(paired_);
    }

    QVBoxLayout* pairing = section(QStringLiteral("Pairing"));
    {
        QHBoxLayout* row;
        askRow_ = bareRow(&row);
        row->addWidget(noteText(screens_texts::askNote, dim()), 1);
        ask_ = new QPushButton(QStringLiteral("Ask for a Code"));
        connect(ask_, &QPushButton::clicked, this, [this] {
            if (link_) link_->askForCode();
        });
        row->addWidget(ask_, 0, Qt::AlignVCenter);
        pairing->addWidget(askRow_);
    }
    failure_ = symbolLabel(QStringLiteral("xmark.octagon.fill"), QString(), Color::alert(), 13.75);
    // The text label is told from the symbol by having no pixmap. It is kept so that refresh can
    // change the sentence without building the row again.
    for (QLabel* l : failure_->findChildren<QLabel*>())
        if (l->pixmap().isNull()) failureText_ = l;
    pairing->addWidget(failure_);
    {
        QHBoxLayout* row;
        codeRow_ = bareRow(&row);
        row->addWidget(new QLabel(QStringLiteral("Code")));
        code_ = new QLineEdit;
        code_->setPlaceholderText(screens_texts::codePrompt);
        QFont mono = Fonts::system(13.75);
        // The hint lets Qt choose a fixed-width font where no family of that name is installed.
        mono.setStyleHint(QFont::Monospace);
        mono.setFamily(QStringLiteral("monospace"));
        code_->setFont(mono);
        row->addWidget(code_, 1);
        pair_ = new QPushButton(QStringLiteral("Pair"));
        newCode_ = new QPushButton(QStringLiteral("New Code"));
        cancel_ = new QPushButton(QStringLiteral("Cancel"));
        row->addWidget(pair_);
        row->addWidget(newCode_);
        row->addWidget(cancel_);
        connect(code_, &QLineEdit::textChanged, this, [this] { refreshEnabled(); });
        connect(code_, &QLineEdit::returnPressed, this, [this] { sendCode(false); });
        connect(pair_, &QPushButton::clicked, this, [this] { sendCode(true); });
        connect(newCode_, &QPushButton::clicked, this, [this] {
            if (link_) link_->askForCode();
        });
        connect(cancel_, &QPushButton::clicked, this, [this] {
            if (link_) link_->cancelPairing();
        });
        pairing->addWidget(codeRow_);
    }

    QVBoxLayout* mediaRows = section(QStringLiteral("Media"));
    media_ = new QCheckBox(screens_texts::mediaToggle);
    connect(media_, &QCheckBox::toggled, this, [this](bool on) {
        if (link_) link_->applyEditedSettings([on](VistrelSettings& s) { s.preloadMedia = on; });
    });
    mediaRows->addWidget(media_);
    mediaRows->addWidget(helpText(screens_texts::mediaNote));

    QVBoxLayout* updateRows = section(QStringLiteral("Updates"));
    updates_ = new VistrelUpdateRow(link, false);
    updateRows->addWidget(updates_);
    finish(form);

    // Connected only now, because refresh touches widgets from nearly all sections and they must
    // exist by then.
    output_states::onLinkChange(link, this, [this] { refresh(); });
    // The address is filled here and in showEvent, not in refresh, which would overwrite what is
    // being typed.
    if (link) address_->setText(link->settings().address);
    refresh();
}

// Safe to call repeatedly: it writes no settings. Section visibility is settled first, since the
// costlier contents are only worked out for sections that show.
void VistrelSettingsForm::refresh() {
    if (!link_) return;
    const VistrelSettings& settings = link_->settings();
    for (size_t i = 0; i < places_.size(); ++i) {
        const QSignalBlocker quiet(places_[i]);
        // An exclusive group refuses to uncheck its checked button. Going from place 0 to 2, the
        // call for button 0 does nothing, button 1 is already off, and checking button 2 releases
        // button 0.
        places_[i]->setChecked(int(settings.place) == int(i));
    }
    {
        // Without the blocker, showing the stored value would send it straight back to the link as
        // an edit.
        const QSignalBlocker quiet(start_);
        start_->setChecked(settings.startWithLumora);
    }
    {
        const QSignalBlocker quiet(media_);
        media_->setChecked(settings.preloadMedia);
    }
    const auto shown = screens_texts::tabSections(settings.place, link_->status().kind(), link_->pairing().kind);
    // Sections are found by title, so these titles must stay equal to those given in the
    // constructor. The first section and "Updates" match no test and stay shown.
    for (const Section& s : sections_) {
        if (s.title == screens_texts::placeTitle(Place::thisMac)) s.setVisible(shown.thisComputer);
        if (s.title == screens_texts::placeTitle(Place::otherMac)) s.setVisible(shown.otherComputer);
        if (s.title == u"Pairing") s.setVisible(shown.pairing);
        if (s.title == u"Media") s.setVisible(shown.media);
    }
    // Asked here, when the tab appears or the link changes, never on each repaint: both reach outside.
    if (shown.thisComputer) notInstalled_->setVisible(!link_->launcher().isInstalled());
    if (shown.otherComputer) {
        const auto& health = link_->health();
        // The token is looked up by host and address. The address is that of the running client if
        // there is one, else the one the link works out, else an empty URL.
        const QUrl at = link_->client() ? link_->client()->baseURL() : link_->baseURL().value_or(QUrl());
        // The host is known only from a health report, so without one the row stays hidden even if
        // a token is stored.
        const bool paired = health && link_->tokens().token(health->host, at).has_value();
        paired_->setVisible(paired);
        if (paired) pairedText_->setText(screens_texts::pairedWith(health->host));
        refreshFound();
    }
    // Ask row and code row exclude each other: exactly one is shown for any pairing state. The
    // failure line is independent of that choice and appears only for a failed pairing.
    const PairingKind pairing = link_->pairing().kind;
    askRow_->setVisible(screens_texts::showsAskRow(pairing));
    failure_->setVisible(pairing == PairingKind::failed);
    if (failureText_) failureText_->setText(link_->pairing().text);
    codeRow_->setVisible(!screens_texts::showsAskRow(pairing));
    // Comes last, and also covers pairing changes during which nothing was typed.
    refreshEnabled();
}

// Builds the rows anew each time. A click on a row's Use button can lead back here through the
// link while that button is still emitting, so the old rows have to outlive this call.
void VistrelSettingsForm::refreshFound() {
    removeAllLater(found_);
    const auto& found = link_->found();
    looking_->setVisible(found.empty());
    for (const auto& entry : found) {
        QHBoxLayout* row;
        QWidget* box = bareRow(&row);
        box->setObjectName(QStringLiteral("foundRow"));
        auto* icon = new QLabel;
        icon->setPixmap(Icons::pixmap(QStringLiteral("display"), Color::textSecondary(), 16));
        row->addWidget(icon);
        // outsideName is for display only; comparing and storing use the name as it was reported.
        QLabel* name = noteText(outsideName(entry.name), Color::textPrimary());
        name->setObjectName(QStringLiteral("foundName"));
        name->setFont(Fonts::system(15, QFont::Medium));
        name->setWordWrap(false);
        row->addWidget(name, 1);
        // An unset service name equals no entry, so after a typed address every row offers Use.
        if (link_->settings().serviceName == entry.name) {
            QLabel* inUse = coloredFootnote(QStringLiteral("In use"), Color::ok());
            inUse->setObjectName(QStringLiteral("inUse"));
            inUse->setWordWrap(false);
            row->addWidget(inUse);
        } else {
            auto* use = new QPushButton(QStringLiteral("Use"));
            use->setObjectName(QStringLiteral("useFound"));
            // Copied, because entry refers into the link's list, which may have changed by the
            // time of the click.
            const QString service = entry.name;
            connect(use, &QPushButton::clicked, this, [this, service] {
                if (link_)
                    link_->applyEditedSettings([service](VistrelSettings& s) {
                        // Picking a found computer also switches the place. The typed address is
                        // left in the settings.
                        s.place = Place::otherMac;
                        s.serviceName = service;
                    });
            });
            row->addWidget(use);
        }
        found_->addWidget(box);
    }
}

// Depends on the typed texts and the pairing state. While a code is being asked for, a second
// request is held back.
void VistrelSettingsForm::refreshEnabled() {
    useAddress_->setEnabled(screens_texts::canUseAddress(address_->text()));
    if (link_) {
        const PairingKind pairing = link_->pairing().kind;
        ask_->setEnabled(pairing != PairingKind::asking);
        pair_->setEnabled(screens_texts::canPair(code_->text(), pairing));
    }
}

// Return in the field gets here even when the Use button is disabled, so the address is checked
// again before anything is stored.
void VistrelSettingsForm::useTypedAddress() {
    const QString trimmed = screens_texts::trimmedAddress(address_->text());
    if (!link_ || !VistrelSettings::urlForAddress(trimmed)) return;
    link_->applyEditedSettings([trimmed](VistrelSettings& s) {
        s.place = Place::otherMac;
        s.address = trimmed;
        // Drops an earlier pick from the found list, so that no row goes on saying "In use" beside
        // a typed address.
        s.serviceName.reset();
    });
}

void VistrelSettingsForm::sendCode(bool checked) {
    if (checked && !pair_->isEnabled()) return;
    // Copied before clear empties the field. Clearing emits textChanged, so refreshEnabled has
    // already run for the empty field when the code goes out.
    const QString typed = code_->text();
    code_->clear();
    if (link_) link_->pair(typed);
}

// Starts each visit with the stored address, dropping text that was typed but not used. Browsing
// is requested before refresh, so the list is drawn with the search already asked for.
void VistrelSettingsForm::showEvent(QShowEvent* event) {
    if (link_) {
        address_->setText(link_->settings().address);
        link_->setBrowsingRequested(true);
        refresh();
    }
    QWidget::showEvent(event);
}

// Counterpart of showEvent: without it the search would stay requested after the tab is left.
void VistrelSettingsForm::hideEvent(QHideEvent* event) {
    if (link_) link_->setBrowsingRequested(false);
    QWidget::hideEvent(event);
}

QStringList VistrelSettingsForm::sectionTitles() const {
    QStringList out;
    for (const Section& s : sections_)
        if (s.isVisible()) out << s.title;
    return out;
}

// Gives null for a number outside the three places.
QAbstractButton* VistrelSettingsForm::placeButton(int place) const {
    return place >= 0 && place < int(places_.size()) ? places_[size_t(place)] : nullptr;
}

// The label keeps its own flag while its section is hidden, and refresh updates it only when the
// section shows, so both have to be asked.
bool VistrelSettingsForm::saysNotInstalled() const {
    return sectionTitles().contains(screens_texts::placeTitle(Place::thisMac)) && !notInstalled_->isHidden();
}

// Reads the label's own flag, which refreshFound sets; whether the section shows is not
// considered.
bool VistrelSettingsForm::saysLooking() const { return !looking_->isHidden(); }

// Found by object name, since refreshFound replaces the rows and no list of them is kept.
QStringList VistrelSettingsForm::foundNames() const {
    QStringList out;
    for (QLabel* l : findChildren<QLabel*>(QStringLiteral("foundName")))
        if (l->parentWidget() && l->parentWidget()->parentWidget()) out << l->text();
    return out;
}

// An entry in use has no button, so positions here need not match foundNames: three entries with
// the second in use give three names but two buttons.
std::vector<QPushButton*> VistrelSettingsForm::foundUseButtons() const {
    std::vector<QPushButton*> out;
    for (QPushButton* b : findChildren<QPushButton*>(QStringLiteral("useFound")))
        if (b->parentWidget() && b->parentWidget()->parentWidget()) out.push_back(b);
    return out;
}

// A row counts as in use if it holds the "inUse" label, which refreshFound adds in place of the
// button.
QStringList VistrelSettingsForm::inUseNames() const {
    QStringList out;
    for (QWidget* row : findChildren<QWidget*>(QStringLiteral("foundRow")))
        if (row->parentWidget() && row->findChild<QLabel*>(QStringLiteral("inUse")))
            out << row->findChild<QLabel*>(QStringLiteral("foundName"))->text();
    return out;
}

QString VistrelSettingsForm::pairedText() const { return paired_->isHidden() ? QString() : pairedText_->text(); }

bool VistrelSettingsForm::showsAskRow() const { return !askRow_->isHidden(); }

QString VistrelSettingsForm::failureText() const { return failure_->isHidden() ? QString() : failureText_->text(); }

// The choice is made once, at construction: a view made without a link keeps showing the sentence.
VistrelSettingsView::VistrelSettingsView(VistrelLink* link, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (link) {
        form_ = new VistrelSettingsForm(link, this);
        layout->addWidget(form_);
        return;
    }
    QLabel* sentence = noteText(screens_texts::noLink, dim(), this);
    sentence->setAlignment(Qt::AlignCenter);
    layout->addWidget(sentence);
}

}  // namespace lumora
