/*
 * Pictures the settings window tab by tab, the Screens settings and the keyboard settings, each
 * view built afresh and handed over to be drawn. The objects the views point to, such as the key
 * store, pairing and screens link, are locals of the function that draws them, so they must be
 * declared ahead of the views and outlast each picture. The tab pictures make their own demo show,
 * the Screens picture borrows the caller's store, and the keyboard pictures need no show.
 */
#include "app/SettingsShots.h"

#include <QDir>
#include <QUuid>
#include <QVBoxLayout>

#include "app/DemoShow.h"
#include "app/SnapshotStore.h"
#include "control/ControlPairing.h"
#include "engine/LightingEngine.h"
#include "fixtures/FixtureLibrary.h"
#include "keys/KeyEditing.h"
#include "keys/KeyShortcutStore.h"
#include "keys/LumoraShortcut.h"
#include "model/show/SettingsStore.h"
#include "screens/ScreensProtocol.h"
#include "screens/VistrelLauncher.h"
#include "screens/VistrelLink.h"
#include "screens/VistrelTokens.h"
#include "store/ShowStore.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Snapshot.h"
#include "ui/settings/KeyShortcutsSettings.h"
#include "ui/settings/KeyboardTexts.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/VistrelSettingsView.h"

namespace lumora {

namespace {

// The view in a frame of the settings window's size, padded 16 on the window's background.
std::unique_ptr<QWidget> framedSettings(QWidget* view) {
    auto frame = std::make_unique<QWidget>();
    frame->setAutoFillBackground(true);
    QPalette p = frame->palette();
    p.setColor(QPalette::Window, Color::panel());
    frame->setPalette(p);
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(16, 16, 16, 16);
    // The frame takes the view over as its child, so a caller passes a plain new and the view goes
    // when the frame does.
    view->setParent(frame.get());
    layout->addWidget(view);
    return frame;
}

// `modifiers` is a sum of bits: 1 control, 2 option, 4 shift, 8 command. So 12 is shift with
// command, 10 is option with command, and 0 is the bare key.
KeyCombo shotCombo(const char* key, int modifiers) {
    KeyModifiers m;
    if (modifiers & 1) m.insert(KeyModifiers::control());
    if (modifiers & 2) m.insert(KeyModifiers::option());
    if (modifiers & 4) m.insert(KeyModifiers::shift());
    if (modifiers & 8) m.insert(KeyModifiers::command());
    return KeyCombo(QString::fromLatin1(key), m);
}

}  // namespace

void shootSettingsTabs(const QString& folder) {
    SnapshotStore run;
    makeDemoShow(*run.store);
    run.startFrames();
    KeyShortcutStore keys(lumora_shortcuts::catalog(), nullptr, QStringLiteral("keyboardShortcuts"));
    ControlPairing pairing;
    const Date now = Date::now();
    // `code()` is read back in the next step, so a code has to be made first. The pairing is dated
    // three days back, 86400 × 3 = 259200 seconds before `now`, and a second code is then made so
    // that one is open when the tab is drawn.
    pairing.newCode(QStringLiteral("Orvane on Front of House"), now);
    pairing.pair(pairing.code()->code, QStringLiteral("shot-client"), QStringLiteral("Front of House"), Date{now.seconds - 86400 * 3});
    pairing.newCode(std::nullopt, now);

    SettingsEnvironment env;
    env.store = run.store.get();
    env.keys = &keys;
    env.pairing = &pairing;
    // The clock stands still at the moment the codes were made, so times read the same in each tab
    // picture however long drawing takes.
    env.now = [now] { return now; };
    const struct {
        const char* tab;
        const char* file;
    } shots[] = {{"Output", "settings-output.png"},
                 {"Tempo & MIDI", "settings-tempo.png"},
                 {"Stage", "settings-stage.png"},
                 {"Orvane", "settings-orvane.png"}};
    for (const auto& shot : shots) {
        auto view = std::make_unique<SettingsView>(env);
        view->tabs()->setCurrentWidget(view->tab(QString::fromUtf8(shot.tab)));
        writeSnapshot(std::move(view), QString::fromLatin1(shot.file), folder, 640, 560);
    }
    // The Orvane tab as --demo has it: the control API on 127.0.0.1 only, not announced.
    SettingsEnvironment demo = env;
    // Only these two answers differ from `env`; working on a copy leaves the other pictures
    // untouched.
    demo.announced = [] { return false; };
    demo.listening = [] { return ListenAddress{QHostAddress::LocalHost, 51770}; };
    auto orvane = std::make_unique<SettingsView>(demo);
    orvane->tabs()->setCurrentWidget(orvane->tab(QStringLiteral("Orvane")));
    writeSnapshot(std::move(orvane), QStringLiteral("settings-orvane-demo.png"), folder, 640, 560);
    // The Stage tab whole, its room and stage form included.
    auto stage = std::make_unique<SettingsView>(env);
    stage->tabs()->setCurrentWidget(stage->tab(QStringLiteral("Stage")));
    writeSnapshot(std::move(stage), QStringLiteral("settings-stage-room.png"), folder, 640, 980);
}

void shootScreensSettings(ShowStore& store, const QString& folder) {
    // A link made for this picture alone and never started, so it stays off.
    VistrelSettings settings = VistrelSettings::defaults();
    settings.place = VistrelSettings::Place::otherMac;
    settings.address = QStringLiteral("screens-pc.local");
    settings.serviceName.reset();
    settings.startWithLumora = true;
    settings.preloadMedia = true;
    settings.clientID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    VistrelLink::Services services;
    // Settings and tokens are held in memory, so drawing the tab neither reads nor changes the
    // user's own.
    services.settingsStore = std::make_shared<MemoryVistrelSettings>(settings);
    services.tokens = std::make_shared<MemoryVistrelTokens>();
    services.launcher = std::make_shared<NoVistrelLauncher>();
    services.tasks = &store.tasks();
    services.clock = &store.uptime();
    services.hostName = QStringLiteral("Lighting Computer");
    services.thisMacURL = vistrel::thisMac();
    VistrelLink link(std::move(services));
    writeSnapshot(framedSettings(new VistrelSettingsView(&link)), QStringLiteral("settings-screens.png"), folder, 672, 592);
}

void shootKeyboardSettings(const QString& folder) {
    // The catalogue's default keys, kept in memory only.
    KeyShortcutStore keys(lumora_shortcuts::catalog(), nullptr, QStringLiteral("keyboardShortcuts"));
    writeSnapshot(framedSettings(new KeyboardSettingsView(&keys)), QStringLiteral("settings-keyboard.png"), folder, 672, 592);
    {
        auto* editing = new KeyEditing(&keys);
        auto* pane = new KeyShortcutsSettings(editing, keyboard_texts::settingsIntro);
        // Making the pane the parent ties `editing` to it, so both go once the picture is written.
        editing->setParent(pane);
        auto frame = framedSettings(pane);
        // The whole list is drawn to its edges, so the padding of 16 that the frame came with is
        // taken away again.
        frame->layout()->setContentsMargins(0, 0, 0, 0);
        writeSnapshot(std::move(frame), QStringLiteral("settings-keyboard-all.png"), folder, 640, 2000);
    }
    // Command-D is offered Command-T, Shift-Command-B a bare B, and Shift-Command-B again
    // Option-Command-B. The one that is taken stands last, as the three share `keys` and a changed
    // key could show in a picture after it.
    const struct {
        const char* file;
        const char* action;
        KeyCombo replaced;
        KeyCombo pressed;
    } cases[] = {
        {"settings-keyboard-conflict.png", "vazari.clearSelection", shotCombo("d", 8), shotCombo("t", 8)},
        {"settings-keyboard-refused.png", "vazari.blackout", shotCombo("b", 12), shotCombo("b", 0)},
        {"settings-keyboard-changed.png", "vazari.blackout", shotCombo("b", 12), shotCombo("b", 10)},
    };
    for (const auto& c : cases) {
        auto* editing = new KeyEditing(&keys);
        auto* view = new KeyboardSettingsView(&keys, editing);
        editing->setParent(view);
        // `begin` comes first: the key press is taken as the answer for the action being edited.
        editing->begin(QString::fromLatin1(c.action), c.replaced);
        view->captureKey(c.pressed);
        writeSnapshot(framedSettings(view), QString::fromLatin1(c.file), folder, 672, 592);
    }
}

}  // namespace lumora
