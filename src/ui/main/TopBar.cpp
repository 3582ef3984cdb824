/*
 * Lays out the top bar's items in one row and ties them to the show store. Each item is a widget
 * in the items map; refreshLayout sets their order and refresh decides which are visible and what
 * they show. Controls write to the store, whose fieldChanged signal leads back to refresh, so the
 * bar redraws from stored values and not from the click. The updating flag breaks the loop that
 * the sliders would otherwise form. Views supplied from outside take over empty slots through
 * setHostedView.
 */
#include "ui/main/TopBar.h"

#include <cmath>
#include <mutex>

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include "engine/LightingEngine.h"
#include "keys/KeyShortcutStore.h"
#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/main/OutputPill.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

using Item = TopBarTexts::Item;

namespace {

// The same id as the Blackout item in the main window's menu, so the tooltip names the key that
// item answers to. The lock's key is set on the lock button itself.
const QString kBlackoutAction = QStringLiteral("vazari.blackout");
const QString kLockAction = QStringLiteral("window.lock");

// Returns the first match, or null. The pointer leads into the show's own list, so it is good only
// until that list changes; keep the trigger's id for later use.
const MidiTrigger* blackoutTrigger(const ShowStore& store) {
    for (const MidiTrigger& t : store.show().midiTriggers)
        if (std::holds_alternative<MidiTrigger::Action::Blackout>(t.action.value)) return &t;
    return nullptr;
}

// A row of widgets that the bar shows or leaves out as one item.
QWidget* rowOf(QWidget* parent, int spacing, std::initializer_list<QWidget*> widgets) {
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : widgets) {
        w->setParent(box);
        layout->addWidget(w, 0, Qt::AlignVCenter);
    }
    return box;
}

// Positions are whole steps from 0 to kSliderSteps, which the handlers divide into a fraction from
// 0 to 1. Without focus, arrow keys meant for something else do not move a live level.
QSlider* levelSlider(QWidget* parent) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(0, TopBar::kSliderSteps);
    s->setMinimumWidth(40);
    s->setMaximumWidth(80);
    s->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    s->setFocusPolicy(Qt::NoFocus);
    return s;
}

// The live change time's row answers right-clicks with the preset times.
class LiveFadeRow : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void(double)> choose;

protected:
    void contextMenuEvent(QContextMenuEvent* e) override {
        // exec returns only after the menu has closed, so a menu on the stack lives long enough.
        // Each action keeps its own copy of n.
        QMenu menu(this);
        for (int n : LiveFade::presets())
            menu.addAction(LiveFade::presetTitle(n), this, [this, n] {
                if (choose) choose(n);
            });
        menu.exec(e->globalPos());
    }
};

// Every item in its place, the lock notice after the title.
std::vector<Item> allItems() {
    // The unlocked list lacks the lock notice, so it goes in at index 1, directly behind the first
    // item. Layout and shownItems both use this full list, which keeps positions the same in
    // either lock state.
    std::vector<Item> all = TopBarTexts::items(false);
    all.insert(all.begin() + 1, Item::lockedNotice);
    return all;
}

}  // namespace

BlackoutButton::BlackoutButton(QWidget* parent) : QAbstractButton(parent) {
    setText(QStringLiteral("Blackout"));
    setFocusPolicy(Qt::NoFocus);  // the platform's focus effect is off
    setFont(Fonts::system(15, QFont::Bold));
    // Turns a right-click into a signal, which the bar answers with blackoutMenu.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void BlackoutButton::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    update();
}

QSize BlackoutButton::sizeHint() const {
    const QFontMetrics fm(font());
    // Leaves 10 on each side of the text and 5 above and below: a text of 70 by 18 gives a button
    // of 90 by 28.
    return {fm.horizontalAdvance(text()) + 20, fm.height() + 10};
}

void BlackoutButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Disabled wins over pressed: 0.5 if disabled, else 0.75 while held down, else full.
    p.setOpacity(!isEnabled() ? 0.5 : isDown() ? 0.75 : 1.0);
    p.setPen(Qt::NoPen);
    p.setBrush(on_ ? Color::live() : Color::raised());
    p.drawRoundedRect(QRectF(rect()), 7, 7);
    p.setPen(on_ ? QColor(Qt::white) : Color::textPrimary());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

// Creates every item first, then connects the store, measures the widths and lays out the row.
// refreshLayout and refresh need the whole items map filled.
TopBar::TopBar(const WindowEnvironment& environment, QWidget* parent) : QWidget(parent), env(environment) {
    ShowStore* store = env.store;
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Color::panel());
    setPalette(pal);

    row = new QHBoxLayout(this);
    row->setContentsMargins(14, 9, 14, 9);
    row->setSpacing(10);

    // 1, 2: the name and the lock notice.
    auto* name = Kit::text(QStringLiteral("Lumora"), Fonts::system(18.75, QFont::DemiBold), Color::textPrimary(), this);
    items[Item::title] = rowOf(this, 8, {Kit::symbol("light.overhead.right.fill", Color::accent(), 18, this), name});
    items[Item::title]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* lockedText = Kit::text(QStringLiteral("Locked"), Fonts::system(13.75, QFont::DemiBold), Color::textSecondary(), this);
    items[Item::lockedNotice] = rowOf(this, 4, {Kit::symbol("lock.fill", Color::textSecondary(), 14, this), lockedText});
    items[Item::lockedNotice]->setToolTip(plainToolTip(TopBarTexts::lockedNoticeHelp()));

    // 4, 5, 6, 10: hosted views; empty slots until their parts are given.
    for (Item hosted : {Item::screens, Item::house, Item::haze}) {
        items[hosted] = new QWidget(this);
        items[hosted]->setFixedSize(0, 0);
        items[hosted]->setProperty("emptySlot", true);
    }
    output_ = new OutputPill(this);
    items[Item::output] = output_;
    if (store) {
        // Setting the source reads it at once; after that the pill polls it while visible.
        output_->setSource([store] {
            OutputPill::State s;
            s.output = store->show().output;
            s.locked = store->locked();
            LightingEngine& engine = store->engine();
            // Copy the last frame's status and let go at once: the frame waits on this lock.
            std::lock_guard hold(engine.lock);
            s.status = engine.latest().output;
            return s;
        });
        output_->setOutputSettings = [store](const OutputSettings& o) { store->setOutputSettings(o); };
    }

    // 7: the live change time.
    auto* fadeRow = new LiveFadeRow(this);
    fadeSymbol_ = Kit::symbol("timer", Color::textSecondary(), 15, this);
    fadeSlider_ = levelSlider(this);
    fadeText_ = Kit::text({}, Fonts::monospacedDigits(13.75), Color::textSecondary(), this);
    // A fixed width and digits of equal width keep the neighbours still while the time changes.
    fadeText_->setFixedWidth(44);
    fadeText_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    auto* fadeLayout = new QHBoxLayout(fadeRow);
    fadeLayout->setContentsMargins(0, 0, 0, 0);
    fadeLayout->setSpacing(6);
    // The casts give the braced list a single element type, as the loop needs.
    for (QWidget* w : {static_cast<QWidget*>(fadeSymbol_), static_cast<QWidget*>(fadeSlider_), static_cast<QWidget*>(fadeText_)}) {
        w->setParent(fadeRow);
        fadeLayout->addWidget(w, 0, Qt::AlignVCenter);
    }
    fadeRow->setToolTip(plainToolTip(LiveFade::helpText()));
    // A preset goes to the store in seconds, past the slider's scale; the slider follows when the
    // store reports the change.
    fadeRow->choose = [store](double n) {
        if (store) store->setLiveFadeSeconds(n);
    };
    items[Item::liveFade] = fadeRow;
    connect(fadeSlider_, &QSlider::valueChanged, this, [this, store](int v) {
        // refresh moves the slider too, and that emits this signal. Without the test a stored time
        // lying between two steps would be overwritten with the nearest step.
        if (updating || !store) return;
        store->setLiveFadeSeconds(LiveFade::seconds(double(v) / kSliderSteps));
    });

    // 8: the grand master.
    gmSlider_ = levelSlider(this);
    gmSlider_->setToolTip(plainToolTip(TopBarTexts::grandMasterHelp()));
    gmText_ = Kit::text({}, Fonts::monospacedDigits(13.75), Color::textSecondary(), this);
    gmText_->setFixedWidth(44);
    gmText_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    items[Item::grandMaster] = rowOf(this, 6, {Kit::symbol("sun.max", Color::textSecondary(), 15, this), gmSlider_, gmText_});
    connect(gmSlider_, &QSlider::valueChanged, this, [this, store](int v) {
        if (updating || !store) return;
        // A slider half way along gives 0.5. The updating test above protects the stored level as
        // it does for the fade.
        store->setGrandMaster(double(v) / kSliderSteps);
    });

    // 9: Blind.
    blind_ = Kit::button(QStringLiteral("Blind"), "eye.slash", this);
    blind_->setFocusPolicy(Qt::NoFocus);  // Space or Return never throws Blind away by accident
    items[Item::blind] = blind_;
    // blind() holds a value while Blind is on. Leaving it this way discards what was prepared
    // there.
    connect(blind_, &QPushButton::clicked, this, [store] {
        if (!store) return;
        if (store->blind())
            store->discardBlind();
        else
            store->enterBlind();
    });

    // 11: Blackout, in both lock states.
    blackout_ = new BlackoutButton(this);
    items[Item::blackout] = blackout_;
    connect(blackout_, &QAbstractButton::clicked, this, [store] {
        if (store) store->setBlackout(!store->blackout());
    });
    connect(blackout_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The pointer keeps the menu alive until exec returns. The position comes in the button's
        // coordinates and the menu wants global ones.
        std::unique_ptr<QMenu> menu = blackoutMenu();
        if (!menu->isEmpty()) menu->exec(blackout_->mapToGlobal(at));
    });

    // 12 to 15.
    monitor_ = Kit::button({}, "tablecells", this);
    monitor_->setToolTip(plainToolTip(TopBarTexts::monitorHelp()));
    items[Item::monitor] = monitor_;
    // The signal is sent here and not in setShowMonitor, so an owner can set the button's state
    // from code without getting the signal back.
    connect(monitor_, &QPushButton::clicked, this, [this] {
        setShowMonitor(!showMonitor_);
        emit monitorToggled(showMonitor_);
    });
    fixtures_ = Kit::button(QStringLiteral("Fixtures"), "light.recessed.3", this);
    items[Item::fixtures] = fixtures_;
    connect(fixtures_, &QPushButton::clicked, this, &TopBar::patchRequested);
    lock_ = Kit::button({}, "lock", this);
    lock_->setFocusPolicy(Qt::NoFocus);  // its own shortcut is the keyboard's way
    items[Item::lock] = lock_;
    connect(lock_, &QPushButton::clicked, this, &TopBar::toggleLock);
    settings_ = Kit::button({}, "gearshape", this);
    settings_->setToolTip(plainToolTip(TopBarTexts::settingsHelp()));
    items[Item::settings] = settings_;
    connect(settings_, &QPushButton::clicked, this, [this] {
        if (env.openSettings) env.openSettings();
    });

    // These are the fields refresh draws from. With show among them, a change of the show reaches
    // the output pill without waiting for its timer.
    if (store)
        connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
            using F = ShowStore::Field;
            if (f == F::locked || f == F::blind || f == F::blackout || f == F::grandMaster || f == F::liveFadeSeconds ||
                f == F::keys || f == F::show)
                refresh();
        });
    if (env.keys) connect(env.keys, &KeyShortcutStore::effectiveChanged, this, &TopBar::refresh);
    // Bold and tinted, Blind and the monitor button are wider; they keep that width either way, so
    // the items before them stay put.
    Kit::holdWidestLook(blind_, {[this] { showBlindLook(false); }, [this] { showBlindLook(true); }});
    // The refresh below puts Blind's real look back after measuring but does not touch the monitor
    // button, so its list ends with the look for off.
    Kit::holdWidestLook(monitor_, {[this] { showMonitorLook(true); }, [this] { showMonitorLook(false); }});
    refreshLayout();
    refresh();
}

void TopBar::setShowMonitor(bool shown) {
    showMonitor_ = shown;
    showMonitorLook(shown);
}

void TopBar::showMonitorLook(bool shown) {
    Kit::setButtonSymbol(monitor_, "tablecells", shown ? Color::accent() : Color::textPrimary());
    Kit::setTint(monitor_, shown ? std::optional<QColor>(Color::withOpacity(Color::accent(), 0.25)) : std::nullopt,
                 Color::accent());
}

// Takes the look as a parameter and does not ask the store, because the width measuring needs both
// looks whatever the real state is.
void TopBar::showBlindLook(bool on) {
    const TopBarTexts::BlindLook blind = TopBarTexts::blindLook(on);
    Kit::setButtonSymbol(blind_, blind.symbol, blind.tinted ? Color::appBackground() : Color::textPrimary());
    blind_->setFont(Fonts::system(15, blind.bold ? QFont::Bold : QFont::Normal));
    Kit::setTint(blind_, blind.tinted ? std::optional<QColor>(Color::warning()) : std::nullopt);
    blind_->setToolTip(plainToolTip(blind.help));
}

// Takes ownership of the view and deletes what was in the slot, an earlier view included. The view
// must not be null. Use it for the hosted slots only: items such as the output pill are also held
// in members, which would be left pointing at a deleted widget.
void TopBar::setHostedView(Item which, QWidget* view) {
    QWidget* old = items[which];
    view->setParent(this);
    items[which] = view;
    delete old;  // its place in the row goes with it
    refreshLayout();
    refresh();
}

// Uses find because looking up a missing key with [] would add a null entry, and refresh calls
// through every entry.
QWidget* TopBar::item(Item which) const {
    const auto it = items.find(which);
    return it == items.end() ? nullptr : it->second;
}

std::vector<Item> TopBar::shownItems() const {
    std::vector<Item> shown;
    for (Item i : allItems())
        if (const QWidget* w = item(i); w && !w->isHidden()) shown.push_back(i);
    return shown;
}

void TopBar::refreshLayout() {
    while (row->count() > 0) delete row->takeAt(0);  // the widgets stay; only their places are rebuilt
    for (Item i : allItems()) {
        if (i == Item::screens) row->addStretch(1);  // pushes everything after it to the right end
        row->addWidget(items[i], 0, Qt::AlignVCenter);
    }
}

// Sets visibility first, which works without a store; the rest needs one. A widget shows only if
// it is no empty slot, does not hide itself and is in the list for the current lock state.
void TopBar::refresh() {
    const ShowStore* store = env.store;
    const bool locked = store && store->locked();
    const std::vector<Item> visible = TopBarTexts::items(locked);
    // An empty slot takes no room (and no spacing) until its view is given; a hosted view with nothing
    // to show (no hazer in the rig) says so itself.
    for (auto& [i, w] : items)
        w->setVisible(!w->property("emptySlot").toBool() && !w->property("hiddenByItself").toBool() &&
                      std::find(visible.begin(), visible.end(), i) != visible.end());
    if (!store) return;

    // Stays set until both sliders have their values, since setValue calls their handlers before
    // it returns.
    updating = true;
    const double fade = store->liveFadeSeconds();
    Kit::setSymbol(fadeSymbol_, "timer", LiveFade::symbolColor(fade), 15);
    // While dragged, the slider stays where the hand put it: the stored time is rounded to tenths.
    if (!fadeSlider_->isSliderDown())
        fadeSlider_->setValue(int(std::lround(LiveFade::sliderPosition(fade) * kSliderSteps)));
    fadeText_->setText(LiveFade::timeText(fade));
    // The clamp keeps the position on the scale: a stored 1.2 counts as 1.0 and puts the slider at
    // kSliderSteps, while the text below gets the value as stored.
    if (!gmSlider_->isSliderDown())
        gmSlider_->setValue(int(std::lround(std::clamp(store->grandMaster(), 0.0, 1.0) * kSliderSteps)));
    gmText_->setText(TopBarTexts::grandMasterText(store->grandMaster()));
    updating = false;

    showBlindLook(store->blind().has_value());

    blackout_->setOn(store->blackout());
    blackout_->setToolTip(plainToolTip(TopBarTexts::blackoutHelp(Kit::keyLabel(env.keys, kBlackoutAction))));

    lock_->setText(locked ? QStringLiteral("Unlock") : QString());
    Kit::setButtonSymbol(lock_, locked ? "lock.open" : "lock", Color::textPrimary());
    // Must come after setText, because a button that gets a new text drops its shortcut for the
    // one the text defines, here none.
    lock_->setShortcut(Kit::menuShortcut(env.keys, kLockAction));
    lock_->setToolTip(plainToolTip(Kit::titleWithKeys(env.keys, TopBarTexts::lockTitle(locked), kLockAction)));
    output_->refresh();
}

// Builds the menu for the current lock state and trigger, so it is made anew for each right-click.
// It may come back empty, without a store or when there are no titles, and the caller then shows
// nothing.
std::unique_ptr<QMenu> TopBar::blackoutMenu() {
    auto menu = std::make_unique<QMenu>(this);
    ShowStore* store = env.store;
    if (!store) return menu;
    const MidiTrigger* trigger = blackoutTrigger(*store);
    const QStringList titles = TopBarTexts::blackoutMenu(
        store->locked(), trigger ? std::optional<QString>(trigger->message.label()) : std::nullopt);
    if (titles.isEmpty()) return menu;
    menu->addAction(titles[0], this, &TopBar::learnBlackoutTrigger);
    // The second title removes the trigger. Both tests are needed, as the action reads the
    // trigger's id.
    if (titles.size() > 1 && trigger) {
        // The id is copied because the action runs later, when the pointer into the show's list
        // may no longer be good. If the trigger has gone by then, nothing is erased.
        const QUuid id = trigger->id;
        menu->addAction(titles[1], this, [store, id] {
            store->changeShow([&](ShowFile& show) {
                std::erase_if(show.midiTriggers, [&](const MidiTrigger& t) { return t.id == id; });
            });
            store->announceMidiConfig();
            store->scheduleSave();
        });
    }
    return menu;
}

// Hands the store the Blackout action as the one to learn, then announces the MIDI setup, as the
// removal above does.
void TopBar::learnBlackoutTrigger() {
    ShowStore* store = env.store;
    if (!store) return;
    store->setLearning(MidiTrigger::Action{MidiTrigger::Action::Blackout{}});
    store->announceMidiConfig();
}

// Changes only the store; the button's text and the visible items follow when the locked field's
// signal reaches refresh.
void TopBar::toggleLock() {
    // The store writes the user setting "locked" with the flag, so the lock survives a restart.
    if (env.store) env.store->setLocked(!env.store->locked());
}

}  // namespace lumora
