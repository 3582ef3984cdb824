/*
 * Shows and edits the show's haze: a top bar button opens a popover panel with presets, modes,
 * burst timing, an auto-off time and a card for each hazer. The settings live in the store;
 * controls write to it, and the refresh methods read them back with the boxes' and sliders'
 * signals blocked, so showing a value never writes it again. Store changes refresh the panel and
 * its cards, while one-second timers keep the panel's status and the button's face current. The
 * button hides itself when the store has no hazers.
 */
#include "ui/paste/HazePanel.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/paste/PasteTexts.h"
#include "ui/paste/Popover.h"

namespace lumora {

namespace {

// Sliders count in whole steps while levels run from 0 to 1, so step 400 is level 0.4 and the
// finest change is 0.001.
constexpr int kHazeSteps = 1000;
constexpr double kDefaultOutput = 0.4;
constexpr double kDefaultFan = 0.5;

// A hazer with no stored level reads as the defaults, and nothing is added to the show by looking.
HazerLevel storedLevel(const ShowStore& store, const QUuid& id) {
    const auto& levels = store.show().atmosphere.hazers;
    const auto found = levels.find(id);
    return found == levels.end() ? HazerLevel{kDefaultOutput, kDefaultFan} : found->second;
}

QLabel* hazeDim(const QString& text, double size, QWidget* parent) {
    return Kit::text(text, Fonts::system(size), Color::textSecondary(), parent);
}

}  // namespace

QString BurstPeriodBox::textFromValue(int value) const { return HazeTexts::burstEveryText(value); }

AutoOffBox::AutoOffBox(QWidget* parent) : QDoubleSpinBox(parent) {
    setRange(0.5, 12);
    setSingleStep(0.5);
    setDecimals(1);
}

// The whole sentence is the box's text, with no separate prefix, so HazePanel::refresh can measure
// it in one go when it sets the width.
QString AutoOffBox::textFromValue(double value) const {
    return QStringLiteral("Turns itself off after ") + HazeTexts::autoOffHoursText(value);
}

HazerCard::HazerCard(ShowStore& s, const PatchedFixture& hazer, QWidget* parent) : QWidget(parent), store(s), id(hazer.id) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    title->addWidget(Kit::text(QString::number(hazer.number), Fonts::monospacedDigits(12.5, QFont::DemiBold),
                               Color::textSecondary(), this));
    title->addWidget(Kit::text(hazer.name, Fonts::system(15, QFont::DemiBold), Color::textPrimary(), this));
    if (hazer.isHeld()) {
        disabled_ = Kit::text(QStringLiteral("Disabled"), Fonts::system(12.5), Color::warning(), this);
        disabled_->setToolTip(QStringLiteral("No haze and no fan from this one until it's enabled again"));
        title->addWidget(Kit::symbol(QStringLiteral("lightbulb.slash"), Color::warning(), 12.5, this));
        title->addWidget(disabled_);
    }
    title->addStretch(1);
    // The profile can be null; the model label is then empty and the card gets no fan row.
    const FixtureProfile* profile = store.profile(hazer);
    title->addWidget(Kit::text(profile ? profile->model : QString(), Fonts::system(12.5), Color::textSecondary(), this));
    column->addLayout(title);

    // Builds one labelled slider row and stores its widgets in the members passed by reference, so
    // they are set before refresh uses them. The lambda runs only inside this constructor, which
    // is why it may capture locals by reference.
    const auto levelRow = [&](const QString& name, QSlider*& slider, QLabel*& text, bool fan) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        QLabel* l = hazeDim(name, 13.75, this);
        l->setFixedWidth(36);
        row->addWidget(l);
        slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(0, kHazeSteps);
        row->addWidget(slider, 1);
        text = Kit::text({}, Fonts::monospacedDigits(13.75), Color::textSecondary(), this);
        text->setFixedWidth(40);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(text);
        column->addLayout(row);
        // This handler outlives the constructor, so it captures the flag by value. It sends just
        // the level its slider stands for and passes the other as nullopt. The percentage beside
        // the slider is not written here but in refresh.
        connect(slider, &QSlider::valueChanged, this, [this, fan](int v) {
            const double level = v / double(kHazeSteps);
            if (fan)
                store.setHazerLevel(id, std::nullopt, level);
            else
                store.setHazerLevel(id, level, std::nullopt);
        });
    };
    levelRow(QStringLiteral("Haze"), haze_, hazeText_, false);
    // Without a fan channel in the hazer's mode there is no fan row, which is why refresh tests
    // fan_ before using it.
    if (profile && profile->functions(hazer.mode).contains(ChannelFunction::fan)) {
        levelRow(QStringLiteral("Fan"), fan_, fanText_, true);
        fan_->setToolTip(QStringLiteral("While haze is coming out the fan never drops below 10%, so the haze is carried into the room"));
    }
    refresh();
}

// Updates the sliders and percentages from the store, and leaves the title row as it was built.
void HazerCard::refresh() {
    const HazerLevel level = storedLevel(store, id);
    // Unblocked, setValue would send the rounded level back to the store: 0.4006 shows as step 401
    // and would be stored as 0.401.
    const QSignalBlocker quietHaze(haze_);
    // Rounded rather than cut off, so a product that lands just under a whole number doesn't lose
    // a step.
    haze_->setValue(int(std::lround(level.output * kHazeSteps)));
    hazeText_->setText(HouseTexts::percent(level.output));
    if (fan_) {
        const QSignalBlocker quietFan(fan_);
        fan_->setValue(int(std::lround(level.fan * kHazeSteps)));
        fanText_->setText(HouseTexts::percent(level.fan));
    }
}

void HazerCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Color::raised());
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

// Builds the widgets once; the values, the hazer cards and the enabled states all come from the
// refresh at the end, which has to run after every control exists.
HazePanel::HazePanel(ShowStore& s, QWidget* parent) : QWidget(parent), store(s), timer_(new QTimer(this)) {
    setFixedWidth(380);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Color::panel());
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->addWidget(Kit::symbol(QStringLiteral("cloud.fill"), Color::textPrimary(), 17.5, this));
    header->addWidget(Kit::text(QStringLiteral("Haze"), Fonts::system(17.5, QFont::DemiBold), Color::textPrimary(), this));
    header->addStretch(1);
    status_ = Kit::text({}, Fonts::system(14), Color::textSecondary(), this);
    header->addWidget(status_);
    column->addLayout(header);

    auto* presets = new QHBoxLayout;
    presets->setSpacing(6);
    // Off must stay first in this list: refresh keeps presets_.front() enabled while the panel is
    // locked and disables the others.
    for (HazePreset p : {HazePreset::off, HazePreset::light, HazePreset::medium, HazePreset::heavy}) {
        auto* b = new QPushButton(HazeTexts::presetLabel(p), this);
        b->setToolTip(HazeTexts::presetHelp(p));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (p == HazePreset::off) Kit::setTint(b, Color::alert(), Qt::white);
        // A preset may change several settings at once, so the whole panel is read again, not just
        // the status.
        connect(b, &QPushButton::clicked, this, [this, p] {
            store.applyHazePreset(p);
            refresh();
        });
        presets->addWidget(b);
        presets_.push_back(b);
    }
    column->addLayout(presets);

    controls_ = new QWidget(this);
    auto* inner = new QVBoxLayout(controls_);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(14);
    auto* modes = new QHBoxLayout;
    modes->setSpacing(0);
    modes_ = new QButtonGroup(this);
    modes_->setExclusive(true);
    for (HazeMode m : {HazeMode::off, HazeMode::continuous, HazeMode::interval}) {
        auto* b = new QPushButton(HazeTexts::modeLabel(m), controls_);
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The button's id is the mode's number. The click handler casts it back, and modeButton
        // and refreshStatus find the button by the same cast.
        modes_->addButton(b, int(m));
        modes->addWidget(b);
    }
    // idClicked comes from clicks and not from setChecked, so refreshStatus can check the current
    // mode's button without setting the mode again.
    connect(modes_, &QButtonGroup::idClicked, this, [this](int m) {
        store.setHazeMode(HazeMode(m));
        refreshStatus();
    });
    inner->addLayout(modes);

    auto* interval = new QVBoxLayout;
    interval->setSpacing(4);
    auto* timing = new QHBoxLayout;
    timing->setSpacing(8);
    timing->addWidget(hazeDim(QStringLiteral("Bursts of"), 13.75, controls_));
    run_ = new QSpinBox(controls_);
    run_->setRange(5, 600);
    run_->setSingleStep(5);
    run_->setSuffix(QStringLiteral(" s"));
    run_->setFont(Fonts::monospacedDigits(13.75));
    timing->addWidget(run_);
    timing->addWidget(hazeDim(QStringLiteral("every"), 13.75, controls_));
    every_ = new BurstPeriodBox(controls_);
    every_->setRange(30, 3600);
    every_->setSingleStep(30);
    every_->setFont(Fonts::monospacedDigits(13.75));
    timing->addWidget(every_);
    timing->addStretch(1);
    interval->addLayout(timing);
    QLabel* used = hazeDim(QStringLiteral("Used when Interval is picked: the haze runs for the first part, then rests."), 12.5, controls_);
    used->setWordWrap(true);
    interval->addWidget(used);
    inner->addLayout(interval);
    // Only the changed half of the timing is sent. The refresh then shows what the store holds for
    // both boxes, should it have kept something other than what was entered.
    connect(run_, &QSpinBox::valueChanged, this, [this](int v) {
        store.setHazeTiming(double(v), std::nullopt);
        refresh();
    });
    connect(every_, &QSpinBox::valueChanged, this, [this](int v) {
        store.setHazeTiming(std::nullopt, double(v));
        refresh();
    });

    // Starts with an empty layout; refresh adds the cards and replaces them when the hazers
    // change.
    cardsBox_ = new QWidget(controls_);
    auto* cards = new QVBoxLayout(cardsBox_);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(8);
    inner->addWidget(cardsBox_);

    auto* off = new QHBoxLayout;
    off->setSpacing(8);
    off->addWidget(Kit::symbol(QStringLiteral("timer"), Color::textSecondary(), 13.75, controls_));
    autoOff_ = new AutoOffBox(controls_);
    autoOff_->setFont(Fonts::system(13.75));
    off->addWidget(autoOff_);
    off->addStretch(1);
    countdown_ = Kit::text({}, Fonts::monospacedDigits(13.75), Color::accent(), controls_);
    off->addWidget(countdown_);
    auto* offRow = new QWidget(controls_);
    offRow->setLayout(off);
    offRow->setToolTip(QStringLiteral("Counts from when the haze was turned on. Nobody has to remember it at the end of the night."));
    inner->addWidget(offRow);
    connect(autoOff_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        // The same limits as the box's own range, so the show is never given a time outside half
        // an hour to 12 hours from here.
        const double hours = std::clamp(v, 0.5, 12.0);
        // An equal value ends here, so the show isn't changed and the hazers aren't pushed for
        // nothing.
        if (store.show().atmosphere.autoOffHours == hours) return;
        store.changeShow([&](ShowFile& show) { show.atmosphere.autoOffHours = hours; });
        // Pushed after the change, so that the new time is already in the show when the push reads
        // it.
        store.pushHazers();
        refreshStatus();
    });
    column->addWidget(controls_);

    note_ = hazeDim({}, 12.5, this);
    note_->setWordWrap(true);
    column->addWidget(note_);

    // Both fields matter: the values and hazers are read from the show, and the lock decides which
    // controls are enabled.
    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::show || f == ShowStore::Field::locked) refresh();
    });
    timer_->setInterval(1000);
    // The tick calls refreshStatus and not refresh, so it doesn't reset the boxes and sliders
    // every second while somebody is using them.
    connect(timer_, &QTimer::timeout, this, &HazePanel::refreshStatus);
    timer_->start();
    refresh();
}

// Null when the group has no button for the mode.
QPushButton* HazePanel::modeButton(HazeMode mode) const { return qobject_cast<QPushButton*>(modes_->button(int(mode))); }

// Brings every control in line with the store: the lock first, then the boxes, the cards, the note
// and the status. Safe to repeat, since the values it sets are not written back.
void HazePanel::refresh() {
    const bool locked = store.locked();
    for (QPushButton* b : presets_) b->setEnabled(!locked || b == presets_.front());
    controls_->setEnabled(!locked);
    const AtmosphereSettings& a = store.show().atmosphere;
    {
        // The blockers last to the end of this inner block. Whole-second boxes drop a fraction, so
        // 7.5 shows as 7, and with the signals blocked the stored 7.5 is left alone.
        const QSignalBlocker q1(run_), q2(every_), q3(autoOff_);
        run_->setValue(int(a.runSeconds));
        every_->setValue(int(a.everySeconds));
        autoOff_->setValue(a.autoOffHours);
    }
    // As wide as its text, so the countdown keeps its place beside it.
    autoOff_->setFixedWidth(QFontMetrics(autoOff_->font()).horizontalAdvance(autoOff_->textFromValue(autoOff_->value())) + 34);
    std::vector<QUuid> ids;
    const std::vector<PatchedFixture> hazers = store.hazers();
    for (const PatchedFixture& h : hazers) ids.push_back(h.id);
    // Cards are rebuilt only when the hazers' ids or their order change. Otherwise they are
    // updated in place, so a slider being dragged isn't destroyed by the store change it causes.
    if (ids != cardIDs_) {
        // Deleted later rather than at once, because a refresh can be running inside a signal from
        // one of these cards' own sliders.
        for (HazerCard* c : cards_) c->deleteLater();
        cards_.clear();
        for (const PatchedFixture& h : hazers) {
            auto* card = new HazerCard(store, h, cardsBox_);
            cardsBox_->layout()->addWidget(card);
            cards_.push_back(card);
        }
        cardIDs_ = ids;
    } else {
        for (HazerCard* c : cards_) c->refresh();
    }
    note_->setText(locked ? QStringLiteral("Locked: only Off works here. Scenes and MIDI still change the haze.")
                          : QStringLiteral("Haze always starts off when Lumora opens. Scenes leave it alone unless one says "
                                           "otherwise (a scene's Edit…)."));
    refreshStatus();
}

void HazePanel::refreshStatus() {
    const AtmosphereStatus status = store.atmosphereStatus();
    status_->setText(HazeTexts::hazeStatusText(status));
    // The null test covers a mode without a button. Checking one button unchecks the others, as
    // the group is exclusive.
    if (QAbstractButton* b = modes_->button(int(status.mode)); b && !b->isChecked()) b->setChecked(true);
    // The picked segment in the accent colour, as the console marks what is on.
    for (QAbstractButton* b : modes_->buttons())
        Kit::setTint(static_cast<QPushButton*>(b), b->isChecked() ? std::optional(Color::accent()) : std::nullopt,
                     b->isChecked() ? Color::appBackground() : QColor());
    // Empty while no auto-off is counting, which clears the last countdown.
    countdown_->setText(status.autoOffIn ? HazeTexts::hazeClock(*status.autoOffIn) + QStringLiteral(" left") : QString());
}

// The store's changes and the timer both lead to refresh, which returns early when nothing shown
// has changed. The timer runs on while the button is hidden.
HazeButton::HazeButton(ShowStore& s, QWidget* parent) : QPushButton(parent), store(s), timer_(new QTimer(this)) {
    setToolTip(QStringLiteral("Haze: how much, nonstop or in bursts, and when it turns itself off"));
    connect(this, &QPushButton::clicked, this, [this] { openPanel(); });
    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::show) refresh();
    });
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &HazeButton::refresh);
    timer_->start();
    // As wide off as hazing: the top bar does not move when the haze starts or stops.
    std::vector<std::function<void()>> looks;
    for (const auto& [text, running] : HazeTexts::widestButtonTexts())
        looks.push_back([this, text = text, running = running] { showFace(text, running); });
    // These looks call showFace directly and leave face_ alone, so the refresh below still sees a
    // difference and puts the real face on. It has to come after them.
    Kit::holdWidestLook(this, looks);
    refresh();
}

// Sets text, weight, colour and symbol together, so the button can't show a running colour with an
// idle symbol. It doesn't record the face; refresh does that.
void HazeButton::showFace(const QString& text, bool running) {
    setText(text);
    setFont(Fonts::system(15, running ? QFont::DemiBold : QFont::Normal));
    const QColor ink = running ? Color::accent() : Color::textPrimary();
    Kit::setTextColor(this, ink);
    Kit::setButtonSymbol(this, running ? QStringLiteral("cloud.fill") : QStringLiteral("cloud"), ink);
}

void HazeButton::refresh() {
    const bool any = !store.hazers().empty();
    // Records that the hiding comes from the button itself, and is set before the visibility
    // changes so that code reacting to the change reads the current value.
    setProperty("hiddenByItself", !any);
    setVisible(any);
    if (!any) return;
    const AtmosphereStatus status = store.atmosphereStatus();
    running_ = status.mode != HazeMode::off;
    const QString text = HazeTexts::buttonText(store, status);
    // The countdown ticks each second; most seconds nothing shown changes, and a fresh font, palette
    // and icon would lay out and repaint the top bar for nothing.
    const QString face = text + (running_ ? QStringLiteral("\n1") : QStringLiteral("\n0"));
    if (face_ == face) return;
    face_ = face;
    showFace(text, running_);
}

// Opens one panel at a time: while it is open, another call returns the same panel and makes
// nothing new.
HazePanel* HazeButton::openPanel() {
    if (panel_) return panel_;
    panel_ = new HazePanel(store);
    auto* pop = new Popover(panel_, this);
    // Clearing panel_ lets the next click build a fresh panel. The popover is the sender of this
    // signal, so it is deleted later and not inside its own signal.
    connect(pop, &Popover::closed, this, [this, pop] {
        panel_ = nullptr;
        pop->deleteLater();
    });
    pop->showUnderAnchor();
    return panel_;
}

}  // namespace lumora
