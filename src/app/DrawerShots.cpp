/*
 * Fills a folder of its own under the temp directory with demo media, indexes it, and imports two
 * pieces into the show. It then walks the drawer through a series of states, calling `shoot` after
 * each one. Indexing and importing are waited on by running the main loop, because the later steps
 * read what they leave in the show and the index. The search object is shared with the store, so
 * it is taken out of the store before it is stopped and its folder deleted.
 */
#include "app/DrawerShots.h"

#include <memory>

#include <QDateTime>
#include <QDir>
#include <QUuid>

#include "app/AppController.h"
#include "app/SnapshotStore.h"
#include "media/DemoMedia.h"
#include "media/search/LumoraMediaSearch.h"
#include "model/screens/ScreenTemplate.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

// Lets the main loop run until `done` says so or a minute has gone.
void waitUntil(const std::function<bool()>& done) {
    // Running out of time is not reported: the caller goes on with whatever is ready by then.
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + 60'000;
    while (!done() && QDateTime::currentMSecsSinceEpoch() < deadline) runLoopFor(50);
}

}  // namespace

void shootMediaDrawer(ShowStore& store, const std::function<void(const QString& name)>& shoot) {
    // The fresh UUID keeps this run's media and index apart from those of another run.
    const QString temp = QDir::tempPath() + QStringLiteral("/Lumora-snapshot-drawer-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString mediaFolder = temp + QStringLiteral("/Motion Backgrounds");
    QStringList files;
    try {
        files = DemoMedia::write(DemoMedia::pieces(), mediaFolder);
    } catch (const std::exception&) {
        // Without demo media the pictures still show the drawer, empty.
        files.clear();
    }

    const std::shared_ptr<LumoraMediaSearch> search = AppController::makeMediaSearch(temp + QStringLiteral("/Index"), false);
    store.setMediaSearch(search);
    search->addFolders({mediaFolder});
    waitUntil([&] { return !search->running(); });

    bool imported = false;
    store.importMedia(files.mid(0, 2), [&](std::vector<MediaItem>, QStringList) { imported = true; });
    waitUntil([&] { return imported; });
    waitUntil([&] { return !search->running(); });

    const ScreenLayout wall = screenTemplateLayout(ScreenTemplate::videoWall, store.show().stage);
    store.setScreens(wall.canvases, wall.outputs, wall.inputs);
    if (!store.show().media.empty()) store.putMedia(store.show().media.front(), BackdropTarget{QStringLiteral("wall"), std::nullopt});

    MediaDrawer& drawer = store.drawer();
    drawer.toggle();
    // `front()` needs a non-empty list, so a show without media lights nothing.
    drawer.setLit(store.show().media.empty() ? std::nullopt : std::optional<QString>(store.show().media.front().sha256));
    shoot(QStringLiteral("drawer-window.png"));
    drawer.setHeight(380);
    shoot(QStringLiteral("drawer-window-tall.png"));
    drawer.setLit(std::nullopt);
    drawer.setText(QStringLiteral("blue"));
    shoot(QStringLiteral("drawer-search.png"));
    // The filters are undone one by one, so the loops picture is not also narrowed by "blue".
    drawer.setText({});
    drawer.setKind(MediaDrawerKind::loops);
    shoot(QStringLiteral("drawer-loops.png"));
    drawer.setKind(MediaDrawerKind::all);
    store.setMediaSearch(nullptr);
    shoot(QStringLiteral("drawer-no-search.png"));
    drawer.toggle();

    // The index lies inside `temp`, so it is stopped and closed before the folder goes; the local
    // pointer has kept the search alive since the store let go of it.
    search->stop();
    search->closeIndex();
    QDir(temp).removeRecursively();
}

}  // namespace lumora
