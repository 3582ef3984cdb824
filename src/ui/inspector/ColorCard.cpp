/*
 * Builds the colour card for the selected fixtures. What the plan, the store and the context hold
 * decides which of three modes is shown, and that mode decides the controls below the buttons:
 * white controls, a colour pad, or a pad with a gradient editor under it. Emitter sliders follow
 * outside gradient mode, then a row for a gradient that reaches past the selection. Widgets take
 * their values once, while the card is built. Their handlers run later and write to the store or
 * the context.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/inspector/controls/ColorControls.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/InspectorCards.h"
#include "ui/inspector/ScreenColorRow.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/inspector/LevelSlider.h"
#include "ui/inspector/rules/CardPlan.h"
#include "ui/inspector/rules/GradientStops.h"
#include "ui/inspector/rules/InspectorTexts.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

namespace {

// The values index the titles of the mode buttons and are kept as plain ints in the context's
// colorMode, so this order and the order of the titles must match.
enum ColorCardMode { modeWhite = 0, modeColor = 1, modeGradient = 2 };

// Fixtures that share an id collapse into one entry, and an empty list gives an empty set.
std::set<QUuid> idsOf(const std::vector<PatchedFixture>& fixtures) {
    std::set<QUuid> ids;
    for (const PatchedFixture& f : fixtures) ids.insert(f.id);
    return ids;
}

}  // namespace

// The plan and the selection are needed while the card is built, but the handlers keep pointers to
// the context and its store, so those two must outlive the card.
QWidget* InspectorCards::color(InspectorContext& context, const CardPlan& plan, QWidget* parent) {
    ShowStore* store = &context.store;
    const std::vector<PatchedFixture>& selected = context.selected;
    const std::set<QUuid> selectedIDs = idsOf(selected);
    const std::map<QUuid, std::vector<int>> picked = store->pickedCells();
    // Picked cells rule out the whole gradient: the card then falls back to white or colour unless
    // a mode was chosen by hand, and the pad can aim at the cells.
    const std::optional<GradientLink> whole = picked.empty() ? store->wholeGradient(selectedIDs) : std::nullopt;
    // The editor starts from the whole gradient's own fill.
    if (whole) store->setGradient(whole->fill);
    // The first match wins: a mode chosen by hand, then a colour temperature in the plan, then a
    // whole gradient, then plain colour. A selection with both a temperature and a whole gradient
    // therefore opens on White, which is 0.
    const int shown = context.colorMode ? *context.colorMode
                      : plan.state.cct  ? modeWhite
                      : whole           ? modeGradient
                                        : modeColor;
    // The title changes with the picked cells, but the fold key stays "color", so the fold state
    // does not depend on the label. The colour attribute gives the card its defaults pin.
    InspectorCard::Spec spec{QStringLiteral("Color") + store->pickedCellsLabel(), QStringLiteral("paintpalette"),
                             std::vector{FixtureAttribute::color}, QStringLiteral("color")};
    // InspectorCard calls this function inside its constructor or not at all, so capturing locals
    // by reference works here. The handlers made inside run after this scope has ended and must
    // capture what they need by value, as they do with the store pointer, shown and picked.
    return new InspectorCard(context, spec, [&context, &plan, store, shown, picked, &selected, &selectedIDs](QVBoxLayout* body) {
        InspectorContext* ctx = &context;
        auto* modes = new QHBoxLayout;
        modes->setSpacing(0);
        const char* titles[] = {"White", "Color", "Gradient"};
        for (int m = 0; m < 3; ++m) {
            auto* b = new QPushButton(QString::fromLatin1(titles[m]));
            b->setObjectName(QStringLiteral("mode:") + b->text());
            b->setCheckable(true);
            // The ignored width together with an equal stretch gives each button a third of the
            // row, however long its title is.
            b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            // No button group makes the three exclusive; which one is checked is decided here from
            // the mode shown.
            b->setChecked(m == shown);
            b->setFont(Fonts::system(12.5));
            // The accent needs the HexArgb form, because the plain colour name drops the alpha and
            // the checked button would be filled solid.
            b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 3px; }"
                                            "QPushButton:checked { background: %4; color: %5; }")
                                 .arg(Color::panel().name(), Color::textSecondary().name(), Color::hairline().name(),
                                      Color::withOpacity(Color::accent(), 0.35).name(QColor::HexArgb),
                                      Color::textPrimary().name()));
            // The mode goes into the context because it has to outlast this card: the next build
            // reads it there before anything else.
            QObject::connect(b, &QPushButton::clicked, b, [ctx, m] {
                ctx->colorMode = m;
                // The column follows the store; a mode change alone changes nothing there.
                if (ctx->gestureEnded) ctx->gestureEnded();
            });
            modes->addWidget(b, 1);
        }
        body->addLayout(modes);

        if (shown == modeWhite) {
            body->addWidget(makeWhiteControls(
                plan.state.cct,
                [ctx, store](double k) { ctx->gesture(QStringLiteral("Colour Temperature"), [&] { store->setColorTemperature(k); }); },
                [ctx] { ctx->beginGesture(); }, [ctx] { ctx->endGesture(QStringLiteral("Colour Temperature")); }, nullptr));
        } else {
            // When the selection has a whole gradient, the store was given its fill before this
            // point, so the editor and the pad both start from it.
            const GradientFill fill = store->gradient();
            const int stop = inspector::GradientStops::picked(ctx->activeStop, fill);
            // The stop index is used only when the fill has stops. An empty fill lets the pad
            // start from the plan's colour instead.
            const RGB padColor = shown == modeGradient && !fill.stops.empty() ? fill.stops[size_t(stop)] : plan.state.color;
            QWidget* below = nullptr;
            if (shown == modeGradient)
                below = makeGradientControls(fill, ctx->activeStop, [ctx, store](const GradientFill& edited, int active) {
                    // The active stop is noted before the store changes, so the colour pad writes
                    // to the stop that was last edited.
                    ctx->activeStop = active;
                    ctx->gesture(QStringLiteral("Gradient"), [&] {
                        store->setGradient(edited);
                        store->applyGradient(store->gradient());
                    });
                }, nullptr);
            // One pad serves three targets: the active stop of the gradient, the picked cells, or
            // the selection. The mode and the cells are those of the time the card was built,
            // while the gradient and its active stop are read again at each change.
            body->addWidget(makeColorPad(padColor, [ctx, store, shown, picked](const RGB& c) {
                ctx->gesture(QStringLiteral("Colour"), [&] {
                    if (shown == modeGradient) {
                        GradientFill f = store->gradient();
                        // Without stops there is nothing to index. The return leaves only this
                        // inner function, not the gesture call around it.
                        if (f.stops.empty()) return;
                        f.stops[size_t(inspector::GradientStops::picked(ctx->activeStop, f))] = c;
                        store->setGradient(f);
                        store->applyGradient(store->gradient());
                    } else if (!picked.empty()) {
                        // The fixtures to colour are the keys of the picked map, so the ids and
                        // the cells passed on always agree.
                        std::set<QUuid> ids;
                        for (const auto& [id, cells] : picked) ids.insert(id);
                        store->setCellColor(ids, picked, c);
                    } else {
                        store->setSelectionColor(std::nullopt, c);
                    }
                });
            }, below, nullptr));
        }
        if (shown != modeGradient) {
            using F = ChannelFunction;
            const FixtureState& st = plan.state;
            // The range starts just below zero to leave a place for "no white level set": a
            // missing value sits at -0.01, while a level of 0 sits at 0. whiteLevel turns the
            // position back into what the store takes.
            if (plan.functions.contains(F::white))
                body->addWidget(new LevelSlider(context, QStringLiteral("White"), st.white.value_or(-0.01), -0.01, 1,
                                                inspector::whiteText, [store](double v) {
                                                    store->setSelectionWhite(std::nullopt, inspector::whiteLevel(v));
                                                }));
            // Unlike white, a missing amber level is shown as 0 and cannot be told apart from a
            // level of 0. The UV slider does the same.
            if (plan.functions.contains(F::amber))
                body->addWidget(new LevelSlider(context, QStringLiteral("Amber"), st.amber.value_or(0), 0, 1,
                                                inspector::roundedPercent, [store](double v) {
                                                    store->setSelectionAmber(std::nullopt, inspector::emitterLevel(v));
                                                }));
            // Either function brings up the slider, and a selection with both still gets a single
            // one.
            if (plan.functions.contains(F::uv) || plan.functions.contains(F::indigo))
                body->addWidget(new LevelSlider(context, QStringLiteral("UV"), st.uv.value_or(0), 0, 1,
                                                inspector::roundedPercent, [store](double v) {
                                                    store->setSelectionUV(std::nullopt, inspector::emitterLevel(v));
                                                }));
        }
        if (const std::optional<GradientLink> shared = store->sharedGradient(selectedIDs)) {
            const std::vector<PatchedFixture> members = store->fixtures(shared->id);
            // The row appears only when the gradient has more fixtures than the selection: with 3
            // of 8 selected it says 8 fixtures, with all 8 selected it is left out.
            if (selected.size() < members.size()) {
                auto* row = new QHBoxLayout;
                row->setSpacing(6);
                auto* swatch = new GradientSwatch(shared->fill, 3);
                swatch->setFixedSize(30, 10);
                row->addWidget(swatch);
                auto* across = Kit::text(QStringLiteral("In a gradient across %1 fixtures").arg(members.size()),
                                         Fonts::system(12.5), Color::textSecondary(), nullptr);
                across->setWordWrap(true);
                row->addWidget(across, 1);
                auto* all = new QPushButton(QStringLiteral("Select All"));
                all->setObjectName(QStringLiteral("selectWholeGradient"));
                all->setToolTip(QStringLiteral("Select the whole gradient, to change it"));
                // Copied into the handler, so a click selects the fixtures the gradient had when
                // the card was built.
                std::set<QUuid> ids = idsOf(members);
                QObject::connect(all, &QPushButton::clicked, all, [store, ids] { store->setSelection(ids); });
                row->addWidget(all);
                body->addLayout(row);
            }
        }
        // A null result means there is no such row to add.
        if (QWidget* fromScreen = screenColorRow(context, nullptr)) body->addWidget(fromScreen);
    }, parent);
}

}  // namespace lumora
