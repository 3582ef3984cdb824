/*
 * Builds the cards for brightness, beam shape and haze, and the notice that offers to enable held
 * fixtures again. Each card hands a builder to InspectorCard; the builder reads starting values
 * from the plan or the store and adds LevelSliders whose callbacks write back to the store. The
 * plan is read while the body is built, whereas the callbacks live as long as their widgets and so
 * carry copies or a store pointer. The haze card also polls the store once a second for its status
 * line.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/InspectorCards.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/inspector/LevelSlider.h"
#include "ui/inspector/rules/CardPlan.h"
#include "ui/inspector/rules/InspectorTexts.h"
#include "ui/inspector/rules/SelectionTexts.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

namespace {

// Picked cells take precedence: the level goes to those cells of their fixtures, and the rest of
// the selection is left out of the call. Without picked cells the whole selection is set.
void applyLevel(ShowStore& store, double level) {
    const std::map<QUuid, std::vector<int>> picked = store.pickedCells();
    if (!picked.empty()) {
        std::set<QUuid> ids;
        for (const auto& [id, cells] : picked) ids.insert(id);
        store.setCellIntensity(ids, picked, level);
        return;
    }
    store.setSelectionIntensity(std::nullopt, level);
}

QPushButton* smallButton(const QString& title, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setFont(Fonts::system(12.5));
    return b;
}

}  // namespace

QWidget* InspectorCards::intensity(InspectorContext& context, const CardPlan& plan, QWidget* parent) {
    InspectorCard::Spec spec{inspector::intensityTitle(context.store.pickedCellsLabel()), QStringLiteral("sun.max"),
                             std::vector{FixtureAttribute::intensity, FixtureAttribute::strobe}, QStringLiteral("intensity")};
    return new InspectorCard(context, spec, [&context, &plan](QVBoxLayout* body) {
        ShowStore* store = &context.store;
        auto* level = new LevelSlider(context, QStringLiteral("Level"), plan.state.intensity, 0, 1,
                                      inspector::roundedPercent, [store](double v) { applyLevel(*store, v); });
        body->addWidget(level);
        auto* quick = new QHBoxLayout;
        quick->setSpacing(6);
        for (double q : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            auto* b = smallButton(inspector::quickLevelTitle(q), nullptr);
            b->setObjectName(QStringLiteral("quick:") + b->text());
            b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            // Going through moveTo() gives a button the same range check and undo step as the
            // slider: 0.25 is stored as one gesture and puts the handle at step 500 of 2000.
            QObject::connect(b, &QPushButton::clicked, level, [level, q] { level->moveTo(q); });
            quick->addWidget(b);
        }
        body->addLayout(quick);
        if (plan.canStrobe)
            body->addWidget(new LevelSlider(context, QStringLiteral("Strobe"), plan.state.strobe, 0, 1,
                                            inspector::strobeText, [store](double v) {
                                                store->setSelectionStrobe(std::nullopt, inspector::strobeFloor(v));
                                            }));
    }, parent);
}

QWidget* InspectorCards::beam(InspectorContext& context, const CardPlan& plan, QWidget* parent) {
    if (!plan.beam) return nullptr;
    InspectorCard::Spec spec{QStringLiteral("Beam"), QStringLiteral("light.cylindrical.ceiling"),
                             std::vector{FixtureAttribute::beam, FixtureAttribute::spins}, QStringLiteral("beam")};
    return new InspectorCard(context, spec, [&context, &plan](QVBoxLayout* body) {
        ShowStore* s = &context.store;
        using F = ChannelFunction;
        using Setter = void (ShowStore::*)(const ShowStore::FixtureIDs&, double);
        // One row per attribute that the same slider can drive; `setter` is the store method
        // called with the new value, so a new attribute of this kind needs just another row.
        struct Row {
            const char* label;
            F function;
            double value;
            bool spin;
            QString (*text)(double);
            Setter setter;
        };
        const FixtureState& st = plan.state;
        const Row rows[] = {
            {"Zoom", F::zoom, st.zoom, false, inspector::zoomText, &ShowStore::setSelectionZoom},
            {"Focus", F::focus, st.focus, false, inspector::roundedPercent, &ShowStore::setSelectionFocus},
            {"Iris", F::iris, st.iris, false, inspector::irisText, &ShowStore::setSelectionIris},
            {"Frost", F::frost, st.frost, false, inspector::roundedPercent, &ShowStore::setSelectionFrost},
            {"Gobo spin", F::goboRotation, st.goboSpin, true, inspector::spinText, &ShowStore::setSelectionGoboSpin},
            {"Prism spin", F::prismRotation, st.prismSpin, true, inspector::spinText, &ShowStore::setSelectionPrismSpin},
        };
        for (const Row& r : rows) {
            if (!plan.functions.contains(r.function)) continue;
            // Copied out of the row because `rows` is gone once the builder returns, while the
            // lambda stays with the slider.
            const Setter setter = r.setter;
            // A spin runs from -1 to 1, so 0 sits at mid-travel, step 1000 of 2000; its values
            // pass through spinDeadBand() before they are stored. The others run from 0 to 1 and
            // are stored as they come.
            const bool spin = r.spin;
            body->addWidget(new LevelSlider(context, QString::fromUtf8(r.label), r.value, spin ? -1 : 0, 1, r.text,
                                            [s, setter, spin](double v) {
                                                (s->*setter)(std::nullopt, spin ? inspector::spinDeadBand(v) : v);
                                            }));
        }
    }, parent);
}

QWidget* InspectorCards::haze(InspectorContext& context, const std::vector<const PatchedFixture*>& hazing, QWidget* parent) {
    if (hazing.empty()) return nullptr;
    // Copied by value: the slider callbacks below outlive the list of pointers.
    std::vector<PatchedFixture> hazers;
    for (const PatchedFixture* h : hazing) hazers.push_back(*h);
    InspectorCard::Spec spec{inspector::hazeTitle(int(hazers.size())), QStringLiteral("cloud"), std::nullopt,
                             QStringLiteral("haze")};
    return new InspectorCard(context, spec, [&context, hazers](QVBoxLayout* body) {
        ShowStore* store = &context.store;
        const auto& levels = store->show().atmosphere.hazers;
        const auto stored = levels.find(hazers.front().id);
        // The first hazer stands for all of them on screen, and 0.4 output with 0.5 fan is shown
        // when the show holds no level for it. Moving a slider then gives every hazer of the card
        // the same value.
        const HazerLevel shown = stored != levels.end() ? stored->second : HazerLevel{0.4, 0.5};
        bool fan = false;
        // One hazer with a fan channel in its mode is enough for the Fan slider, which then writes
        // to all hazers of the card.
        for (const PatchedFixture& h : hazers)
            if (const FixtureProfile* p = store->profile(h); p && p->functions(h.mode).contains(ChannelFunction::fan)) fan = true;
        body->addWidget(new LevelSlider(context, QStringLiteral("Output"), shown.output, 0, 1, inspector::roundedPercent,
                                        [store, hazers](double v) {
                                            for (const PatchedFixture& h : hazers) store->setHazerLevel(h.id, v, std::nullopt);
                                        }));
        if (fan)
            body->addWidget(new LevelSlider(context, QStringLiteral("Fan"), shown.fan, 0, 1, inspector::roundedPercent,
                                            [store, hazers](double v) {
                                                for (const PatchedFixture& h : hazers) store->setHazerLevel(h.id, std::nullopt, v);
                                            }));
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto* status = Kit::text(QString(), Fonts::system(13.75), Color::textSecondary(), row);
        status->setObjectName(QStringLiteral("hazeStatus"));
        auto* toggle = smallButton(QString(), row);
        toggle->setObjectName(QStringLiteral("hazeToggle"));
        line->addWidget(status);
        line->addStretch(1);
        line->addWidget(toggle);
        // Shared, since the lambda is copied into the timer and click connections and every copy
        // must see the mode last shown.
        auto mode = std::make_shared<HazeMode>(HazeMode::off);
        const auto refresh = [store, status, toggle, mode] {
            const AtmosphereStatus s = store->atmosphereStatus();
            *mode = s.mode;
            const bool off = s.mode == HazeMode::off;
            status->setText(off ? QStringLiteral("Haze is off") : s.bursting ? QStringLiteral("Hazing now") : QStringLiteral("Between bursts"));
            Kit::setTextColor(status, off ? Color::textSecondary() : Color::accent());
            toggle->setText(off ? QStringLiteral("Turn On") : QStringLiteral("Turn Off"));
            // A locked store blocks switching on only; haze that is running can still be switched
            // off here.
            toggle->setEnabled(!(off && store->locked()));
        };
        QObject::connect(toggle, &QPushButton::clicked, row, [store, mode, refresh] {
            // Decided by the mode last shown, which may be about a second old, so a click does
            // what the button's title says. The refresh after it saves waiting for the next tick.
            store->setHazeMode(*mode == HazeMode::off ? HazeMode::continuous : HazeMode::off);
            refresh();
        });
        // The status shows what the engine does; the engine switches haze off by itself when due.
        auto* timer = new QTimer(row);
        // The row owns the timer, so polling ends when a rebuild deletes the card.
        timer->setInterval(1000);
        QObject::connect(timer, &QTimer::timeout, row, refresh);
        timer->start();
        // Without this first call the label and the button would stay blank until the timer's
        // first tick.
        refresh();
        body->addWidget(row);
    }, parent);
}

QWidget* InspectorCards::disabledNotice(InspectorContext& context, const std::vector<PatchedFixture>& selected,
                                        QWidget* parent) {
    // Only held fixtures are collected, so with five selected and two held the text gets the
    // counts 5 and 2, and the click enables those two. The ids are copied into the handler and
    // stay as they were when the notice was built.
    std::set<QUuid> held;
    for (const PatchedFixture& f : selected)
        if (f.held) held.insert(f.id);
    if (held.empty()) return nullptr;
    auto* notice = new QFrame(parent);
    notice->setObjectName(QStringLiteral("disabledNotice"));
    notice->setStyleSheet(QStringLiteral("#disabledNotice { background: %1; border-radius: 8px; }")
                              .arg(Color::withOpacity(Color::warning(), 0.12).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(notice);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    row->addWidget(Kit::symbol(QStringLiteral("lightbulb.slash"), Color::warning(), 14, notice), 0, Qt::AlignTop);
    auto* text = Kit::text(inspector::disabledNotice(int(selected.size()), int(held.size())), Fonts::system(12.5),
                           Color::textPrimary(), notice);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    auto* enable = smallButton(QStringLiteral("Enable"), notice);
    ShowStore* store = &context.store;
    QObject::connect(enable, &QPushButton::clicked, notice, [store, held] { store->setDisabled(false, held); });
    row->addWidget(enable, 0, Qt::AlignTop);
    return notice;
}

}  // namespace lumora
