// Pictures of the main window and its parts over a small demo-like rig, written to a test folder
// (LUMORA_UI_SNAPSHOTS keeps them to look at). Each must open as a picture of its size with
// something drawn in it.
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QImage>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "store/ShowStore.h"
#include "ui/stage/Banners.h"
#include "ui/main/LockOverlay.h"
#include "ui/kit/NameSheet.h"
#include "ui/main/MainView.h"
#include "ui/main/OutputPill.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Snapshot.h"
#include "ui/stage/StageArea.h"
#include "ui/timeline/TimelineViews.h"
#include "ui/main/TopBar.h"
#include "UiTestSupport.h"
#include "WindowTestSupport.h"

using namespace lumora;

namespace {

// The temporary folder is removed with its QTemporaryDir, so temp must live as long as the
// returned path is used.
QString keptFolder(const QTemporaryDir& temp) {
    const QString kept = qEnvironmentVariable("LUMORA_UI_SNAPSHOTS");
    if (kept.isEmpty()) return temp.path();
    QDir().mkpath(kept);
    return kept;
}

void fillDemoRig(ShowStore& store) {
    std::vector<PatchedFixture> fixtures;
    // Each fixture takes five channels, so a step of 5 packs them end to end: addresses 1, 6, 11
    // and on to 36, the last ending at 40. A smaller step would overlap them.
    for (int i = 0; i < 8; ++i) fixtures.push_back(uitest::patched(i + 1, i < 4 ? "Front wash" : "Spot", 1, 1 + 5 * i));
    ShowFile show = uitest::rigWith(fixtures, {UniverseRoute(1)});
    // The ids are made at random by patched(), so the group must take them from these same
    // fixtures. That is why the vector is copied into rigWith above and not moved.
    show.groups.push_back(FixtureGroup{QUuid::createUuid(), "Front wash", {fixtures[0].id, fixtures[1].id}, std::nullopt});
    store.setShow(show);
}

// Reads the picture back from disk, so it checks what was really written. The ASSERT leaves only
// this helper: a missing file fails its own shot and the remaining ones are still checked.
void expectPicture(const QString& folder, const QString& name, QSize size) {
    SCOPED_TRACE(name.toStdString());
    const QImage picture(QDir(folder).filePath(name));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), size);
    // Something is drawn: more than one colour in the picture.
    const QRgb first = picture.pixel(0, 0);
    // Samples every third pixel both ways against the top left corner and stops at the first
    // difference. A blank widget, one flat colour, fails; detail that falls between the samples
    // can be missed.
    bool varied = false;
    for (int y = 0; y < picture.height() && !varied; y += 3)
        for (int x = 0; x < picture.width() && !varied; x += 3) varied = picture.pixel(x, y) != first;
    EXPECT_TRUE(varied);
}

constexpr std::chrono::milliseconds kSettle{30};

// The two flags are independent: with both set, the output has sent 1200 packets and now reports
// an error.
OutputPill::State outputState(bool enabled, bool error) {
    OutputPill::State s;
    s.output.enabled = enabled;
    s.output.universes = {UniverseRoute(1)};
    s.status.enabled = enabled;
    s.status.packetsSent = enabled ? 1200 : 0;
    if (error) {
        s.status.lastError = QStringLiteral("Network is unreachable");
        s.status.lastErrorAt = 999;
    }
    return s;
}

// Puts together a whole timeline from its real parts. The time is passed in and captured by value,
// so the clocks stand still and the picture does not depend on when it is taken. Widgets made with
// new are added to the layout, which makes the card their parent and so their owner.
std::unique_ptr<QWidget> timelineCard(double now) {
    auto card = std::make_unique<QWidget>();
    // A plain QWidget paints no background of its own as a child, so the panel colour is set in
    // the palette and filled from there.
    card->setAutoFillBackground(true);
    QPalette pal = card->palette();
    pal.setColor(QPalette::Window, Color::panel());
    card->setPalette(pal);
    auto* column = new QVBoxLayout(card.get());
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);
    const auto at = [](int h, int m) { return QDateTime(QDate(2026, 12, 20), QTime(h, m)); };
    // The items cover what changes a row's look: sub-items, missing details, different symbols and
    // colours, and one name too long for its row.
    std::vector<RunItem> items{
        {"sparkles", Color::accent(), "1", "Walk-in", false, at(9, 0), false, "Warm amber · 3 looks"},
        {"music.note", Color::warning(), "2", "Worship set", false, at(9, 5), false, "4 songs"},
        {"music.note", Color::warning(), "2.1", "Song one", true, at(9, 5), false, {}},
        {"music.note", Color::warning(), "2.2", "A song whose name is much too long to fit on its row at all", true,
         at(9, 9), true, {}},
        {"light.beam", Color::ok(), "3", "Announcements and welcome", false, at(9, 20), true, "Side light"},
        {"scope", Color::alert(), "4", "Sermon", false, at(9, 30), false, {}},
    };
    // Index 3 is the long-named sub-item, so the live row is also the one with the least room, and
    // "Worship set" above it has its group on air.
    const auto rows = TimelineRows::build(items, 3);
    for (size_t i = 0; i < rows.size(); ++i) {
        QWidget* accessories = nullptr;
        // Row 1 is the parent of the two sub-items, hence the count of 2.
        if (i == 1) accessories = new TimelineGroupToggle(2, true, true, Color::warning(), "sub-scene");
        QWidget* detail = nullptr;
        QWidget* bar = nullptr;
        if (rows[i].isLiveRow) {
            // The item began 205 s before now with 300 s planned, so the clock reads 03:25 /
            // ~05:00 and the bar is about two thirds full. Clock and bar share the one function
            // and cannot differ.
            const auto timing = [now] { return std::optional<Timeline::LiveTiming>({now - 205, 300, true}); };
            detail = new TimelineLiveClock(timing, QString("Verse 2"), [now] { return now; });
            bar = new TimelineLiveBar(timing, [now] { return now; });
        }
        column->addWidget(new TimelineRow(rows[i], detail, accessories, nullptr, bar));
    }
    column->addStretch(1);
    auto* next = new TimelineNextButton("Next", TimelineNextButton::Next{"light.beam", Color::ok(), "Announcements"},
                                       TimelineNextButton::Due{"due 9:20 AM", true}, "Bring up its lighting");
    // A start 1265 s ago makes the footer read 21:05.
    column->addWidget(new TimelineFooter(next, new TimelineHoldButton(false, "Hold the cues"),
                                         [now] { return std::optional<double>(now - 1265); }, "Elapsed", true,
                                         [now] { return now; }));
    return card;
}

}  // namespace

TEST(WindowSnapshots, TheMainWindowAndItsPartsDrawAsPictures) {
    QTemporaryDir temp;
    const QString folder = keptFolder(temp);
    // The widget comes from a function, so each is built only when its turn comes in the loop
    // below and not all together up front.
    struct Shot {
        QString name;
        QSize size;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    // Views are built on a window's environment, so every window is kept here until the test ends.
    // Holding them by pointer keeps their addresses fixed when the vector grows, which matters
    // because world() hands out plain pointers.
    std::vector<std::unique_ptr<uitest::Window>> worlds;
    const auto world = [&](bool rig) {
        worlds.push_back(std::make_unique<uitest::Window>());
        if (rig) fillDemoRig(worlds.back()->store());
        return worlds.back().get();
    };
    const auto mainView = [&](bool rig, std::function<void(uitest::Window&, MainView&)> setUp) {
        // The returned function runs long after mainView has returned, so rig and setUp are copied
        // into it. Only world is held by reference, as it lives to the end of the test.
        return [=, &world]() -> std::unique_ptr<QWidget> {
            uitest::Window* w = world(rig);
            auto view = std::make_unique<MainView>(w->env, false);
            // A shot without preparation passes an empty function, and calling one of those would
            // throw.
            if (setUp) setUp(*w, *view);
            return view;
        };
    };
    const auto topBar = [&](std::function<void(uitest::Window&, TopBar&)> setUp) {
        return [=, &world]() -> std::unique_ptr<QWidget> {
            // Top bar shots always use the demo rig. The set-up runs after the bar is built, so
            // these pictures also depend on the bar following its store.
            uitest::Window* w = world(true);
            auto bar = std::make_unique<TopBar>(w->env);
            if (setUp) setUp(*w, *bar);
            return bar;
        };
    };
    const auto pill = [](bool enabled, bool error) {
        return [=](uitest::Window&, TopBar& bar) {
            // The flags are copied because the pill calls this function later, when pill() has
            // returned.
            bar.outputPill()->setSource([=] { return outputState(enabled, error); });
        };
    };
    const QSize window(1440, 900);
    const QSize bar(1440, 56);
    // The main window is drawn at a roomy and a narrow size. The narrow shots combine states,
    // blind with the monitor or layout editing, because that is where space runs short.
    const std::vector<Shot> shots{
        {"main-window.png", window, mainView(true, [](uitest::Window&, MainView& v) { v.state()->setShowMonitor(true); })},
        {"main-window-empty.png", window, mainView(false, {})},
        {"main-window-blind.png", window, mainView(true, [](uitest::Window& w, MainView&) { w.store().enterBlind(); })},
        {"main-window-locked.png", window, mainView(true, [](uitest::Window& w, MainView&) { w.store().setLocked(true); })},
        {"main-window-editing.png", window, mainView(true, [](uitest::Window&, MainView& v) { v.state()->setEditingLayout(true); })},
        {"main-window-pairing.png", window, mainView(true, [](uitest::Window& w, MainView&) {
             // The device name carries an apostrophe and tags, so the picture shows how the banner
             // draws a name that looks like markup. MIDI learning is started too, to have both
             // banners up together.
             w.pairing.newCode(QString("Pastor Dan's <i>iPad</i>"), w.now);
             w.store().setLearning(MidiTrigger::Action{MidiTrigger::Action::Blackout{}});
         })},
        {"main-window-narrow.png", QSize(1100, 680), mainView(true, [](uitest::Window& w, MainView& v) {
             w.store().enterBlind();
             v.state()->setShowMonitor(true);
         })},
        {"main-window-narrow-editing.png", QSize(1100, 680),
         mainView(true, [](uitest::Window&, MainView& v) { v.state()->setEditingLayout(true); })},
        {"topbar-paused.png", bar, topBar(pill(false, false))},
        {"topbar-sending.png", bar, topBar(pill(true, false))},
        {"topbar-error.png", bar, topBar(pill(true, true))},
        {"topbar-blind.png", bar, topBar([](uitest::Window& w, TopBar&) { w.store().enterBlind(); })},
        {"topbar-blackout.png", bar, topBar([](uitest::Window& w, TopBar& b) {
             // Shows a lit blackout beside sliders in mid travel: 2.5 s sits at the root of
             // 2.5/30, about 0.29.
             w.store().setBlackout(true);
             w.store().setLiveFadeSeconds(2.5);
             w.store().setGrandMaster(0.8);
             b.setShowMonitor(true);
         })},
        {"topbar-locked.png", bar, topBar([](uitest::Window& w, TopBar&) { w.store().setLocked(true); })},
        {"banners.png", QSize(900, 420), [&]() -> std::unique_ptr<QWidget> {
             uitest::Window* w = world(false);
             w->pairing.newCode(QString("Anna's phone"), w->now);
             auto host = std::make_unique<QWidget>();
             host->setAutoFillBackground(true);
             auto* column = new QVBoxLayout(host.get());
             column->setSpacing(14);
             column->addWidget(new BlindBanner(w->env), 0, Qt::AlignHCenter);
             column->addWidget(new PairingBanner(w->env), 0, Qt::AlignHCenter);
             // Learning has to be under way for this banner to have something to say.
             w->store().setLearning(MidiTrigger::Action{MidiTrigger::Action::Tap{}});
             column->addWidget(new MidiLearnBanner(w->env), 0, Qt::AlignHCenter);
             // The result of a finished learn needs a store that is not learning, so the second
             // banner gets a window of its own. The message is stamped with that window's own
             // time, making it just received.
             uitest::Window* learned = world(false);
             learned->store().setLastMidi(
                 ShowStore::LastMidi{{MidiMessage::Kind::note, 0, 60}, "Learned Blackout", learned->now});
             column->addWidget(new MidiLearnBanner(learned->env), 0, Qt::AlignHCenter);
             column->addWidget(new EmptyRig, 0, Qt::AlignHCenter);
             return host;
         }},
        {"timeline.png", QSize(440, 640), [] { return timelineCard(800'000'000); }},
        {"name-sheet.png", QSize(320, 190), [] {
             NameRequest request;
             request.title = "Rename Scene";
             request.name = "Walk-in";
             request.action = "Rename";
             // Long enough to need wrapping at the sheet's width of 320.
             request.message = "The name shows in the run of show and on the controller app.";
             return std::make_unique<NameSheet>(request);
         }},
        {"menu.png", QSize(280, 150), [] {
             // A menu as the menu bar opens it: enabled items, then ones disabled while locked.
             auto host = std::make_unique<QWidget>();
             auto* column = new QVBoxLayout(host.get());
             column->setContentsMargins(10, 10, 10, 10);
             auto* menu = new QMenu(host.get());
             // A QMenu is normally a popup window of its own and would be left out of the host's
             // picture. As a plain widget it is laid out and drawn inside the host.
             menu->setWindowFlags(Qt::Widget);
             menu->addAction("Tap Tempo")->setShortcut(QKeySequence("Ctrl+T"));
             menu->addAction("Blackout")->setShortcut(QKeySequence("Ctrl+Shift+B"));
             menu->addSeparator();
             menu->addAction("Find Media…")->setEnabled(false);
             menu->addAction("Busking…")->setEnabled(false);
             column->addWidget(menu);
             column->addStretch(1);
             return host;
         }},
        {"blind-symbols.png", QSize(300, 80), [] {
             // Blind's symbols on their button faces, at the button's size and larger.
             auto host = std::make_unique<QWidget>();
             auto* row = new QHBoxLayout(host.get());
             for (int size : {16, 20, 32}) {
                 for (bool on : {false, true}) {
                     auto* face = new QLabel;
                     face->setAutoFillBackground(true);
                     QPalette pal = face->palette();
                     pal.setColor(QPalette::Window, on ? Color::warning() : Color::raised());
                     face->setPalette(pal);
                     // Drawn at twice the size and then marked with a pixel ratio of 2, so a
                     // 16-point symbol has 32 pixels but still takes 16 points. Without the ratio
                     // it would be too big for its face, which is only 8 points larger than the
                     // symbol.
                     QPixmap symbol = Icons::pixmap(on ? "eye.slash.fill" : "eye.slash",
                                                    on ? Color::appBackground() : Color::textPrimary(), 2 * size);
                     symbol.setDevicePixelRatio(2);
                     face->setPixmap(symbol);
                     face->setFixedSize(size + 8, size + 8);
                     face->setAlignment(Qt::AlignCenter);
                     row->addWidget(face);
                 }
             }
             return host;
         }},
        {"settings-locked.png", QSize(640, 560), [&]() -> std::unique_ptr<QWidget> {
             uitest::Window* w = world(false);
             w->store().setLocked(true);
             auto* settings = new QLabel("Output, tempo and control settings");
             settings->setAlignment(Qt::AlignTop | Qt::AlignLeft);
             settings->setMargin(20);
             // The overlay is given the address of the store, which stays valid because the window
             // is kept in worlds.
             return std::make_unique<LockOverlay>(&w->store(), settings);
         }},
    };
    // Each picture is checked straight after it is written, so a failure is reported under the
    // name of its shot.
    for (const Shot& s : shots) {
        writeSnapshot(s.make(), s.name, folder, s.size.width(), s.size.height(), kSettle);
        expectPicture(folder, s.name, s.size);
    }
}
