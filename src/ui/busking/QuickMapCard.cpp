/*
 * Offers three ready-made groups of mappings: keys to a palette, red, green and blue with an
 * optional level, and keys to the slots of a wheel. The controls of a section write its choices
 * into the card's fields. Learn packs these into a BuskLearning for the store, whose learning
 * state decides whether refreshRow() shows a section as ready or waiting. The rgb section can also
 * be typed in, where typedPlan() works out the mappings that the popover previews and stores. The
 * wheel section is rebuilt when the rig gains its first wheel or loses its last.
 */
#include "ui/busking/QuickMapCard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/busking/BuskTexts.h"
#include "store/ShowStore.h"
#include "ui/busking/BuskPopover.h"
#include "ui/busking/BuskWidgets.h"
#include "ui/busking/MessageEditor.h"
#include "ui/busking/TargetPicker.h"
#include "ui/busking/WheelPickers.h"
#include "ui/kit/Palette.h"

namespace lumora {

using buskview::QuickSection;

namespace {

QFrame* quickDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(Color::hairline().name()));
    return line;
}

QLabel* quickTitle(const QString& text, QWidget* parent) {
    return buskview::label(text, 15, Color::textPrimary(), parent, false, QFont::DemiBold);
}

}  // namespace

QuickMapCard::QuickMapCard(ShowStore* store, QWidget* parent)
    : BuskCard(QStringLiteral("Quick maps"), QStringLiteral("pianokeys.inverse"), parent), store(store) {
    // Matches the combo below, which shows its first entry once filled; front() needs the list of
    // palettes not to be empty.
    palette = busk::builtInPalettes().front();
    body()->setSpacing(8);

    // Colours.
    body()->addWidget(quickTitle(QStringLiteral("Map 12 keys to colors"), this));
    auto* colorRow = new QHBoxLayout;
    colorRow->setSpacing(10);
    colorRow->addWidget(buskview::label(QStringLiteral("Palette"), 13.75, Color::textPrimary(), this));
    palettes = new QComboBox(this);
    palettes->setAccessibleName(QStringLiteral("Palette"));
    palettes->setFixedWidth(200);
    for (const BuskPalette& p : busk::builtInPalettes()) palettes->addItem(p.name);
    connect(palettes, &QComboBox::activated, this, [this](int i) {
        palette = busk::builtInPalettes().at(size_t(i));
        refreshSwatches();
    });
    colorRow->addWidget(palettes);
    auto* colorTargets = new TargetPicker(store, colorTarget, true, false, this);
    colorTargets->setFixedWidth(260);
    colorTargets->chosen = [this](const BuskTarget& t) { colorTarget = t; };
    colorRow->addWidget(colorTargets);
    colorRow->addStretch(1);
    body()->addLayout(colorRow);
    swatches = new QHBoxLayout;
    swatches->setSpacing(2);
    body()->addLayout(swatches);
    refreshSwatches();
    rows[int(QuickSection::colors)].layout = new QHBoxLayout;
    body()->addLayout(rows[int(QuickSection::colors)].layout);
    body()->addWidget(quickDivider(this));

    // Red, green and blue.
    body()->addWidget(quickTitle(QStringLiteral("Map red, green and blue"), this));
    auto* rgbRow = new QHBoxLayout;
    rgbRow->setSpacing(10);
    spreads = new QComboBox(this);
    spreads->setAccessibleName(QStringLiteral("Spread"));
    spreads->setFixedWidth(180);
    for (BuskSpread s : kBuskSpreads) spreads->addItem(buskview::spreadText(s), int(s));
    // The choice is read from the item's data, where the enum value was put as an int, so the
    // order of the entries does not matter.
    connect(spreads, &QComboBox::activated, this, [this] {
        rgbSpread = BuskSpread(spreads->currentData().toInt());
        refreshPlan();
    });
    level = new QCheckBox(QStringLiteral("And the level"), this);
    // Set before the signal is connected, so that this first setting does not run the handler.
    level->setChecked(rgbLevel);
    level->setToolTip(QStringLiteral("The one after blue sets the level"));
    // The level changes the hint in the row as well as the typed plan, so both are refreshed.
    connect(level, &QCheckBox::toggled, this, [this](bool on) {
        rgbLevel = on;
        refreshRow(QuickSection::rgb);
        refreshPlan();
    });
    auto* rgbTargets = new TargetPicker(store, rgbTarget, true, false, this);
    rgbTargets->setFixedWidth(240);
    rgbTargets->chosen = [this](const BuskTarget& t) {
        rgbTarget = t;
        refreshPlan();
    };
    rgbRow->addWidget(spreads);
    rgbRow->addWidget(level);
    rgbRow->addWidget(rgbTargets);
    rgbRow->addStretch(1);
    body()->addLayout(rgbRow);
    rows[int(QuickSection::rgb)].layout = new QHBoxLayout;
    body()->addLayout(rows[int(QuickSection::rgb)].layout);
    body()->addWidget(quickDivider(this));

    // A wheel.
    body()->addWidget(quickTitle(QStringLiteral("Map keys to a wheel"), this));
    wheelSection = new QVBoxLayout;
    wheelSection->setSpacing(8);
    body()->addLayout(wheelSection);
    refreshWheel();

    // A change of the learning state can touch two rows, one that stops waiting and one that
    // starts, so the three are rebuilt. A change of the show refreshes the wheel row, whose Learn
    // button depends on the slots, and the typed plan, whose text is worked out from the show.
    connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::buskLearning) refreshRows();
        if (f == ShowStore::Field::show) {
            // The wheel section is built again only when wheels come or go; the pickers follow the show themselves.
            if (hadWheels != !this->store->wheelProfiles().empty()) refreshWheel();
            else if (slotLabel) slotLabel->setText(buskview::slotListText(buskview::chosenWheelSlots(*this->store, wheelProfile, wheelChannel)));
            refreshRow(QuickSection::wheel);
            refreshPlan();
        }
    });
    refreshRows();
}

void QuickMapCard::refreshSwatches() {
    buskview::clearLayout(swatches);
    for (const NamedColor& c : palette.colors) {
        auto* s = new QLabel(this);
        s->setFixedSize(26, 18);
        s->setToolTip(c.name);
        s->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;")
                             .arg(QColor::fromRgbF(float(c.rgb.r), float(c.rgb.g), float(c.rgb.b)).name()));
        swatches->addWidget(s);
    }
    swatches->addStretch(1);
}

// Builds the wheel section from nothing, for a rig with wheels or without. Its row layout sits
// inside the section and goes with it, so the pointers are cleared before anything can use them.
void QuickMapCard::refreshWheel() {
    buskview::clearLayout(wheelSection);
    wheel = nullptr;
    slotLabel = nullptr;
    noWheel = nullptr;
    // A null layout makes refreshRow() pass over this section, and it stays null when the rig has
    // no wheel.
    rows[int(QuickSection::wheel)].layout = nullptr;
    rows[int(QuickSection::wheel)].parts = {};
    hadWheels = !store->wheelProfiles().empty();
    if (!hadWheels) {
        noWheel = buskview::label(QStringLiteral("No fixture in the rig has a gobo or color wheel."), 13.75,
                                  Color::textSecondary(), this);
        wheelSection->addWidget(noWheel);
        return;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    wheel = new WheelPicker(store, wheelProfile, wheelChannel, this);
    // The picker may settle on another profile or channel than it was given, so its choice is read
    // back before the slot text and the row use it.
    wheelProfile = wheel->profileID();
    wheelChannel = wheel->channel();
    // slotLabel is made further down and is there by the time the user changes the wheel. The row
    // is rebuilt because its Learn button depends on the slots.
    wheel->changed = [this](const QString& profile, const QString& channel) {
        wheelProfile = profile;
        wheelChannel = channel;
        slotLabel->setText(buskview::slotListText(buskview::chosenWheelSlots(*store, wheelProfile, wheelChannel)));
        refreshRow(QuickSection::wheel);
    };
    auto* wheelTargets = new TargetPicker(store, wheelTarget, true, false, this);
    wheelTargets->setFixedWidth(220);
    wheelTargets->chosen = [this](const BuskTarget& t) { wheelTarget = t; };
    row->addWidget(wheel);
    row->addWidget(wheelTargets);
    row->addStretch(1);
    wheelSection->addLayout(row);
    slotLabel = buskview::label(buskview::slotListText(buskview::chosenWheelSlots(*store, wheelProfile, wheelChannel)), 12.5,
                            Color::textSecondary(), this, true);
    // Room for two lines of text: a line spacing of 16 gives 34 pixels. A longer list is cut off
    // there.
    slotLabel->setMaximumHeight(slotLabel->fontMetrics().lineSpacing() * 2 + 2);
    wheelSection->addWidget(slotLabel);
    rows[int(QuickSection::wheel)].layout = new QHBoxLayout;
    wheelSection->addLayout(rows[int(QuickSection::wheel)].layout);
    refreshRow(QuickSection::wheel);
}

// Called from the Learn click, so it packs the choices as they stand then.
BuskLearning QuickMapCard::learningOf(QuickSection section) const {
    switch (section) {
        case QuickSection::colors: return BuskLearning{BuskLearning::Colors{palette, colorTarget}};
        case QuickSection::rgb: return BuskLearning{BuskLearning::Rgb{rgbSpread, rgbLevel, rgbTarget}};
        case QuickSection::wheel: return BuskLearning{BuskLearning::Wheel{wheelProfile, wheelChannel, wheelTarget}};
    }
    return {};
}

void QuickMapCard::refreshRows() {
    for (QuickSection s : {QuickSection::colors, QuickSection::rgb, QuickSection::wheel}) refreshRow(s);
}

// Rebuilds a section's row in one of two forms: waiting, with a prompt and Cancel, or ready, with
// Learn, a hint and, for rgb, the typing button. parts is reset first, so a button the present
// form lacks reads as null, which openTyping() relies on.
void QuickMapCard::refreshRow(QuickSection section) {
    Row& row = rows[int(section)];
    if (!row.layout) return;
    buskview::clearLayout(row.layout);
    row.parts = {};
    row.layout->setSpacing(10);
    if (buskview::learningIs(store->buskLearning(), section)) {
        row.parts.text = buskview::label(buskview::quickWaitingText(section), 15, Color::accent(), this, false, QFont::DemiBold);
        row.parts.cancel = new QPushButton(QStringLiteral("Cancel"), this);
        connect(row.parts.cancel, &QPushButton::clicked, this, [this] {
            store->setBuskLearning(std::nullopt);
            store->announceMidiConfig();
        });
        row.layout->addWidget(row.parts.text);
        row.layout->addWidget(row.parts.cancel);
        row.layout->addStretch(1);
        return;
    }
    row.parts.learn = new QPushButton(QStringLiteral("Learn"), this);
    connect(row.parts.learn, &QPushButton::clicked, this, [this, section] { store->startBuskLearning(learningOf(section)); });
    row.layout->addWidget(row.parts.learn);
    if (section == QuickSection::rgb) {
        row.parts.type = new QPushButton(QStringLiteral("Type It In…"), this);
        connect(row.parts.type, &QPushButton::clicked, this, [this] { openTyping(); });
        row.layout->addWidget(row.parts.type);
    }
    row.parts.text = buskview::label(buskview::quickHint(section, rgbLevel), 12.5, Color::textSecondary(), this);
    // The hint's own width is ignored, so a long text does not force the card wider.
    row.parts.text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row.layout->addWidget(row.parts.text, 1);
    // Without slots there is nothing to map, so Learn and its hint are greyed out.
    if (section == QuickSection::wheel && buskview::chosenWheelSlots(*store, wheelProfile, wheelChannel).empty()) {
        row.parts.learn->setEnabled(false);
        row.parts.text->setEnabled(false);
    }
}

// Gives nothing when rgbMix() finds no plan for the typed message, which refreshPlan() shows as
// the no-room text in the warning colour.
std::optional<std::vector<BuskMapping>> QuickMapCard::typedPlan() const {
    return busk::rgbMix(typedRGB.kind, typedRGB.channel, typedRGB.number, rgbSpread, rgbLevel, rgbTarget);
}

// Called from the section's controls whether or not the popover is open, hence the return when
// there is no label.
void QuickMapCard::refreshPlan() {
    if (!plan) return;
    const std::optional<QString> text = buskview::planText(*store, typedPlan());
    plan->setText(text.value_or(buskview::noRoomText()));
    buskview::setTextColor(plan, text ? Color::textSecondary() : Color::warning());
}

QPushButton* QuickMapCard::addButton() const { return editor ? editor->button() : nullptr; }

void QuickMapCard::openTyping() {
    // The typing button exists while the rgb row is ready, so a null one means the row is waiting.
    // Learn is made in the same pass, so it is there to place the popover under.
    const QPushButton* anchor = rows[int(QuickSection::rgb)].parts.type;
    if (!anchor) return;
    popover = new BuskPopover(this);
    // The editor takes a single action to judge the kind by, and this red mix is used for that;
    // the mappings stored come from typedPlan().
    editor = new MessageEditor(store, typedRGB, BuskAction{BuskAction::Color{{1, 0, 0}, QStringLiteral("Red"), BuskValue::mix}},
                               std::nullopt, QStringLiteral("Add"), popover);
    editor->messageChanged = [this](const MidiMessage& m) {
        typedRGB = m;
        refreshPlan();
    };
    editor->set = [this] {
        // Without a plan Add does nothing and the popover stays open.
        if (const auto planned = typedPlan()) {
            store->storeLearned(*planned, std::nullopt);
            if (popover) popover->close();
        }
    };
    plan = buskview::label(QString(), 12.5, Color::textSecondary(), popover);
    popover->body()->addWidget(editor);
    popover->body()->addWidget(plan);
    // Fills in the preview before the popover shows, as the label starts empty.
    refreshPlan();
    popover->showBelow(rows[int(QuickSection::rgb)].parts.learn);
}

}  // namespace lumora
