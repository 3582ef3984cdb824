#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/main/DMXMonitorView.h"
#include "ui/main/OutputPill.h"
#include "ui/kit/Snapshot.h"
#include "ui/main/TempoPanel.h"

using namespace lumora;

namespace {

// LUMORA_UI_SNAPSHOTS keeps the pictures in a folder of one's choice, to look at them.
QString pictureFolder(const QTemporaryDir& temp) {
    const QString kept = qEnvironmentVariable("LUMORA_UI_SNAPSHOTS");
    if (kept.isEmpty()) return temp.path();
    QDir().mkpath(kept);
    return kept;
}

// The view inside a plain panel with the given margins, as its host places it.
std::unique_ptr<QWidget> hosted(QWidget* view, int margin, Qt::Alignment align = {}) {
    auto host = std::make_unique<QWidget>();
    auto* row = new QHBoxLayout(host.get());
    row->setContentsMargins(margin, margin, margin, margin);
    row->addWidget(view, 0, align);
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
    m->setValuesSource([](int) {
        Bytes b(512, 0);
        for (int i = 0; i < 10; ++i) b[size_t(i)] = uint8_t(255 - i * 25);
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
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        const QString path = QDir(folder).filePath(s.name);
        testing::internal::CaptureStdout();
        writeSnapshot(s.make(), s.name, folder, s.width, s.height, std::chrono::milliseconds(0));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "wrote " + path.toStdString() + "\n");
        const QImage picture(path);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(s.width, s.height));
        // Something is drawn over the background: not every pixel has one colour.
        const QRgb first = picture.pixel(0, 0);
        bool varied = false;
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
    writeSnapshot(tempo(0, BeatClock::Source::tap), "same.png", temp.path(), 200, 60, std::chrono::milliseconds(0));
    const std::string line = "wrote " + QDir(temp.path()).filePath("same.png").toStdString() + "\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line + line);
    EXPECT_EQ(QImage(QDir(temp.path()).filePath("same.png")).size(), QSize(200, 60));

    const QString missing = temp.path() + "/not-there";
    testing::internal::CaptureStdout();
    writeSnapshot(tempo(0, BeatClock::Source::tap), "a.png", missing, 300, 88, std::chrono::milliseconds(0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(QFileInfo::exists(missing + "/a.png"));

    removeSnapshotFolder(temp.path() + "/nothing-here");
    QDir(temp.path()).mkpath("group/inner");
    removeSnapshotFolder(temp.path() + "/group");
    EXPECT_FALSE(QFileInfo::exists(temp.path() + "/group"));
}
