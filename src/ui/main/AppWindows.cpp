/*
 * Keeps the application's secondary windows as guarded pointers in a map keyed by id. Opening goes
 * through bringUp, which makes a window only when its slot is empty, then shows it and brings it
 * to the front. The windows delete themselves on closing, which empties their slots, so the next
 * request builds a new one from the environment, devices and content set by then. Those setters
 * therefore have to run before the window they concern is opened.
 */
#include "ui/main/AppWindows.h"

#include <algorithm>

#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include "ui/busking/BuskingView.h"
#include "ui/main/LockOverlay.h"
#include "ui/room/RoomDrawingView.h"
#include "store/ShowStore.h"
#include "ui/kit/Palette.h"
#include "ui/settings/SettingsView.h"

namespace lumora {

std::optional<AppWindows::Scene> AppWindows::scene(const QString& id) {
    // The first size is the one the window opens at, the second the least it can be shrunk to.
    if (id == QLatin1String("busking")) return Scene{QStringLiteral("Busking"), {720, 760}, {620, 520}};
    if (id == QLatin1String("draw-room")) return Scene{QStringLiteral("Draw the Room"), {980, 720}, {760, 560}};
    if (id == QLatin1String("subscriptions")) return Scene{QStringLiteral("Subscriptions"), {1280, 900}, {900, 620}};
    return std::nullopt;
}

AppWindows::~AppWindows() {
    // The pointer is already null for a window that was closed or went with the main window, and
    // deleting null does nothing. Deleting a window clears its pointer but keeps the map entry, so
    // the loop stays valid.
    for (auto& [id, w] : windows) delete w.data();
}

QRect AppWindows::centredPlace(const QRect& over, QSize size, const QRect& screen) {
    QRect place(QPoint(), size);
    place.moveCenter(over.center());
    if (screen.isEmpty()) return place;
    // Inside the screen where it fits; a window larger than the screen keeps its top-left corner on it.
    place.moveLeft(std::max(screen.left(), std::min(place.left(), screen.right() + 1 - place.width())));
    // bottom() is the last row inside the screen, hence the + 1: with rows 0 to 1079, a window 760
    // high gets a top of at most 320.
    place.moveTop(std::max(screen.top(), std::min(place.top(), screen.bottom() + 1 - place.height())));
    return place;
}

QWidget* AppWindows::bringUp(const QString& key, const std::function<QWidget*()>& make) {
    // References into a std::map survive insertions, so the slot stays valid even if make() adds
    // another entry.
    QPointer<QWidget>& slot = windows[key];
    if (!slot) {
        slot = make();
        // A new window opens over the main one; reopened, it stays where the operator put it.
        if (mainWindow) {
            const QScreen* screen = mainWindow->screen();
            // Leaves out task bars and panels. Without a screen the empty rect makes centredPlace
            // skip the clamping.
            const QRect area = screen ? screen->availableGeometry() : QRect();
            slot->move(centredPlace(mainWindow->frameGeometry(), slot->size(), area).topLeft());
        }
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}

QWidget* AppWindows::open(const QString& id) {
    const std::optional<Scene> s = scene(id);
    if (!s) return nullptr;
    return bringUp(id, [&] {
        auto* w = new QWidget(mainWindow, Qt::Window);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowTitle(s->title);
        w->setMinimumSize(s->minimum);
        // bringUp centres the window by its size as soon as this function returns, so the size has
        // to be set in here.
        w->resize(s->size);
        w->setPalette(darkPalette());
        if (id == QLatin1String("busking")) {
            auto* fill = new QVBoxLayout(w);
            fill->setContentsMargins(0, 0, 0, 0);
            fill->addWidget(new BuskingView(store, buskingDevices, [] { return Date::now(); }, w));
        }
        // An empty function counts as no content, since calling one would throw.
        if (const auto made = contents.find(id); made != contents.end() && made->second) {
            auto* fill = new QVBoxLayout(w);
            fill->setContentsMargins(0, 0, 0, 0);
            fill->addWidget(made->second(w));
        }
        if (id == QLatin1String("draw-room")) {
            auto* fill = new QVBoxLayout(w);
            fill->setContentsMargins(0, 0, 0, 0);
            // Done registers its undo step where the stage form registers its own.
            fill->addWidget(new RoomDrawingView(store, settingsEnv ? settingsEnv->undo : nullptr,
                                                currentLengthUnit(store->settings()), RoomDrawing::Step::room, std::nullopt, w));
        }
        return w;
    });
}

QWidget* AppWindows::openSettings(const QString& tab) {
    QWidget* window = bringUp(QStringLiteral("settings"), [&] {
        // A copy, so the fallback store set below does not change settingsEnv.
        SettingsEnvironment env = settingsEnv.value_or(SettingsEnvironment{});
        if (!env.store) env.store = store;
        auto* w = new LockOverlay(store, new SettingsView(std::move(env)), mainWindow);
        // Given a parent, the widget would otherwise be drawn inside the main window instead of as
        // a window of its own.
        w->setWindowFlag(Qt::Window);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowTitle(QStringLiteral("Settings"));
        w->setFixedSize(kSettingsSize);
        // Closing loses nothing: every edit is already in the show. A key being recorded in the
        // Keyboard tab claims these keys first.
        for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
            QObject::connect(new QShortcut(key, w), &QShortcut::activated, w, &QWidget::close);
        return w;
    });
    // Runs for a window that was already open too, so asking for a tab switches to it. When no
    // page is found, the current one stays.
    if (!tab.isEmpty())
        if (auto* settings = window->findChild<SettingsView*>())
            if (QWidget* page = settings->tab(tab)) settings->tabs()->setCurrentWidget(page);
    return window;
}

QWidget* AppWindows::window(const QString& id) const {
    const auto it = windows.find(id);
    // Null for an id never opened and also for a closed window, whose entry remains with a cleared
    // pointer.
    return it == windows.end() ? nullptr : it->second.data();
}

}  // namespace lumora
