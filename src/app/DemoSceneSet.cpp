/*
 * Fills a store with a demo show, a service list and the cues that follow it, for use without real
 * settings or a network. DemoStore owns what its store depends on; makeDemoServiceStore() adds the
 * show, scenes, presets and list in turn, and makeCopiesStore() then plays a whole past service
 * over the result. Many steps record whatever is live or selected at that moment, so reordering
 * them changes what gets saved.
 */
#include "app/DemoSceneSet.h"

#include <QDate>
#include <QDateTime>
#include <QDir>

#include "app/DemoShow.h"
#include "dmx/OfflineNetwork.h"
#include "engine/LightingEngine.h"
#include "fixtures/FixtureLibrary.h"
#include "model/scenes/SceneNames.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

// A fixture whose profile is not in the show is passed over, as its kind cannot be known.
void selectDemoWashes(ShowStore& store) {
    std::set<QUuid> washes;
    for (const PatchedFixture& f : store.show().fixtures) {
        const auto p = store.show().profiles.find(f.profileID);
        if (p != store.show().profiles.end() && p->second.kind == FixtureKind::wash) washes.insert(f.id);
    }
    store.setSelection(washes);
}

SharedSceneList demoService() {
    struct Item {
        const char* id;
        QString name;
        SceneType type;
    };
    const Item items[] = {{"c", QStringLiteral("Countdown"), SceneType::video},
                          {"w", QStringLiteral("Welcome"), SceneType::speaking},
                          {"s", QString::fromUtf8(demoSongTitles[0]), SceneType::worship},
                          {"g", QString::fromUtf8(demoSongTitles[1]), SceneType::worship},
                          {"m", QStringLiteral("Message"), SceneType::speaking},
                          {"r", QStringLiteral("Response"), SceneType::worship}};
    QStringList names;
    for (const Item& i : items) names << i.name;
    // The keys are worked out from all the names together and matched back by index, so names and
    // items must keep the same order.
    const std::vector<SceneLineageKey> lineages = SceneNames::lineageKeys(names);
    SharedSceneList list;
    list.version = 1;
    list.revision = 1;
    list.source = QStringLiteral("Orvane");
    list.show = SharedShowInfo{QStringLiteral("sun"), QStringLiteral("Sunday 9 AM"), QStringLiteral("weekly"),
                               std::nullopt, std::nullopt, QStringLiteral("2026-11-22")};
    for (size_t i = 0; i < std::size(items); ++i) {
        SharedScene s;
        s.id = QString::fromLatin1(items[i].id);
        s.name = items[i].name;
        s.type = items[i].type;
        s.order = int(i);
        s.lineage = lineages[i];
        if (items[i].type == SceneType::worship) s.bpm = 72;
        // Only this song gets parts, with ids such as "s.Verse 1". makeDemoServiceStore() picks
        // the same song by its place in the list, index 2.
        if (s.id == QLatin1String("s"))
            for (const char* section : {"Verse 1", "Chorus", "Bridge"})
                s.parts.push_back({s.id + QLatin1Char('.') + QLatin1String(section), QLatin1String(section), std::nullopt});
        list.scenes.push_back(std::move(s));
    }
    return list;
}

// Leaves the cue's live part unset; makeCopiesStore() fills it in itself, since the lineage
// travels there.
ShowStore::CueRequest demoCue(const SharedScene& item, Date at) {
    ShowStore::CueRequest cue;
    cue.name = item.name;
    cue.id = item.id;
    cue.type = item.type;
    cue.bpm = item.bpm;
    cue.at = at;
    return cue;
}

}  // namespace

void addDemoSceneSet(ShowStore& store) {
    if (store.show().scenes.empty()) return;
    // A copy, because the calls below change the show's scenes and a reference into that list
    // might not survive them. The base preset is taken from the live look, so this scene has to be
    // taken first.
    const VazarIcene first = store.show().scenes.front();
    store.takeScene(first.id, 0);
    LightPreset base = store.newPresetFromLive(QStringLiteral("Worship base"));
    base.types = {SceneType::worship};
    store.updatePreset(base);
    if (const std::optional<LightPreset> upTempo = store.newPresetBasedOn(base.id, QStringLiteral("Up-tempo songs"))) {
        // The first four fixtures in patch order, or all of them in a smaller show.
        std::set<QUuid> firstFour;
        for (const PatchedFixture& f : store.show().fixtures) {
            if (firstFour.size() == 4) break;
            firstFour.insert(f.id);
        }
        store.setSelection(firstFour);
        // Fixtures with selected cells are set cell by cell, with the cell numbers grouped under
        // their fixture; otherwise the fixtures are set whole. Either way the levels must be in
        // place before recordIntoPreset() stores them.
        if (!store.cellSelection().empty()) {
            std::map<QUuid, std::vector<int>> picked;
            for (const CellRef& c : store.cellSelection()) picked[c.fixture].push_back(c.cell);
            store.setCellIntensity(firstFour, picked, 1);
        } else {
            store.setSelectionIntensity(firstFour, 1);
        }
        store.recordIntoPreset(upTempo->id);
    }
    // Ids are gathered first and the types changed afterwards inside changeKeepingLooks(). Scenes
    // with a parent and the one named "Message" keep the type they have.
    std::vector<QUuid> typed;
    for (const VazarIcene& s : store.show().scenes)
        if (!s.parentID && s.name != QLatin1String("Message")) typed.push_back(s.id);
    store.changeKeepingLooks([&](ShowFile& show) {
        for (VazarIcene& s : show.scenes)
            if (std::ranges::find(typed, s.id) != typed.end()) s.sceneType = SceneType::worship;
    });
    store.scheduleSave();
    // Only the second gathered scene is built on presets, hence the check for two.
    if (typed.size() >= 2) store.buildOnPresets({typed[1]});
    // Taken again so that the set ends on the first scene, whatever the steps above left live.
    store.takeScene(first.id, 0);
    selectDemoWashes(store);
}

// The store gets bare pointers to the settings and the network, so both must live as long as it
// does. The media folder belongs to this object, while the profile folder is a fixed path that
// every DemoStore shares.
DemoStore::DemoStore() : settings(std::make_unique<InMemorySettingsStore>()), network(std::make_unique<OfflineNetwork>()) {
    ShowStore::Options options;
    options.library = std::make_unique<FixtureLibrary>(QDir::tempPath() + "/lumora-snapshot-profiles");
    options.mediaFolder = media.filePath(QStringLiteral("Media"));
    ShowStore::Environment env;
    env.settings = settings.get();
    env.network = network.get();
    store = std::make_unique<ShowStore>(std::move(options), std::move(env));
}

// The engine stops in the destructor's body, which runs before any member is destroyed, so the
// network and settings are still there while it stops.
DemoStore::~DemoStore() { store->engine().stop(); }

std::unique_ptr<DemoStore> makeDemoServiceStore(Date at) {
    auto demo = std::make_unique<DemoStore>();
    ShowStore& store = *demo->store;
    makeDemoShow(store);
    addDemoSceneSet(store);
    const SharedSceneList list = demoService();
    store.receiveOrvaneList(list, at);
    const SharedScene& song = list.scenes[2];
    if (const VazarIcene* answer = store.sceneForOrvane(song)) {
        // The id is copied out because the pointer leads into the store, and taking or saving
        // scenes below may invalidate it.
        const QUuid id = answer->id;
        store.takeScene(id, 0);
        std::set<QUuid> firstFour;
        for (const PatchedFixture& f : store.show().fixtures) {
            if (firstFour.size() == 4) break;
            firstFour.insert(f.id);
        }
        store.setSelection(firstFour);
        store.setSelectionIntensity(firstFour, 1);
        store.saveLiveAsScene(QStringLiteral("Chorus"), {}, id);
    }
    store.followCue(demoCue(song, at));
    // Uses the present time and not `at`, which makeCopiesStore() sets in the past.
    store.setOrvaneHeardAt(Date::now());
    return demo;
}

std::unique_ptr<DemoStore> makeCopiesStore() {
    QDate day = QDate::currentDate();
    // Steps back at least one day, so on a Sunday it lands on the Sunday a week before, and on a
    // Monday on yesterday.
    do day = day.addDays(-1);
    while (day.dayOfWeek() != Qt::Sunday);
    const Date sunday = Date::fromUnix(double(QDateTime(day, QTime(0, 0)).toSecsSinceEpoch()));
    // 14,400 s is four hours, so the list arrives on the evening before that Sunday's midnight.
    auto demo = makeDemoServiceStore(Date{sunday.seconds - 14'400});
    ShowStore& store = *demo->store;
    if (store.orvaneList()) {
        // Copied, so that following cues cannot disturb the list while it is being walked.
        const std::vector<SharedScene> items = store.orvaneList()->scenes;
        for (size_t i = 0; i < items.size(); ++i) {
            // 32,400 s is nine hours after midnight and items come 720 s, or 12 minutes, apart;
            // the sixth therefore falls one hour after the first.
            ShowStore::CueRequest cue = demoCue(items[i], Date{sunday.seconds + 32'400 + double(i) * 720});
            SharedSceneLive live;
            live.sceneID = items[i].id;
            live.sceneName = items[i].name;
            live.lineage = items[i].lineage;
            live.type = items[i].type;
            cue.live = live;
            store.followCue(cue);
        }
    }
    store.setOrvaneHeardAt(Date::now());
    return demo;
}

}  // namespace lumora
