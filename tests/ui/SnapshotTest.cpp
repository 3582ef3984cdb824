/*
 * Builds the console's widgets in fixed states, has writeSnapshot draw each one to a PNG, and
 * reads the file back to check its size, contrast and dark background. The small builder functions
 * return a widget that owns its children, and the table of shots holds them as functions, so each
 * widget is made only when the loop reaches it. Standard output is captured round each write,
 * because the printed "wrote" line, or its absence, is part of what is checked. The second test
 * covers writing twice to one name, a folder that does not exist, and removing a folder.
 */
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QImage>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/main/AboutBox.h"
#include "ui/stage/DMXMonitorView.h"
#include "ui/main/OutputPill.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Snapshot.h"
#include "ui/scenes/TempoPanel.h"

using namespace lumora;

namespace {

// LUMORA_UI_SNAPSHOTS keeps the pictures in a folder of one's choice, to look at them.
QString pictureFolder(const QTemporaryDir& temp) {
    const QString kept = qEnvironmentVariable("LUMORA_UI_SNAPSHOTS");
    // An unset and an empty variable both mean the temporary folder. Only its path is returned,
    // and QTemporaryDir deletes the folder when it is destroyed, so the caller has to keep temp
    // alive until the pictures are read back.
    if (kept.isEmpty()) return temp.path();
    // The folder has to exist before the first shot, since writeSnapshot writes nothing into a
    // missing one, as the second test shows.
    QDir().mkpath(kept);
    return kept;
}

// The view inside a plain panel with the given margins, as its host places it.
std::unique_ptr<QWidget> hosted(QWidget* view, int margin, Qt::Alignment align = {}) {
    auto host = std::make_unique<QWidget>();
    auto* row = new QHBoxLayout(host.get());
    row->setContentsMargins(margin, margin, margin, margin);
    // Adding the view to the host's layout makes the host its parent, so the returned pointer owns
    // both.
    row->addWidget(view, 0, align);
    // With an alignment the view keeps its preferred size and the stretch takes the space left
    // over; without one it fills the host up to the margins.
    if (align) row->addStretch();
    return host;
}

std::unique_ptr<QWidget> pill(bool enabled, std::optional<QString> error, bool locked, bool extras) {
    auto* p = new OutputPill;
    OutputPill::State s;
    s.output.enabled = enabled;
    s.output.universes = {UniverseRoute(1)};
    s.output.universes[0].sacn = true;
    s.status.lastError = error;
    s.status.packetsSent = 1234;
    s.locked = locked;
    // Conflicts and nodes are filled in only here, so the paused and error shots show the pill
    // without them.
    if (extras) {
        s.status.conflicts = {"Other desk 10.0.0.9"};
        ArtNet::Node n;
        n.shortName = "Stage-L";
        n.ip = "10.0.0.5";
        s.status.nodes = {n, n, n};
    }
    p->setState(s);
    return hosted(p, 6, Qt::AlignLeft | Qt::AlignVCenter);
}

std::unique_ptr<QWidget> tempo(double beats, BeatClock::Source source) {
    auto* t = new TempoPanel;
    t->setState({beats, 128, source, std::nullopt, std::nullopt});
    return hosted(t, 12);
}

std::unique_ptr<DMXMonitorView> monitor() {
    UniverseRoute one(1);
    one.sacn = true;
    ShowFile show = uitest::rigWith({uitest::patched(1, "Front wash L", 1, 1), uitest::patched(2, "Front wash R", 1, 6),
                                     uitest::patched(11, "Spot", 1, 40), uitest::patched(17, "Back", 1, 200)},
                                    {one});
    show.output.enabled = true;
    auto* m = new DMXMonitorView(32);
    m->setShow(show);
    // The source ignores the universe number it is asked for and gives the same 512 bytes each
    // time, so the picture does not depend on live output.
    m->setValuesSource([](int) {
        Bytes b(512, 0);
        // A falling ramp over the first ten slots: 255, 230, 205 and so on down to 255 - 9 * 25 =
        // 30, which stays within a byte.
        for (int i = 0; i < 10; ++i) b[size_t(i)] = uint8_t(255 - i * 25);
        // The array counts from 0 and addresses from 1, so index 39 is address 40, given to "Spot"
        // above, and index 199 is address 200, given to "Back".
        b[39] = 128;
        b[199] = 64;
        return b;
    });
    return std::unique_ptr<DMXMonitorView>(m);
}

std::unique_ptr<QWidget> monitorPointingAt(int slot) {
    auto m = monitor();
    m->setHover(slot);
    return m;
}

// A question as the scenes panel asks it, in the console's symbols and colours.
std::unique_ptr<QWidget> message(QMessageBox::Icon icon, const QString& title, const QString& text, const QString& act) {
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Cancel);
    box->addButton(act, QMessageBox::DestructiveRole);
    // A message box is a window of its own by default. As a plain widget it takes its place in the
    // host's layout and is drawn with it.
    box->setWindowFlags(Qt::Widget);
    return hosted(box, 0);
}

// Boxes and buttons of every state on a panel and on a table's two row colours.
std::unique_ptr<QWidget> checks() {
    auto host = std::make_unique<QWidget>();
    auto* grid = new QGridLayout(host.get());
    const QColor backgrounds[] = {Color::panel(), Color::appBackground(), Color::raised()};
    for (int column = 0; column < 3; ++column) {
        auto* cell = new QWidget;
        // A plain child widget does not paint its Window colour unless this is on; without it the
        // three columns would all show the host's background.
        cell->setAutoFillBackground(true);
        QPalette pal = cell->palette();
        pal.setColor(QPalette::Window, backgrounds[column]);
        cell->setPalette(pal);
        auto* stack = new QVBoxLayout(cell);
        for (const auto& [title, state] : {std::pair{"Invert pan", Qt::Unchecked}, std::pair{"Invert tilt", Qt::Checked},
                                           std::pair{"Some", Qt::PartiallyChecked}}) {
            auto* box = new QCheckBox(QString::fromUtf8(title));
            box->setTristate(state == Qt::PartiallyChecked);
            box->setCheckState(state);
            stack->addWidget(box);
        }
        auto* off = new QCheckBox("Disabled");
        off->setEnabled(false);
        stack->addWidget(off);
        auto* on = new QCheckBox("Disabled, on");
        on->setChecked(true);
        on->setEnabled(false);
        stack->addWidget(on);
        auto* metric = new QRadioButton("Metric");
        metric->setChecked(true);
        // Radio buttons exclude each other among the children of one parent. Each cell is a parent
        // of its own, so Metric stays checked in all three columns.
        stack->addWidget(metric);
        stack->addWidget(new QRadioButton("Imperial"));
        grid->addWidget(cell, 0, column);
    }
    return host;
}

// One picture to take: name is both the file name and the trace shown when a check fails, and
// width and height are the exact pixel size the file must have.
struct Shot {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    int width, height;
};

}  // namespace

TEST(Snapshot, WritesEachViewAsAPictureOfItsSize) {
    QTemporaryDir temp;
    const QString folder = pictureFolder(temp);
    const Shot shots[] = {
        {"dmx-monitor.png", [] { return monitor(); }, 1440, 260},
        {"dmx-monitor-tall.png", [] { return monitor(); }, 900, 600},
        {"dmx-monitor-hover.png", [] { return monitorPointingAt(40); }, 1440, 260},
        {"output-paused.png", [] { return pill(false, std::nullopt, false, false); }, 640, 44},
        {"output-sending.png", [] { return pill(true, std::nullopt, false, true); }, 640, 44},
        {"output-error.png", [] { return pill(true, QString("Network is unreachable"), false, false); }, 640, 44},
        {"output-locked.png", [] { return pill(true, std::nullopt, true, true); }, 640, 44},
        {"tempo.png", [] { return tempo(8.1, BeatClock::Source::manual); }, 300, 88},
        {"tempo-midi-clock.png", [] { return tempo(10.6, BeatClock::Source::midiClock); }, 300, 88},
        {"message-warning.png",
         [] { return message(QMessageBox::Warning, "Remove all 12 mappings?", "This can't be undone.", "Remove All"); }, 420, 150},
        {"message-question.png",
         [] { return message(QMessageBox::Question, "Clear 3 copies?", "Their undo lasts until Lumora quits.", "Clear"); }, 420, 150},
        {"checks.png", [] { return checks(); }, 480, 240},
        {"about.png",
         [] {
             QMessageBox* box = makeAboutBox("Lumora 1.2");
             box->setWindowFlags(Qt::Widget);
             return hosted(box, 0);
         },
         360, 140},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        const QString path = QDir(folder).filePath(s.name);
        // Captures cannot be nested, so each one started here is ended by GetCapturedStdout before
        // the next shot begins.
        testing::internal::CaptureStdout();
        writeSnapshot(s.make(), s.name, folder, s.width, s.height, std::chrono::milliseconds(0));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "wrote " + path.toStdString() + "\n");
        const QImage picture(path);
        // Stops the test here, since the pixel reads below need a real image.
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(s.width, s.height));
        // Something is drawn over the background: not every pixel has one colour.
        const QRgb first = picture.pixel(0, 0);
        bool varied = false;
        // Looks at every second pixel of every second row and stops at the first that differs from
        // the corner. A plain 1440 by 260 picture costs 720 * 130 = 93,600 reads at most.
        for (int y = 0; y < picture.height() && !varied; y += 2)
            for (int x = 0; x < picture.width() && !varied; x += 2) varied = picture.pixel(x, y) != first;
        EXPECT_TRUE(varied);
        // The dark appearance: the corner is the panel's dark colour, not a light default.
        EXPECT_LT(qGray(first), 60);
    }
}

TEST(Snapshot, SameNameOverwritesAndMissingFolderWritesNothing) {
    QTemporaryDir temp;
    testing::internal::CaptureStdout();
    writeSnapshot(tempo(0, BeatClock::Source::tap), "same.png", temp.path(), 300, 88, std::chrono::milliseconds(0));
    // The second write has another size on purpose: reading back 200 by 60 proves that the first
    // picture was replaced and not kept.
    writeSnapshot(tempo(0, BeatClock::Source::tap), "same.png", temp.path(), 200, 60, std::chrono::milliseconds(0));
    const std::string line = "wrote " + QDir(temp.path()).filePath("same.png").toStdString() + "\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line + line);
    EXPECT_EQ(QImage(QDir(temp.path()).filePath("same.png")).size(), QSize(200, 60));

    const QString missing = temp.path() + "/not-there";
    testing::internal::CaptureStdout();
    // With no folder to write to, the call must return without printing the "wrote" line and
    // without creating the folder's file.
    writeSnapshot(tempo(0, BeatClock::Source::tap), "a.png", missing, 300, 88, std::chrono::milliseconds(0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(QFileInfo::exists(missing + "/a.png"));

    // Nothing is there to remove; the call only has to return.
    removeSnapshotFolder(temp.path() + "/nothing-here");
    // The inner folder makes the outer one non-empty, so removal has to go through the whole tree.
    QDir(temp.path()).mkpath("group/inner");
    removeSnapshotFolder(temp.path() + "/group");
    EXPECT_FALSE(QFileInfo::exists(temp.path() + "/group"));
}
