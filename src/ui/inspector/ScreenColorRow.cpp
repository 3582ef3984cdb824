/*
 * Builds a checkbox that turns screen colour on or off for the whole selection and, once at least
 * one selected fixture has it on, a status line below. The checkbox takes its state from the
 * selection at build time, and a click writes back to the store by fixture id. The status text
 * comes from one reading of the engine and does not refresh itself afterwards.
 */
#include "ui/inspector/ScreenColorRow.h"

#include <mutex>
#include <set>

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "engine/LightingEngine.h"
#include "screens/VistrelLink.h"
#include "store/ShowStore.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/media/ScreenColorStatus.h"

namespace lumora {

QWidget* screenColorRow(InspectorContext& context, QWidget* parent) {
    ShowStore& store = context.store;
    const std::vector<PatchedFixture>& selected = context.selected;
    const ScreenLayout& layout = store.show().screens;
    if (selected.empty() || !ScreenLayout::anyInRoom(layout.canvases)) return nullptr;
    // allOn can start true because the return above rules out an empty selection. A fixture with
    // no colorFromScreen value counts as off.
    bool allOn = true, someOn = false;
    std::set<QUuid> ids;
    for (const PatchedFixture& f : selected) {
        const bool on = f.colorFromScreen.value_or(false);
        allOn = allOn && on;
        someOn = someOn || on;
        ids.insert(f.id);
    }
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("screenColorRow"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* check = new QCheckBox(someOn && !allOn ? QStringLiteral("Take colour from the screen (some do)")
                                                 : QStringLiteral("Take colour from the screen"),
                                box);
    check->setObjectName(QStringLiteral("colourFromScreen"));
    check->setFont(Fonts::system(13.75));
    // A mixed selection shows unchecked. With one of three fixtures on, allOn is false and someOn
    // is true, so the first click sends true for all three ids.
    check->setChecked(allOn);
    check->setToolTip(QStringLiteral("For lights set into a screen: their colour follows the picture where they are. "
                                     "Their level stays the look's."));
    ShowStore* s = &store;
    QObject::connect(check, &QCheckBox::clicked, box, [s, ids](bool on) { s->setColorFromScreen(on, ids); });
    column->addWidget(check);
    if (!someOn) return box;

    std::map<QUuid, ScreenColorReading> readings;
    {
        // The states and the readings made from them share one time and one hold of the engine's
        // lock, so they belong together. The block ends before any widget is built, which keeps
        // the lock short.
        LightingEngine& engine = store.engine();
        const double t = store.uptime().uptime();
        std::lock_guard guard(engine.lock);
        LightingEngine::States states = engine.targetStates(t);
        readings = engine.screenColors(states, std::nullopt, std::nullopt, 0, t);
    }
    const VistrelLink* link = context.screensLink;
    const bool connected = link && link->status().kind() == VistrelLink::Status::Kind::connected;
    auto* status = Kit::text(screenColorStatus(selected, layout.canvases, readings, connected), Fonts::system(12.5),
                             Color::textSecondary(), box);
    status->setObjectName(QStringLiteral("screenColorStatus"));
    status->setWordWrap(true);
    column->addWidget(status);
    return box;
}

}  // namespace lumora
