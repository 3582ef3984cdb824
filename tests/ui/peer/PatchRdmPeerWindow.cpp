// The patch window's RDM tab on the real network: the tab opens (which starts a discovery), and
// once the device named on the command line has a card with its details, the card sets its start
// address (the fixture patched at the old address moves with it), reads the device again, turns
// Identify on and off and sets its label. Every step waits at most 15 s; the whole run at most 60 s.
// Prints what the cards show and each step's outcome; exits 0 when every step happened, 1 otherwise.
// Usage: patch_rdm_peer UID OLD-ADDRESS NEW-ADDRESS LABEL
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include "dmx/RDMManager.h"
#include "dmx/RDMTransport.h"
#include "dmx/Scheduler.h"
#include "engine/LightingEngine.h"
#include "fixtures/BuiltInProfiles.h"
#include "fixtures/FixtureLibrary.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "ui/kit/Palette.h"
#include "ui/patch/PatchWindow.h"
#include "ui/patch/RdmTab.h"

using namespace lumora;

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyDarkAppearance(app);
    if (argc < 5) return 2;
    const std::optional<RDMUID> uid = RDMUID::fromText(QString::fromUtf8(argv[1]));
    const int oldAddress = QString::fromUtf8(argv[2]).toInt();
    const int newAddress = QString::fromUtf8(argv[3]).toInt();
    const QString label = QString::fromUtf8(argv[4]);
    if (!uid) return 2;

    InMemorySettingsStore settings;
    ShowStore::Options options;
    options.library = std::make_unique<FixtureLibrary>(QDir::tempPath() + "/lumora-peer-profiles");
    ShowStore::Environment env;
    env.settings = &settings;
    ShowStore store(std::move(options), std::move(env));
    // A fixture where the device starts, on universe 1 (Art-Net 0:0:0), for the address to move.
    store.addFixtures(builtInRGBPar(), builtInRGBPar().modes.front().name, 1, 1, oldAddress);
    OutputSettings on = store.show().output;
    on.enabled = true;
    store.setOutputSettings(on);
    store.engine().start(store.show().output);

    QtScheduler scheduler(&store);
    OutputRDMTransport transport(store.engine().output(), store.engine().queue(), store.uptime());
    RDMManager rdm(transport, scheduler, RDMUID::controller(settings));

    PatchWindow window(store, &rdm, {});
    window.show();
    window.setTab(PatchWindow::Tab::rdm);

    const auto cardOf = [&]() -> RdmDeviceCard* {
        for (RdmDeviceCard* card : window.rdmTab()->cards())
            if (card->shownDevice().uid == *uid && card->shownDevice().info) return card;
        return nullptr;
    };
    enum class Step { listed, addressSent, readBack, identifyOn, identifyOff, labelled, done };
    Step step = Step::listed;
    bool readDone = false;
    QElapsedTimer total, inStep;
    total.start();
    inStep.start();
    const auto next = [&](Step s) {
        step = s;
        inStep.restart();
    };
    QTimer check;
    check.setInterval(200);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (inStep.elapsed() > 15000 || total.elapsed() > 60000) {
            say(QStringLiteral("gave up at step %1").arg(int(step)));
            app.quit();
            return;
        }
        RdmDeviceCard* card = cardOf();
        if (!card) return;
        const RDMDevice& d = card->shownDevice();
        switch (step) {
        case Step::listed:
            say(QStringLiteral("devices: %1").arg(window.rdmTab()->cards().size()));
            for (RdmDeviceCard* c : window.rdmTab()->cards()) say(c->lines().join(QStringLiteral(" | ")));
            card->addressField()->setText(QString::number(newAddress));
            if (card->setButton()->isHidden()) say(QStringLiteral("no Set button"));
            card->setButton()->click();
            next(Step::addressSent);
            break;
        case Step::addressSent:
            if (d.info->startAddress != newAddress) return;
            say(QStringLiteral("address acknowledged: %1").arg(newAddress));
            rdm.readDetails(*uid, [&] { readDone = true; });
            next(Step::readBack);
            break;
        case Step::readBack:
            if (!readDone || d.info->startAddress != newAddress) return;
            say(QStringLiteral("read back: %1").arg(card->addressField()->text()));
            say(QStringLiteral("patched fixture at: %1").arg(store.show().fixtures.front().address));
            say(QStringLiteral("undo: %1").arg(window.undo()->canUndo() ? window.undo()->undoName() : QString()));
            card->identifyBox()->click();
            next(Step::identifyOn);
            break;
        case Step::identifyOn:
            if (!d.identifying) return;
            say(QStringLiteral("identify: %1").arg(card->identifyBox()->isChecked() ? "on" : "off"));
            card->identifyBox()->click();
            next(Step::identifyOff);
            break;
        case Step::identifyOff:
            if (d.identifying) return;
            say(QStringLiteral("identify: %1").arg(card->identifyBox()->isChecked() ? "on" : "off"));
            card->labelField()->setText(label);
            QTest::keyClick(card->labelField(), Qt::Key_Return);
            next(Step::labelled);
            break;
        case Step::labelled:
            if (d.label != label) return;
            say(QStringLiteral("label: %1").arg(card->labelField()->text()));
            next(Step::done);
            app.quit();
            break;
        case Step::done: break;
        }
    });
    check.start();
    app.exec();
    for (RdmDeviceCard* c : window.rdmTab()->cards())
        if (c->shownDevice().problem) say(QStringLiteral("problem: ") + *c->shownDevice().problem);
    store.engine().stop();
    return step == Step::done ? 0 : 1;
}
