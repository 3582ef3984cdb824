/*
 * Builds a card with two sliders, spread and falloff, for those selected fixtures the beam rules
 * apply to, and returns null if there are none. The sliders start from the first covered fixture,
 * but a change is written to all covered ones. Slider changes and the reset button both go through
 * one helper, which finds the fixtures again by id at that moment. Both values are optional
 * overrides on the fixture, and the reset clears them.
 */
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/InspectorCards.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/inspector/LevelSlider.h"
#include "ui/inspector/rules/StageBeamRules.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

namespace {

// Edits copies of the covered fixtures as the show holds them now, and stores them in one call.
void editBeamFixtures(ShowStore& store, const std::set<QUuid>& ids, const std::function<void(PatchedFixture&)>& edit) {
    // The copies are gathered first and stored after the loop, so the store's fixture list is not
    // changed while it is being walked. An id no longer in the show is passed over.
    std::vector<PatchedFixture> changed;
    for (const PatchedFixture& f : store.show().fixtures) {
        if (!ids.contains(f.id)) continue;
        PatchedFixture copy = f;
        edit(copy);
        changed.push_back(std::move(copy));
    }
    store.updateFixtures(changed);
}

}  // namespace

QWidget* InspectorCards::stageBeam(InspectorContext& context, const std::vector<PatchedFixture>& selected, QWidget* parent) {
    ShowStore* store = &context.store;
    // These pointers lead into the caller's vector and hold only while this function runs.
    // Callbacks that fire later use the id set instead.
    std::vector<const PatchedFixture*> covered;
    for (const PatchedFixture& f : selected)
        if (stagebeam::applies(f, store->profile(f))) covered.push_back(&f);
    if (covered.empty()) return nullptr;
    std::set<QUuid> ids;
    for (const PatchedFixture* f : covered) ids.insert(f->id);
    // With two covered fixtures at 20° and 40°, the spread slider opens at 20. Moving it to 30
    // passes 30 for both, so their difference is lost.
    const PatchedFixture& first = *covered.front();
    // The spread slider falls back on this angle when the first fixture has no override, and the
    // reset button's tooltip names it.
    const double typeAngle = store->profile(first)->physical.beamMin;
    InspectorCard::Spec spec{stagebeam::title(int(covered.size()), int(selected.size())), QStringLiteral("light.cylindrical.ceiling"),
                             std::nullopt, QStringLiteral("stageBeam")};
    // The covered list and the first fixture are captured by reference to locals, so the body has
    // to be built before this function returns. The slider and button callbacks copy what they
    // need and stay valid afterwards.
    auto* card = new InspectorCard(context, spec, [&context, &covered, &first, ids, store, typeAngle](QVBoxLayout* body) {
        auto* spread = new LevelSlider(context, QStringLiteral("Spread"), first.beamAngle.value_or(typeAngle), 1, 150,
                                       stagebeam::spreadText, [store, ids](double v) {
                                           // The override is worked out for each fixture against
                                           // its own profile, so a selection of mixed types is not
                                           // measured by the first one's type.
                                           editBeamFixtures(*store, ids, [&](PatchedFixture& f) {
                                               f.beamAngle = stagebeam::spreadOverride(v, store->profile(f));
                                           });
                                       });
        spread->setToolTip(QStringLiteral("How wide its beam is drawn, edge to edge: a bar’s LEDs are often 15–25°, a par 25–40°"));
        body->addWidget(spread);
        // An unset falloff reads as 0, the low end of the slider.
        auto* falloff = new LevelSlider(context, QStringLiteral("Falloff"), first.beamFalloff.value_or(0), 0, 1,
                                        stagebeam::falloffText, [store, ids](double v) {
                                            editBeamFixtures(*store, ids, [&](PatchedFixture& f) { f.beamFalloff = stagebeam::falloffValue(v); });
                                        });
        falloff->setToolTip(QStringLiteral("How quickly its light dies away with distance: none runs the shaft to the floor; "
                                           "more fades it within a few meters, and dims where it lands"));
        body->addWidget(falloff);
        auto* row = new QHBoxLayout;
        auto* note = Kit::text(QStringLiteral("How the stage draws it; nothing’s sent to the light."), Fonts::system(12.5),
                               Color::textSecondary(), nullptr);
        note->setWordWrap(true);
        row->addWidget(note, 1);
        // One override on one covered fixture is enough to show the button. Selected fixtures that
        // the card does not cover have no say.
        const bool overridden = std::any_of(covered.begin(), covered.end(), [](const PatchedFixture* f) {
            return f->beamAngle.has_value() || f->beamFalloff.has_value();
        });
        if (overridden) {
            auto* reset = new QPushButton(QStringLiteral("As Its Type"));
            reset->setObjectName(QStringLiteral("asItsType"));
            reset->setFont(Fonts::system(12.5));
            reset->setToolTip(stagebeam::asItsTypeTip(typeAngle));
            QObject::connect(reset, &QPushButton::clicked, reset, [store, ids] {
                // Both optionals are emptied and not set to the type's numbers, so the sliders
                // then read the type's angle and a falloff of 0.
                editBeamFixtures(*store, ids, [](PatchedFixture& f) {
                    f.beamAngle.reset();
                    f.beamFalloff.reset();
                });
            });
            row->addWidget(reset);
        }
        body->addLayout(row);
    }, parent);
    return card;
}

}  // namespace lumora
