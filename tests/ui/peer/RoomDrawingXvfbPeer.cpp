// The "Draw the Room" window on a real X server (Xvfb with openbox), drawn with real pointer
// clicks and the Return key (xdotool) as a person draws: a room of five walls, the stage redrawn
// as a triangle, a width typed, Done; then one Undo puts the stage back. Prints "ok:"/"FAIL:" lines
// and ends with the number of failures. Set up by room_drawing_xvfb_peer_test.sh.
#include <functional>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "XvfbPeerSteps.h"
#include "model/geometry/PlanMap.h"
#include "model/show/ShowFile.h"
#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "support/QuietStore.h"
#include "ui/kit/Palette.h"
#include "ui/main/AppWindows.h"
#include "ui/room/RoomDrawingView.h"
#include "ui/settings/SettingsEnvironment.h"

namespace lumora::roomdrawingpeer {

using namespace xvfbpeer;

// The wizard's canvas takes each click before the next lands.
void clickAndSettle(QPoint global) {
    clickAt(global);
    QTest::qWait(60);
}

void clickOnAndSettle(QWidget* widget) { clickAndSettle(widget->mapToGlobal(widget->rect().center())); }

void key(const QString& name) {
    xdotool({QStringLiteral("key"), name});
    QTest::qWait(60);
}

// Clicks plan corners on the canvas where the operator sees them, then closes with Return.
void drawWith(RoomDrawingView* view, const std::vector<PlanPoint>& corners) {
    clickOnAndSettle(view->findChild<QPushButton*>(QStringLiteral("roomClear")));
    for (const PlanPoint& p : corners) {
        PlanCanvas* canvas = view->canvas();
        clickAndSettle(canvas->mapToGlobal(canvas->map().point(p).toPoint()));
    }
    key(QStringLiteral("Return"));
}

int run() {
    test::QuietStore h;
    h.store->setShow(ShowFile::empty());
    const Stage before = h.store->show().stage;
    const auto undo = std::make_shared<UndoRegistrar>();
    AppWindows windows(h.store.get());
    SettingsEnvironment env;
    env.store = h.store.get();
    env.undo = undo;
    windows.setSettingsEnvironment(env);
    QPointer<QWidget> window = windows.open(QStringLiteral("draw-room"));
    if (!check(window && QTest::qWaitForWindowExposed(window), QStringLiteral("the Draw the Room window is on the screen"))) return failures;
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window->winId())});
    check(window->windowTitle() == QStringLiteral("Draw the Room"), QStringLiteral("its title is “Draw the Room”"));
    auto* view = window->findChild<RoomDrawingView*>();
    if (!check(view != nullptr, QStringLiteral("it holds the wizard"))) return failures;

    // Each corner where the view shows it: the view frames what is drawn so far.
    drawWith(view, {{-8, 0}, {8, 0}, {8, 14}, {-8, 14}, {-10, 7}});
    const PlanShape room = view->drawing().room();
    check(room.closed && room.points.size() == 5, QStringLiteral("five clicks and Return close a room of five corners (%1 corners, %2)")
                                                      .arg(room.points.size())
                                                      .arg(room.closed ? "closed" : "open"));
    screenshot(QStringLiteral("room.png"));
    auto* next = view->findChild<QPushButton*>(QStringLiteral("roomNext"));
    clickOnAndSettle(next);
    check(view->drawing().step() == RoomDrawing::Step::stage, QStringLiteral("Next goes on to the stage"));

    drawWith(view, {{-4, 0}, {4, 0}, {0, 5}});
    const PlanShape deck = view->drawing().deck();
    check(deck.closed && deck.points.size() == 3, QStringLiteral("three clicks and Return close a triangular stage"));
    screenshot(QStringLiteral("stage.png"));
    clickOnAndSettle(next);
    check(view->drawing().step() == RoomDrawing::Step::size, QStringLiteral("Next goes on to the sizes"));

    auto* width = view->findChild<QLineEdit*>(QStringLiteral("roomWidth"));
    if (!check(width != nullptr, QStringLiteral("the room's width can be typed"))) return failures;
    clickOnAndSettle(width);
    key(QStringLiteral("ctrl+a"));
    xdotool({QStringLiteral("type"), QStringLiteral("24")});
    key(QStringLiteral("Return"));
    screenshot(QStringLiteral("size.png"));
    clickOnAndSettle(next);
    waitFor([&] { return !window || !window->isVisible(); }, 3000);
    const Stage& after = h.store->show().stage;
    check(after.room == Stage::Room::drawn && after.roomDrawing.size() == 5 && after.deckDrawing.size() == 3,
          QStringLiteral("Done installs the drawn room and stage"));
    check(std::abs(after.roomWidth - 24) < 1e-9, QStringLiteral("at the typed width of 24 m"));
    check(!window || !window->isVisible(), QStringLiteral("Done closes the window"));
    check(undo->undoName() == QStringLiteral("Draw the Room"), QStringLiteral("one undo step named “Draw the Room”"));
    undo->undo();
    check(h.store->show().stage == before, QStringLiteral("Undo puts the stage from before back"));
    return failures;
}

}  // namespace lumora::roomdrawingpeer

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    lumora::applyDarkAppearance(app);
    return lumora::roomdrawingpeer::run();
}
