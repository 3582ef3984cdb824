/*
 * Draws the media search pictures by filling a throwaway folder with demo clips, indexing it, and
 * putting the search panel or the Media settings over the result. The store and the panel are
 * given the same search service, so a change of service has to reach both. The first service is
 * indexed before anything is drawn; a second, with no folders added, serves the empty pictures. At
 * the end the store lets go of its service, both indexes are closed and the folder is removed, in
 * that order.
 */
#include "app/SearchShots.h"

#include <memory>

#include <QDateTime>
#include <QDir>
#include <QUuid>
#include <QVBoxLayout>

#include "app/AppController.h"
#include "app/ScreensLookShots.h"
#include "app/SnapshotStore.h"
#include "media/DemoMedia.h"
#include "media/index/MediaIndexer.h"
#include "media/index/WordNetEmbedder.h"
#include "media/search/LumoraMediaSearch.h"
#include "media/search/MediaFolders.h"
#include "store/ShowStore.h"
#include "ui/kit/Snapshot.h"
#include "ui/media/MediaSearchPanel.h"
#include "ui/settings/MediaSettingsView.h"

namespace lumora {

namespace {

// Lets the main loop run until `done` says so or a minute has gone.
void waitForSearch(const std::function<bool()>& done) {
    // `done` is asked before each wait, so a finished index costs no delay. Running out of time is
    // not reported: the caller goes on and draws what has been indexed so far.
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + 60'000;
    while (!done() && QDateTime::currentMSecsSinceEpoch() < deadline) runLoopFor(50);
}

// The panel as a host embeds it, padded 12 on the panels' own background.
std::unique_ptr<QWidget> panelPicture(ShowStore& store, std::shared_ptr<LumoraMediaSearch> search, BackdropTarget target,
                                      const QString& text, const BackdropSearch::Filters& filters) {
    auto frame = std::make_unique<QWidget>();
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, QColor(21, 32, 42));
    frame->setPalette(pal);
    auto* pad = new QVBoxLayout(frame.get());
    pad->setContentsMargins(12, 12, 12, 12);
    MediaSearchPanelSetup setup;
    setup.target = std::move(target);
    setup.text = text;
    setup.filters = filters;
    pad->addWidget(new MediaSearchPanel(store, std::move(search), std::move(setup), frame.get()));
    return frame;
}

std::unique_ptr<QWidget> settingsPicture(ShowStore& store) {
    auto frame = std::make_unique<QWidget>();
    auto* pad = new QVBoxLayout(frame.get());
    pad->setContentsMargins(16, 16, 16, 16);
    // The callback hands back an empty list without opening a dialog.
    pad->addWidget(new MediaSettingsView(&store, [](QWidget*) { return QStringList{}; }, frame.get()));
    return frame;
}

// Folder settings live in memory, so each service starts with no folders from elsewhere and leaves
// none behind.
std::shared_ptr<LumoraMediaSearch> searchService(const QString& index, std::optional<QString> desktop) {
    return std::make_shared<LumoraMediaSearch>(index, std::make_unique<MemoryMediaFolderSettings>(), WordNetEmbedder::english(),
                                               MediaIndexer::defaultLabeller(), false, std::move(desktop));
}

}  // namespace

void shootMediaSearch(ShowStore& store, const QString& folder) {
    // A fresh UUID in the name keeps two runs from writing to, or removing, each other's folder.
    const QString temp = QDir::tempPath() + QStringLiteral("/Lumora-snapshot-search-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString mediaFolder = temp + QStringLiteral("/Motion Backgrounds");
    try {
        DemoMedia::write(DemoMedia::pieces(), mediaFolder);
    } catch (const std::exception&) {
        // The pictures still show the panel over whatever was written.
    }
    const std::shared_ptr<LumoraMediaSearch> first = searchService(temp + QStringLiteral("/Index"), std::nullopt);
    store.setMediaSearch(first);
    first->addFolders({mediaFolder});
    // Indexing goes on while the main loop runs; drawing sooner could show a sentence search with
    // only part of its results.
    waitForSearch([&] { return !first->running(); });

    const BackdropTarget wall{QStringLiteral("wall"), std::nullopt};
    const BackdropSearch::Filters defaults;
    writeMediaCard(store, folder, QStringLiteral("media-search.png"), 900, wall);
    writeSnapshot(panelPicture(store, first, wall, QStringLiteral("slow blue loops for a quiet song"), defaults),
                  QStringLiteral("media-search-sentence.png"), folder, 560, 640);
    writeSnapshot(panelPicture(store, first, BackdropTarget{QStringLiteral("wall"), QStringLiteral("left-column")}, {}, defaults),
                  QStringLiteral("media-search-column.png"), folder, 560, 420);

    // The washes lit red, at once.
    std::set<QUuid> washes;
    for (const PatchedFixture& f : store.show().fixtures) {
        const auto p = store.show().profiles.find(f.profileID);
        if (p != store.show().profiles.end() && p->second.kind == FixtureKind::wash) washes.insert(f.id);
    }
    store.setSelection(washes);
    // Whatever fade was set, or none, is kept and put back once the colour is in, so later changes
    // to the show fade as before.
    const std::optional<double> fade = store.fadeOverride();
    store.setFadeOverride(0.0);
    store.setIntensity(1);
    store.setColor(RGB{1.0, 0.1, 0.05});
    store.setFadeOverride(fade);
    BackdropSearch::Filters look;
    look.suitsScreen = false;
    look.colour = BackdropSearch::Filters::Colour::look();
    writeSnapshot(panelPicture(store, first, wall, {}, look), QStringLiteral("media-search-look.png"), folder, 560, 420);
    store.setSelection({});

    writeSnapshot(settingsPicture(store), QStringLiteral("settings-media.png"), folder, 672, 592);
    // The index and the desktop path are both new names under the temporary folder, so neither the
    // demo clips nor the user's own desktop can fill the empty pictures.
    const std::shared_ptr<LumoraMediaSearch> fresh = searchService(temp + QStringLiteral("/Fresh"), temp + QStringLiteral("/Desktop"));
    store.setMediaSearch(fresh);
    writeSnapshot(settingsPicture(store), QStringLiteral("settings-media-empty.png"), folder, 672, 592);
    writeSnapshot(panelPicture(store, fresh, wall, {}, defaults), QStringLiteral("media-search-empty.png"), folder, 560, 360);

    // The store must drop its service before the indexes close, and the indexes must close before
    // their folder is deleted.
    store.setMediaSearch(nullptr);
    for (const auto& search : {first, fresh}) {
        search->stop();
        search->closeIndex();
    }
    removeSnapshotFolder(temp);
}

}  // namespace lumora
