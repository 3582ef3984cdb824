/*
 * Builds the inspector's controls for a backdrop: following the lights, effects, gradient stops,
 * media, camera input and the media search popover. Each builder draws from the Backdrop it is
 * handed, but the handlers it connects change the backdrop the store holds when they run, found
 * again through a copied target. Menus, buttons and pickers go through a named gesture, while
 * sliders write to the store directly. The picked gradient stop and the open popover live in a
 * shared EditorState, so they outlast the widgets that show them. Handlers keep a plain pointer or
 * reference to the InspectorContext, which must therefore outlive the widgets.
 */
#include "ui/inspector/BackdropControls.h"

#include <algorithm>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/busking/BuskTexts.h"
#include "model/core/Numbers.h"
#include "model/show/ShowFile.h"
#include "media/search/LumoraMediaSearch.h"
#include "store/ShowStore.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/inspector/LevelSlider.h"
#include "ui/inspector/controls/ColorControls.h"
#include "ui/inspector/rules/FlowLayout.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"
#include "ui/kit/WidgetKit.h"
#include "ui/media/BackdropEdits.h"
#include "ui/media/BackdropSwatch.h"
#include "ui/media/ClipEditor.h"
#include "ui/media/MediaClipRow.h"
#include "ui/media/MediaClipSheet.h"
#include "ui/media/MediaSearchPanel.h"

namespace lumora::backdrops {

namespace {

QLabel* mutedLine(const QString& text, QWidget* parent) {
    auto* label = Kit::text(text, Fonts::system(12.5), Color::textSecondary(), parent);
    label->setWordWrap(true);
    return label;
}

// Components are clamped to 0 to 1 first, so a stored 1.2 is painted as 1.0.
QColor screenQColor(const ScreenColor& c) {
    return QColor::fromRgbF(float(num::clamp01(c.r)), float(num::clamp01(c.g)), float(num::clamp01(c.b)),
                            float(num::clamp01(c.a)));
}

// A borderless button that opens its menu when clicked.
QToolButton* menuButton(const QString& title, const QString& name, QWidget* parent) {
    // No menu is attached here: callers either hand the button to popUpOnClick or give it one with
    // setMenu and InstantPopup.
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(title);
    b->setAutoRaise(true);
    b->setFont(Fonts::system(12.5));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

QToolButton* symbolButton(const QString& symbol, const QColor& color, const QString& name, const QString& help,
                          QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIcon(QIcon(Icons::pixmap(symbol, color, 32)));
    b->setIconSize(QSize(14, 14));
    b->setToolTip(help);
    return b;
}

// A circle of a stop's colour, outlined in the accent while it is the picked one.
class StopDot : public QAbstractButton {
public:
    // The colour and the picked flag are fixed for the dot's life, so picking another stop takes a
    // redraw with new dots.
    StopDot(ScreenColor color, bool picked, QWidget* parent) : QAbstractButton(parent), color(color), picked(picked) {
        setFixedSize(20, 20);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The circle sits 2 px inside the 20 px widget to leave room for the outline. The 2.5 px
        // accent pen reaches 1.25 px outside the circle, which still ends 0.75 px short of the
        // edge.
        const QRectF circle(2, 2, 16, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(screenQColor(color));
        p.drawEllipse(circle);
        p.setBrush(Qt::NoBrush);
        p.setPen(picked ? QPen(Color::accent(), 2.5) : QPen(QColor(0, 0, 0, 153), 1));
        p.drawEllipse(circle);
    }

private:
    ScreenColor color;
    bool picked;
};

// A tint without a colour of its own is shown as a white dot.
QIcon tintIcon(const std::optional<ScreenColor>& color) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color ? screenQColor(*color) : QColor(Qt::white));
    p.drawEllipse(QRectF(2, 2, 20, 20));
    return QIcon(pm);
}

// The effect row at position i, taken when the row was drawn: a change lands only while the
// backdrop read now still has that many effects.
void editEffect(InspectorContext& context, const BackdropTarget& target, const QString& name, size_t i,
                const std::function<void(ScreenEffect&)>& change) {
    editBackdrop(context, target, name, [&](Backdrop& b) {
        // If a row was drawn for position 2 of three effects and one has since gone, 2 < 2 fails
        // and the change is dropped instead of reading past the end.
        if (i < b.effects.size()) change(b.effects[i]);
    });
}

}  // namespace

// A row of checkable buttons of which one at most is checked. Each button's id in the group is its
// index in labels, and that index is what choose receives, so a caller has to look it up in a list
// of the same order. A chosen value that matches no index, such as -1, leaves the row with nothing
// checked.
QWidget* choiceRow(const QString& name, const std::vector<QString>& labels, int chosen, std::function<void(int)> choose,
                   QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("choice:") + name);
    row->setAccessibleName(name);
    const QColor a = Color::accent();
    // The accent fills the checked button at alpha 70 of 255, about 27 percent, so the panel shows
    // through behind the label.
    row->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 6px; }"
                                      "QPushButton:checked { background: rgba(%1, %2, %3, 70); color: %4; }")
                           .arg(a.red()).arg(a.green()).arg(a.blue()).arg(Color::textPrimary().name()));
    auto* flow = new FlowLayout(4, row);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(row);
    for (size_t i = 0; i < labels.size(); ++i) {
        auto* b = new QPushButton(labels[i], row);
        b->setObjectName(QStringLiteral("choose:") + labels[i]);
        b->setCheckable(true);
        b->setChecked(int(i) == chosen);
        b->setFont(Fonts::system(12.5));
        group->addButton(b, int(i));
        flow->addWidget(b);
    }
    // idClicked comes from clicks and not from setChecked, so building the row never calls choose.
    // Clicking the button that is already checked does call it again with the same index.
    QObject::connect(group, &QButtonGroup::idClicked, row, std::move(choose));
    return row;
}

QWidget* colorPick(const RGB& color, std::function<void(const RGB&)> pick, QWidget* parent) {
    QWidget* pad = makeColorPad(color, std::move(pick), nullptr, parent);
    pad->setObjectName(QStringLiteral("colorPick"));
    return pad;
}

// Runs change on the target's backdrop in the store, inside a gesture with the given name. The
// change is handed on by reference, and many callers capture their own locals by reference too, so
// it has to run before this returns and must not be kept for later.
void editBackdrop(InspectorContext& context, const BackdropTarget& target, const QString& name,
                  const std::function<void(Backdrop&)>& change) {
    ShowStore& store = context.store;
    context.gesture(name, [&] { store.editBackdrop(target, change); });
}

// The checkbox shows whether the backdrop has a follow setting at all. The mode and group pickers
// are added only when it has one, and the tint slider only in tint mode, so these controls have to
// be built again after the setting or its mode changes.
QWidget* followControls(InspectorContext& context, const BackdropTarget& target, const Backdrop& backdrop,
                        QWidget* parent) {
    InspectorContext* ctx = &context;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("followControls"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* check = new QCheckBox(QStringLiteral("Follow the lights"), box);
    check->setObjectName(QStringLiteral("followLights"));
    check->setFont(Fonts::system(13.75));
    check->setToolTip(QStringLiteral(
        "Take the colour from the fixtures in the look, so the screens and the lights share a palette and fade together"));
    check->setChecked(backdrop.follow.has_value());
    QObject::connect(check, &QCheckBox::clicked, box, [ctx, target](bool on) {
        editBackdrop(*ctx, target, QStringLiteral("Follow the Lights"), [on](Backdrop& b) {
            // Turning it on starts from the defaults for the kind of media the backdrop has at
            // that moment. Turning it off drops the whole setting, so the mode, group and amount
            // chosen earlier do not return when it is turned on again.
            if (on) b.follow = followTurnedOn(b.media.kind);
            else b.follow.reset();
        });
    });
    column->addWidget(check);
    // Without a follow setting there is nothing for the pickers to show, and the lines below read
    // it without testing again.
    if (!backdrop.follow) return box;
    const BackdropFollow follow = *backdrop.follow;

    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(6);
    auto* mode = new QComboBox(box);
    mode->setObjectName(QStringLiteral("followMode"));
    mode->setFont(Fonts::system(12.5));
    // Both menus share the column's width instead of pushing it wider.
    mode->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    mode->setMinimumContentsLength(8);
    const std::vector<std::pair<BackdropFollow::Mode, QString>> modes{
        {BackdropFollow::Mode::color, QStringLiteral("Their colour")},
        {BackdropFollow::Mode::gradient, QStringLiteral("Gradient across them")},
        {BackdropFollow::Mode::tint, QStringLiteral("Tint toward them")},
    };
    for (const auto& [m, title] : modes) {
        // The mode travels as the item's data, so the handler does not depend on the order of the
        // entries.
        mode->addItem(title, int(m));
        if (m == follow.mode) mode->setCurrentIndex(mode->count() - 1);
    }
    // activated reports only a choice made by the user, so the setCurrentIndex calls during
    // building do not write to the store.
    QObject::connect(mode, &QComboBox::activated, box, [ctx, target, mode](int index) {
        const auto chosen = BackdropFollow::Mode(mode->itemData(index).toInt());
        editBackdrop(*ctx, target, QStringLiteral("Follow the Lights"), [chosen](Backdrop& b) {
            // Following may have been turned off since the picker was drawn. The choice is then
            // dropped, as assigning it must not bring the setting back.
            if (b.follow) b.follow->mode = chosen;
        });
    });
    pickers->addWidget(mode, 3);

    auto* whose = new QComboBox(box);
    whose->setObjectName(QStringLiteral("followGroup"));
    whose->setFont(Fonts::system(12.5));
    whose->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    whose->setMinimumContentsLength(6);
    whose->setToolTip(QStringLiteral("Whose colours: a group (the main wash), or every stage light lit in the look"));
    // The first entry carries an empty id, which the handler below turns into no group, meaning
    // all lights. The box selects its first entry by itself, so index 0 stands unless a group in
    // the loop matches.
    whose->addItem(QStringLiteral("All lights"), QString());
    for (const FixtureGroup& g : context.store.show().groups) {
        whose->addItem(g.name, g.id.toString());
        if (follow.group == g.id) whose->setCurrentIndex(whose->count() - 1);
    }
    // A group the show no longer has: shown as such, kept until another is picked.
    if (follow.group && whose->currentIndex() == 0) {
        whose->addItem(QStringLiteral("A deleted group"), follow.group->toString());
        whose->setCurrentIndex(whose->count() - 1);
    }
    QObject::connect(whose, &QComboBox::activated, box, [ctx, target, whose](int index) {
        const QString id = whose->itemData(index).toString();
        const std::optional<QUuid> group = id.isEmpty() ? std::nullopt : std::optional(QUuid(id));
        editBackdrop(*ctx, target, QStringLiteral("Follow the Lights"), [group](Backdrop& b) {
            if (b.follow) b.follow->group = group;
        });
    });
    pickers->addWidget(whose, 2);
    column->addLayout(pickers);

    if (follow.mode == BackdropFollow::Mode::tint) {
        // The slider runs from 0 to 1 and writes each value straight to the store, without the
        // named gesture the pickers use. It is given the context itself.
        auto* tint = new LevelSlider(context, QStringLiteral("Tint"), follow.amount, 0, 1, wholePercent,
                                     [ctx, target](double v) {
                                         ctx->store.editBackdrop(target, [v](Backdrop& b) {
                                             if (b.follow) b.follow->amount = v;
                                         });
                                     }, box);
        tint->setObjectName(QStringLiteral("followTint"));
        column->addWidget(tint);
    }
    return box;
}

// Draws the header with its add menu, then one row for each effect in the order the backdrop
// stores them. Rows know their effect only by position, so they have to be built again after an
// effect is added or removed.
QWidget* effectsControls(InspectorContext& context, const BackdropTarget& target, const Backdrop& backdrop,
                         QWidget* parent) {
    InspectorContext* ctx = &context;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("effectsControls"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->addWidget(Kit::text(QStringLiteral("Effects"), Fonts::system(12.5, QFont::DemiBold), Color::textSecondary(), box));
    header->addStretch(1);
    auto* add = symbolButton(QStringLiteral("plus"), Color::textPrimary(), QStringLiteral("addEffect"),
                             QStringLiteral("Add an effect"), box);
    auto* addMenu = new QMenu(add);
    for (const EffectRow& row : effectRows()) {
        const ScreenEffect::Kind kind = row.kind;
        addMenu->addAction(row.label, box, [ctx, target, kind] {
            // A new effect goes to the end of the list with the defaults for its kind, so the
            // positions held by the existing rows stay right.
            editBackdrop(*ctx, target, QStringLiteral("Add Effect"),
                         [kind](Backdrop& b) { b.effects.push_back(ScreenEffect::defaults(kind)); });
        });
    }
    popUpOnClick(add, addMenu);
    header->addWidget(add);
    column->addLayout(header);

    for (size_t i = 0; i < backdrop.effects.size(); ++i) {
        const ScreenEffect& effect = backdrop.effects[i];
        const EffectRow& kind = effectRow(effect.kind);
        auto* line = new QWidget(box);
        line->setObjectName(QStringLiteral("effect:%1").arg(i));
        auto* lines = new QVBoxLayout(line);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        lines->addLayout(row);
        // The kind is copied because the slider's formatter runs long after the effect reference,
        // which belongs to the caller's backdrop, may have gone.
        const ScreenEffect::Kind k = effect.kind;
        // The limits and the label come from the table row for this kind, and the value text is
        // made per kind as well, so one slider type serves effects with different ranges.
        auto* slider = new LevelSlider(context, kind.label, effect.amount, kind.lo, kind.hi,
                                       [k](double v) { return effectValueText(k, v); },
                                       [ctx, target, i](double v) {
                                           ctx->store.editBackdrop(target, [&](Backdrop& b) {
                                               if (i < b.effects.size()) b.effects[i].amount = v;
                                           });
                                       }, line);
        // "Pulse on the beat" is wider than the sliders' usual title column.
        int titleWidth = 0;
        // The slider's title is taken to be its first label, and its text is compared with the
        // kind's label before it is touched. If the label needs 118 px in a 90 px title, the title
        // becomes 120 px wide. Without a match the width stays 0 and the slider keeps its own
        // layout.
        if (auto* title = slider->findChild<QLabel*>(); title && title->text() == kind.label) {
            titleWidth = std::max(title->width(), title->fontMetrics().horizontalAdvance(kind.label) + 2);
            title->setFixedWidth(titleWidth);
        }
        row->addWidget(slider, 1);
        if (ScreenEffect::isBeat(effect.kind)) {
            // Under the slider, below its title: the row has no room left beside a long title.
            auto* under = new QHBoxLayout;
            under->setContentsMargins(0, 0, 0, 0);
            // The indent is the title's width plus 4, so a 120 px title puts the beats button 124
            // px in, under the slider's track side and not under its title.
            under->addSpacing(titleWidth + 4);
            auto* beats = menuButton(beatsLabel(effect.beats), QStringLiteral("beats"), line);
            beats->setFont(Fonts::system(11.25));
            beats->setPopupMode(QToolButton::InstantPopup);
            auto* menu = new QMenu(beats);
            for (const BeatChoice& choice : beatChoices()) {
                const double value = choice.beats;
                menu->addAction(choice.title, line, [ctx, target, i, value] {
                    editEffect(*ctx, target, QStringLiteral("Effect Beats"), i, [value](ScreenEffect& e) { e.beats = value; });
                });
            }
            beats->setMenu(menu);
            under->addWidget(beats);
            under->addStretch(1);
            lines->addLayout(under);
        }
        // Only a tint effect has a colour to choose. Its button joins the slider's row, unlike the
        // beats button, which gets a line of its own.
        if (effect.kind == ScreenEffect::Kind::tint) {
            auto* colour = new QToolButton(line);
            colour->setObjectName(QStringLiteral("tintColour"));
            colour->setAutoRaise(true);
            colour->setIcon(tintIcon(effect.color));
            colour->setIconSize(QSize(12, 12));
            colour->setToolTip(QStringLiteral("The tint's colour"));
            auto* menu = new QMenu(colour);
            for (const NamedColor& named : busk::colorLibrary()) {
                const RGB c = named.rgb;
                menu->addAction(named.name, line, [ctx, target, i, c] {
                    // Library colours have no alpha of their own, so the tint is stored fully
                    // opaque.
                    editEffect(*ctx, target, QStringLiteral("Tint Colour"), i,
                               [c](ScreenEffect& e) { e.color = ScreenColor{c.r, c.g, c.b, 1}; });
                });
            }
            popUpOnClick(colour, menu);
            row->addWidget(colour);
        }
        auto* remove = symbolButton(QStringLiteral("xmark.circle.fill"), Color::textSecondary(), QStringLiteral("removeEffect"),
                                    QStringLiteral("Remove it"), line);
        QObject::connect(remove, &QToolButton::clicked, line, [ctx, target, i] {
            editBackdrop(*ctx, target, QStringLiteral("Remove Effect"), [i](Backdrop& b) {
                // The position is tested against the list as it is now, because erasing at or past
                // the end would be undefined.
                if (i < b.effects.size()) b.effects.erase(b.effects.begin() + long(i));
            });
        });
        row->addWidget(remove);
        column->addWidget(line);
    }
    return box;
}

// Picking a stop and changing one are separate steps: a dot sets only the picked index in the
// shared state, and the colour pad, minus and plus then act on that index. They read the stops
// from the store when used, not from the list drawn here.
QWidget* gradientControls(InspectorContext& context, const BackdropTarget& target, const Backdrop& backdrop,
                          std::shared_ptr<EditorState> state, std::function<void()> redraw, QWidget* parent) {
    InspectorContext* ctx = &context;
    const std::vector<ScreenColor> stops = backdrop.gradientColors();
    // The remembered index may come from a gradient with more stops, so it is fitted to the
    // present count before use. The result also indexes stops at the end of this function, which
    // needs at least one stop there.
    const int picked = pickedStop(state->activeStop, int(stops.size()));
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("gradientControls"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // A change of the stops is a fresh gradient at the current angle: nothing of an earlier kind stays.
    const auto storeStops = [ctx, target](const QString& name, const std::function<std::vector<ScreenColor>(const Backdrop&)>& next) {
        editBackdrop(*ctx, target, name, [&](Backdrop& b) {
            // The new stops and the old angle are both read from b before its media is replaced. A
            // backdrop without an angle gets 0.
            b.media = ScreenMedia::gradientMedia(next(b), b.media.angle.value_or(0));
        });
    };
    for (size_t n = 0; n < stops.size(); ++n) {
        auto* dot = new StopDot(stops[n], int(n) == picked, box);
        dot->setObjectName(QStringLiteral("stop:%1").arg(n));
        dot->setToolTip(QStringLiteral("Stop %1: click, then pick its colour").arg(n + 1));
        // Picking a dot leaves the show unchanged, so no store edit announces it and the handler
        // asks for the redraw itself. The callback may be empty, in which case the new index is
        // kept but the outline does not move yet.
        QObject::connect(dot, &QAbstractButton::clicked, box, [state, redraw, n] {
            state->activeStop = int(n);
            if (redraw) redraw();
        });
        row->addWidget(dot);
    }
    row->addStretch(1);
    auto* direction = menuButton(directionName(backdrop.media.angle.value_or(0)), QStringLiteral("direction"), box);
    direction->setToolTip(QStringLiteral("Which way the colours run across the screen"));
    auto* directionMenu = new QMenu(direction);
    for (const Direction& d : directions()) {
        const double angle = d.angle;
        directionMenu->addAction(d.title, box, [ctx, target, angle] {
            // Only the angle is written, so the stops and the rest of the media stay as they are,
            // unlike a change of the stops, which builds the media anew.
            editBackdrop(*ctx, target, QStringLiteral("Gradient Direction"), [angle](Backdrop& b) { b.media.angle = angle; });
        });
    }
    popUpOnClick(direction, directionMenu);
    row->addWidget(direction);
    auto* minus = symbolButton(QStringLiteral("minus"), Color::textPrimary(), QStringLiteral("removeStop"),
                               QStringLiteral("Remove the picked stop"), box);
    // The button is enabled for the count drawn here. The handler still lets removingStop decide
    // from the stops in the store, since those may differ by the time of the click.
    minus->setEnabled(int(stops.size()) > fewestStops);
    QObject::connect(minus, &QToolButton::clicked, box, [ctx, target, state] {
        editBackdrop(*ctx, target, QStringLiteral("Remove Stop"), [&](Backdrop& b) {
            const auto edit = removingStop(b.gradientColors(), state->activeStop);
            // An empty result means the removal was refused. Returning before either assignment
            // keeps the picked index and the stops in step.
            if (!edit) return;
            // The index moves inside the change, together with the stops it refers to, so a redraw
            // after the edit finds the two matching.
            state->activeStop = edit->picked;
            b.media = ScreenMedia::gradientMedia(edit->stops, b.media.angle.value_or(0));
        });
    });
    row->addWidget(minus);
    auto* plus = symbolButton(QStringLiteral("plus"), Color::textPrimary(), QStringLiteral("addStop"),
                              QStringLiteral("Add a stop after the picked one"), box);
    plus->setEnabled(int(stops.size()) < mostStops);
    QObject::connect(plus, &QToolButton::clicked, box, [ctx, target, state] {
        editBackdrop(*ctx, target, QStringLiteral("Add Stop"), [&](Backdrop& b) {
            const auto edit = addingStop(b.gradientColors(), state->activeStop);
            // As with removal, a refused addition leaves both the stops and the picked index
            // alone.
            if (!edit) return;
            state->activeStop = edit->picked;
            b.media = ScreenMedia::gradientMedia(edit->stops, b.media.angle.value_or(0));
        });
    });
    row->addWidget(plus);
    column->addLayout(row);
    // This direct index relies on pickedStop having returned a position within stops.
    const ScreenColor shown = stops[size_t(picked)];
    // The pad works with red, green and blue only, so the stop's alpha is not passed to it. The
    // stop to recolour is read from the state at the moment of the pick, not fixed when the pad is
    // built.
    column->addWidget(colorPick(RGB{shown.r, shown.g, shown.b}, [storeStops, state](const RGB& c) {
        storeStops(QStringLiteral("Gradient Colour"),
                   [&](const Backdrop& b) { return recoloured(b.gradientColors(), state->activeStop, c); });
    }, box));
    return box;
}

// Shows the chosen item with a menu to change it, the search button where there is one, how a
// video plays, how the picture fits, and the item's clip row. The playback row depends on the
// media kind and the clip row on the item still being in the library.
QWidget* mediaControls(InspectorContext& context, const BackdropTarget& target, const Backdrop& backdrop,
                       std::shared_ptr<EditorState> state, QWidget* parent) {
    InspectorContext* ctx = &context;
    ShowStore& store = context.store;
    // The result is empty both when the backdrop names no asset and when the store no longer has
    // it, and the code below treats the two alike.
    const std::optional<MediaItem> item = backdrop.media.asset ? store.mediaItem(*backdrop.media.asset) : std::nullopt;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("mediaControls"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* swatch = new BackdropSwatch(BackdropSwatch::showThumbnails(store), box);
    swatch->setFixedSize(64, 36);
    swatch->setBackdrop(backdrop);
    top->addWidget(swatch);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    const QString itemName = item ? item->name : QStringLiteral("Missing media");
    auto* pick = menuButton(itemName, QStringLiteral("mediaItem"), box);
    pick->setFont(Fonts::system(13.75));
    // A long name is cut, whole in its tooltip: the row has to fit the inspector's column beside the
    // swatch and Search…, or the whole card is laid out wider than it is and its rows overlap.
    if (item) pick->setText(pick->fontMetrics().elidedText(itemName, Qt::ElideRight, 96));
    // The tooltip is added only when the text was really cut. A missing item's text is never
    // shortened, so it gets none.
    if (pick->text() != itemName) pick->setToolTip(plainToolTip(itemName));
    auto* itemMenu = new QMenu(pick);
    for (const MediaItem& m : store.show().media) {
        // The menu shows names as typed: "&" is no mnemonic here.
        QAction* a = itemMenu->addAction(QString(m.name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The handler keeps its own copy, because the loop's reference points into the show's
        // list, which may change before the menu is used.
        const MediaItem chosen = m;
        QObject::connect(a, &QAction::triggered, box, [ctx, target, chosen] {
            // putMedia takes the target itself instead of a change to a Backdrop, so it is wrapped
            // in a gesture here and does not go through editBackdrop.
            ctx->gesture(QStringLiteral("Backdrop Media"), [&] { ctx->store.putMedia(chosen, target); });
        });
    }
    popUpOnClick(pick, itemMenu);
    names->addWidget(pick);
    names->addWidget(mutedLine(item ? item->detailText() : QStringLiteral("It was deleted from the library."), box));
    top->addLayout(names, 1);
    // searchButton returns null when the store has no media search, and the row is then laid out
    // without it.
    if (QWidget* search = searchButton(context, target, state, box)) top->addWidget(search);
    column->addLayout(top);

    const auto caption = [box](const QString& text) {
        auto* label = Kit::text(text, Fonts::system(13.75), Color::textSecondary(), box);
        // The fixed width keeps the caption at its own size, leaving the remaining space to the
        // choices beside it.
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        return label;
    };
    if (backdrop.media.kind == ScreenMedia::Kind::video) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(caption(QStringLiteral("Plays")));
        std::vector<QString> labels;
        int chosen = 0;
        // A video with no stored playback is shown as looping, but nothing is written until a
        // choice is clicked.
        const auto playing = backdrop.media.playback.value_or(ScreenMedia::Playback::loop);
        for (size_t i = 0; i < playbackChoices().size(); ++i) {
            labels.push_back(playbackChoices()[i].label);
            if (playbackChoices()[i].playback == playing) chosen = int(i);
        }
        line->addWidget(choiceRow(QStringLiteral("Plays"), labels, chosen, [ctx, target](int i) {
            // The clicked index is looked up in playbackChoices again, so that list has to keep
            // the same order between calls. The fit row below relies on the same of fitChoices.
            const auto playback = playbackChoices()[size_t(i)].playback;
            editBackdrop(*ctx, target, QStringLiteral("Playback"), [playback](Backdrop& b) { b.media.playback = playback; });
        }, box), 1);
        column->addLayout(line);
    }
    auto* fits = new QWidget(box);
    fits->setObjectName(QStringLiteral("fits"));
    fits->setToolTip(fitChoice(backdrop.fit).help);
    auto* fitLine = new QHBoxLayout(fits);
    fitLine->setContentsMargins(0, 0, 0, 0);
    fitLine->setSpacing(8);
    fitLine->addWidget(caption(QStringLiteral("Fits")));
    std::vector<QString> fitLabels;
    // Starting at -1 leaves the row unchecked when no entry matches the stored fit, whereas the
    // playback row starts at its first entry.
    int fitChosen = -1;
    for (size_t i = 0; i < fitChoices().size(); ++i) {
        fitLabels.push_back(fitChoices()[i].label);
        if (fitChoices()[i].fit == backdrop.fit) fitChosen = int(i);
    }
    fitLine->addWidget(choiceRow(QStringLiteral("Fits"), fitLabels, fitChosen, [ctx, target](int i) {
        const ScreenFit fit = fitChoices()[size_t(i)].fit;
        editBackdrop(*ctx, target, QStringLiteral("Fit"), [fit](Backdrop& b) { b.fit = fit; });
    }, fits), 1);
    column->addWidget(fits);

    if (item) {
        ShowStore* s = &store;
        // The clip row needs a real item, so missing media gets none. The sheet is created only
        // when the row calls this function, and it then uses the store through a plain pointer, so
        // the store must outlive the row.
        column->addWidget(new MediaClipRow(store, *item, [s](const QString& sha256, QWidget* parent) {
            return new MediaClipSheet(*s, nullptr, sha256, ClipEditor::systemServices(), MediaClipSheet::systemFrames(), parent);
        }, box));
    }
    return box;
}

QWidget* cameraControls(InspectorContext& context, const BackdropTarget& target, const Backdrop& backdrop,
                        QWidget* parent) {
    InspectorContext* ctx = &context;
    const std::vector<ScreenInput>& inputs = context.store.show().screens.inputs;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("cameraControls"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // With no inputs there is nothing to pick, and the early return also protects the front() call
    // below, which needs a filled list.
    if (inputs.empty()) {
        column->addWidget(mutedLine(noInputsText(), box));
        return box;
    }
    auto* line = new QHBoxLayout;
    line->addWidget(Kit::text(QStringLiteral("Input"), Fonts::system(12.5), Color::textPrimary(), box));
    auto* picker = new QComboBox(box);
    picker->setObjectName(QStringLiteral("input"));
    picker->setFont(Fonts::system(12.5));
    // A backdrop without a stored input shows the first one, but showing it does not store it. The
    // user has to choose from the list, and activated fires even when the entry already shown is
    // chosen.
    const QString shown = backdrop.media.input.value_or(inputs.front().id);
    for (const ScreenInput& input : inputs) {
        picker->addItem(input.name, input.id);
        if (input.id == shown) picker->setCurrentIndex(picker->count() - 1);
    }
    QObject::connect(picker, &QComboBox::activated, box, [ctx, target, picker](int index) {
        const QString id = picker->itemData(index).toString();
        // The whole media is replaced by the input, so a clip or gradient is gone from it, while
        // the backdrop's fit, follow setting and effects are left alone.
        editBackdrop(*ctx, target, QStringLiteral("Camera"), [&](Backdrop& b) { b.media = ScreenMedia::inputMedia(id); });
    });
    line->addWidget(picker, 1);
    column->addLayout(line);
    column->addWidget(mutedLine(QStringLiteral("Live video from Vistrel: the cameras on the wall, for baptisms."), box));
    return box;
}

// Returns null when the store has no media search, so callers must test the result before adding
// it to a layout.
QWidget* searchButton(InspectorContext& context, const BackdropTarget& target, std::shared_ptr<EditorState> state,
                      QWidget* parent) {
    if (!context.store.mediaSearch()) return nullptr;
    auto* b = Kit::button(QStringLiteral("Search…"), QStringLiteral("magnifyingglass"), parent);
    b->setObjectName(QStringLiteral("searchMedia"));
    b->setFont(Fonts::system(12.5));
    b->setToolTip(QStringLiteral("Find a picture or video for ") + context.store.targetTitle(target) +
                  QStringLiteral(" in the media folders"));
    // The button is also the connection's context, so the handler goes away with it and the anchor
    // it passes is still alive when it runs.
    QObject::connect(b, &QPushButton::clicked, b, [&context, target, state, b] { openSearchPopover(context, target, state, b); });
    return b;
}

// Opens the search panel as a popup beside the anchor and returns it, or null when the store's
// search is missing or is not a LumoraMediaSearch. The popover deletes itself on closing, so a
// caller that keeps the pointer needs one that notices this.
QWidget* openSearchPopover(InspectorContext& context, const BackdropTarget& target, std::shared_ptr<EditorState> state,
                           QWidget* anchor) {
    auto search = std::dynamic_pointer_cast<LumoraMediaSearch>(context.store.mediaSearch());
    if (!search) return nullptr;
    // An earlier popover is closed first, so that a second one does not open over it.
    if (state->searchPopover) state->searchPopover->close();
    // Owned by the window, not the button: the editor redraws while it is open.
    auto* popover = new QFrame(anchor->window(), Qt::Popup);
    popover->setObjectName(QStringLiteral("mediaSearchPopover"));
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setAutoFillBackground(true);
    QPalette pal = popover->palette();
    pal.setColor(QPalette::Window, Color::panel());
    popover->setPalette(pal);
    auto* pad = new QVBoxLayout(popover);
    pad->setContentsMargins(12, 12, 12, 12);
    MediaSearchPanelSetup setup;
    setup.target = target;
    setup.columns = 3;
    setup.scrolls = true;
    setup.takesKeyboard = true;
    // The popover may already be gone when the panel reports a pick, so the callback holds a
    // guarded pointer and tests it before closing.
    setup.picked = [popover = QPointer<QFrame>(popover)] {
        if (popover) popover->close();
    };
    auto* panel = new MediaSearchPanel(context.store, search, std::move(setup), popover);
    panel->setFixedSize(560, 640);
    pad->addWidget(panel);
    state->searchOpen = true;
    state->searchPopover = popover;
    // The popover can outlive the editor, so this handler holds the state weakly: it neither keeps
    // the state alive nor touches it once it has gone.
    QObject::connect(popover, &QObject::destroyed, [weak = std::weak_ptr<EditorState>(state)] {
        if (const auto s = weak.lock()) s->searchOpen = false;
    });
    // Beside the button, towards its leading edge, kept on the screen.
    popover->adjustSize();
    const QSize size = popover->sizeHint();
    const QPoint corner = anchor->mapToGlobal(QPoint(0, 0));
    // The popover is 584 wide, the 560 panel plus two margins of 12. A button at x 700 therefore
    // puts it at 700 - 584 - 4 = 112, with its top 40 above the button's.
    QPoint at(corner.x() - size.width() - 4, corner.y() - 40);
    if (const QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        // Where the left side lacks room, it moves to the right of the button. On a screen from 0
        // to 1919, a button at x 300 and 90 wide first gives -288, then min(1335, 394) = 394. The
        // next line keeps it from starting left of the screen if even that does not fit.
        if (at.x() < room.left()) at.setX(std::min(room.right() - size.width(), corner.x() + anchor->width() + 4));
        at.setX(std::max(room.left(), at.x()));
        // std::clamp needs its upper bound to be no less than its lower one. The inner max ensures
        // that on a screen shorter than the popover, which then starts at the top edge and runs
        // off the bottom.
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - size.height())));
    }
    popover->move(at);
    popover->show();
    return popover;
}

}  // namespace lumora::backdrops
