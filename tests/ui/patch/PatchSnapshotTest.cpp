// The add-fixture sheet with its placing pane and the RDM tab with three devices, drawn offscreen
// (LUMORA_UI_SNAPSHOTS keeps the pictures to look at).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTemporaryDir>

#include "WindowTestSupport.h"
#include "dmx/FakeRDMTransport.h"
#include "fixtures/BuiltInProfiles.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "support/ManualClock.h"
#include "support/ManualScheduler.h"
#include "ui/kit/Snapshot.h"
#include "ui/patch/AddFixtureSheet.h"
#include "ui/patch/PatchWindow.h"
#include "ui/patch/RdmTab.h"
#include "ui/patch/logic/PatchTableModel.h"

using namespace lumora;

namespace {

// With the variable unset or empty, the pictures go to the temporary folder, which QTemporaryDir
// removes at the end of the test. So temp has to outlive every use of the returned path. A kept
// folder is made together with its missing parents.
QString patchPictureFolder(const QTemporaryDir& temp) {
    const QString kept = qEnvironmentVariable("LUMORA_UI_SNAPSHOTS");
    if (kept.isEmpty()) return temp.path();
    QDir().mkpath(kept);
    return kept;
}

// Builds a device's 19-byte info answer by hand. Two-byte values go high byte first: a start of
// 300 becomes 1 and 44, since 1 × 256 + 44 = 300. personalityCount has a single byte, so it must
// stay below 256.
Bytes patchShotDeviceInfo(int footprint, int personalityCount, int start) {
    return {0x01, 0x00, 0x00, 0x10, 0x01, 0x01, 0, 0, 0, 1, uint8_t(footprint >> 8), uint8_t(footprint),
            1, uint8_t(personalityCount), uint8_t(start >> 8), uint8_t(start), 0, 0, 0};
}

}  // namespace

TEST(PatchSnapshots, TheAddSheetAndTheRdmTabDraw) {
    QTemporaryDir temp;
    const QString folder = patchPictureFolder(temp);
    uitest::Window w;
    ShowStore& store = w.store();
    // Patched before anything is drawn, because the RDM part below copies fixture 0's address and
    // mode width into the device that has to match it.
    store.addFixtures(builtInMovingWash(), builtInMovingWash().modes.front().name, 4, 1);
    // The keys as the application's store has them, for the footer's Edit Layout key.
    store.setKeys(std::make_shared<KeyShortcutStore>(lumora_shortcuts::catalog(), nullptr, "keyboardShortcuts"));

    auto sheet = std::make_unique<AddFixtureSheet>(store, std::nullopt);
    sheet->searchField()->setText("moving");
    ASSERT_TRUE(sheet->pick(builtInMovingWash().id));
    sheet->pane()->countField()->setValue(4);
    // The sheet is handed over with std::move, so nothing may touch it afterwards. Reading the
    // file back catches a picture that was not written or does not decode; it says nothing about
    // how the picture looks.
    writeSnapshot(std::move(sheet), "patch-add-sheet.png", folder, 900, 760);
    EXPECT_FALSE(QImage(QDir(folder).filePath("patch-add-sheet.png")).isNull());

    // A generic fixture built as a donut: the picker, the shape's drawing and its fields.
    auto donut = std::make_unique<AddFixtureSheet>(store, std::nullopt);
    donut->searchField()->setText("rgb donut");
    ASSERT_TRUE(donut->pick("generic"));
    donut->pane()->builtAsButton("Donut")->click();
    writeSnapshot(std::move(donut), "patch-add-donut.png", folder, 900, 760);
    EXPECT_FALSE(QImage(QDir(folder).filePath("patch-add-donut.png")).isNull());

    // Three devices behind one node on the show's universe 1: one patched, one not, one unread.
    ManualClock clock{100};
    ManualScheduler scheduler{clock};
    test::FakeRDMTransport net;
    // Declared after net and scheduler, so it is destroyed before the two objects it was given.
    RDMManager rdm(net, scheduler, {0x7FF0, 1});
    const int washWidth = int(builtInMovingWash().modes.front().channels.size());
    const RDMUID patched{0x7A70, 1}, loose{0x7A70, 2}, quiet{0x0102, 7};
    test::FakeRDMDevice a;
    a.uid = patched;
    // Device a reports the same start and the same number of slots as fixture 0. That agreement is
    // what makes it the patched one of the three.
    a.getData[0x0060] = patchShotDeviceInfo(washWidth, 1, store.show().fixtures[0].address);
    a.getData[0x0080] = Bytes{'M', 'o', 'v', 'i', 'n', 'g', ' ', 'w', 'a', 's', 'h'};
    test::FakeRDMDevice b;
    b.uid = loose;
    b.getData[0x0060] = patchShotDeviceInfo(16, 3, 300);
    b.getData[0x0080] = Bytes{'S', 'p', 'o', 't', ' ', '2', '0', '0'};
    test::FakeRDMDevice c;
    c.uid = quiet;
    // An empty optional stands for no reply, so this device is known by its UID alone.
    c.answer = [](const RDMPacket&) { return std::optional<RDMPacket>(); };
    for (test::FakeRDMDevice d : {a, b, c}) {
        d.port = 0;  // the show's universe 1 goes out on Art-Net 0:0:0
        net.add(d);
    }
    bool done = false;
    rdm.discover(store.show().output.universes, false, [&] { done = true; });
    // The node's device list is handed in directly instead of arriving over a network. The 3 has
    // to agree with the number of UIDs listed.
    rdm.handle(DMXOutput::RDMIncoming::todFrom({{0}, 3, {patched, loose, quiet}}, "10.0.0.5"));
    // At most 200 rounds of half a second, 100 seconds on the manual clock, so a discovery that
    // never ends fails at the assertion below instead of hanging. Replies are delivered before the
    // clock moves on.
    for (int i = 0; i < 200 && !done; ++i) {
        net.answerAll(rdm);
        scheduler.advance(0.5);
    }
    ASSERT_TRUE(done);
    auto window = std::make_unique<PatchWindow>(store, &rdm, std::set<QUuid>{}, nullptr);
    window->setTab(PatchWindow::Tab::rdm);
    for (int i = 0; i < 20; ++i) {
        net.answerAll(rdm);
        scheduler.advance(0.5);
    }
    QCoreApplication::processEvents();
    window->rdmTab()->rebuild();
    // The device that never answers still gets its card, hence three and not two.
    EXPECT_EQ(window->rdmTab()->cards().size(), 3u);
    writeSnapshot(std::move(window), "patch-rdm.png", folder, 1416, 640);
    EXPECT_FALSE(QImage(QDir(folder).filePath("patch-rdm.png")).isNull());
}

// What a refused entry looks like: the sheet's one line with Add off, and a patch cell's reason.
TEST(PatchSnapshots, RefusedEntriesDraw) {
    QTemporaryDir temp;
    const QString folder = patchPictureFolder(temp);
    uitest::Window w;
    ShowStore& store = w.store();
    store.addFixtures(builtInRGBPar(), builtInRGBPar().modes.front().name, 8, 1);

    auto sheet = std::make_unique<AddFixtureSheet>(store, std::nullopt);
    ASSERT_TRUE(sheet->pick(builtInMovingSpot().id));
    sheet->pane()->countField()->selectAll();
    // Typed over the selected value as an operator would, which lets 200 stand in the field
    // although 64 is the most at a time.
    QTest::keyClicks(sheet->pane()->countField(), "200");
    sheet->pane()->addressField()->setText("abc");
    EXPECT_FALSE(sheet->pane()->addButton()->isEnabled());
    writeSnapshot(std::move(sheet), "patch-add-refused.png", folder, 900, 760);
    EXPECT_FALSE(QImage(QDir(folder).filePath("patch-add-refused.png")).isNull());

    InMemorySettingsStore sorts;
    auto window = std::make_unique<PatchWindow>(store, nullptr, std::set<QUuid>{}, &sorts);
    window->resize(1416, 640);
    window->show();
    QApplication::setActiveWindow(window.get());
    QTableView* table = window->table();
    const QModelIndex address = window->model()->index(2, int(patch::PatchColumn::address));
    table->setCurrentIndex(address);
    table->edit(address);
    // An item view makes its cell editors children of the viewport, so that is where to look for
    // the open field.
    auto* field = table->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    field->setText("600");
    // Return starts the commit, which ends in the event queue. The grab has to wait for
    // processEvents, or the reason beside the cell could be absent from the picture.
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Drawn as it stands: taken into another window, the editor would lose the focus and close.
    const QImage cell = window->grab().toImage();
    EXPECT_TRUE(cell.save(QDir(folder).filePath("patch-cell-refused.png"), "PNG"));
}
