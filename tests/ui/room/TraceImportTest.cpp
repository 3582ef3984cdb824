// Pictures and PDF pages traced under the room drawing: the Trace… button, drops, the trace bar
// and the "Can’t trace that" alert, with PDF pages drawn by the reader process.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <variant>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "ChartPdfs.h"
#include "model/show/ShowFile.h"
#include "store/UndoRegistrar.h"
#include "support/QuietStore.h"
#include "ui/kit/CompactLabel.h"
#include "ui/kit/Snapshot.h"
#include "ui/room/RoomDrawingView.h"
#include "ui/room/TraceBar.h"
#include "ui/room/TraceReader.h"

namespace lumora::traceimporttest {

// Letter pages with a black square on each.
QByteArray pagesPdf(int pages) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dots per inch one painter unit is one PDF point, so the squares are 300 points wide on
    // a page of 612 × 792.
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        // The writer starts with a page already open, so a new one is needed only from the second
        // on.
        if (i > 0) writer.newPage();
        // The square moves 50 points right on each page. Without that the pages would look alike,
        // and a turned page could not be told from the old one by its image.
        painter.fillRect(QRect(100 + 50 * i, 100, 300, 300), Qt::black);
    }
    // Ending the painter completes the PDF. The buffer must not be read before that, or the
    // document would lack its end.
    painter.end();
    return buffer.data();
}

QByteArray pictureBytes(QSize size, const char* format = "PNG") {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A view on an empty show plus a folder for test files. Members are destroyed in reverse order, so
// the view goes first, then the store and last the folder its files are in.
struct TraceRig {
    QTemporaryDir dir;
    test::QuietStore h;
    std::unique_ptr<RoomDrawingView> view;

    explicit TraceRig(RoomDrawing::Step first = RoomDrawing::Step::room) {
        h.store->setShow(ShowFile::empty());
        view = std::make_unique<RoomDrawingView>(h.store.get(), std::make_shared<UndoRegistrar>(), LengthUnit::metric, first);
        view->resize(980, 720);
        view->show();
    }
    // Writes the bytes and returns the full path, replacing a file of the same name. The QFile
    // closes when the function returns, so the content is on disk before the caller uses the path.
    QString file(const QString& name, const QByteArray& bytes) const {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    }
    const std::optional<TracingImage>& trace() const { return h.store->drawingTrace(); }
    // Waits, within a bound, for the latest read to answer.
    void settle() const { QTRY_VERIFY_WITH_TIMEOUT(!view->traceReader()->isReading(), 30000); }
    // loadTrace only starts a read, so the result can be checked only after settle has let the
    // event loop deliver it.
    void load(const QString& path) const {
        view->loadTrace(path);
        settle();
    }
    template <typename T> T* child(const char* name) const { return view->findChild<T*>(QLatin1String(name)); }
    // Empty when there is no alert or it is not showing, so comparing with an empty string also
    // checks that no alert came up.
    QString alertText() const {
        return view->traceAlert() && view->traceAlert()->isVisible() ? view->traceAlert()->informativeText() : QString();
    }
    // Presses the alert's own OK button, so the view clears its problem the same way as for a
    // user.
    void dismissAlert() const {
        ASSERT_TRUE(view->traceAlert());
        view->traceAlert()->button(QMessageBox::Ok)->click();
    }
};

TEST(TraceBarState, FollowsThePictureAndItsPages) {
    TracingImage pdf;
    pdf.name = "plan.pdf";
    pdf.pdf = QStringLiteral("/plans/plan.pdf");
    pdf.pageCount = 3;
    pdf.inverted = false;
    pdf.opacity = 0.7;
    TracingImage onePage = pdf;
    onePage.pageCount = 1;
    TracingImage last = pdf;
    // Pages count from zero: 2 is the last of 3 and shows as "Page 3 of 3", with turning back
    // possible and turning forward not.
    last.page = 2;
    TracingImage picture;
    picture.name = "scan.png";
    picture.pageCount = 1;
    struct Case {
        const char* what;
        std::optional<TracingImage> trace;
        TraceBarState expected;
    } cases[] = {
        {"no picture", std::nullopt, TraceBarState{}},
        {"a picture", picture, {"scan.png", "photo", false, {}, false, false, false, 1}},
        {"a PDF of one page", onePage, {"plan.pdf", "doc.richtext", false, {}, false, false, false, 0.7}},
        {"a PDF of 3 on its first", pdf, {"plan.pdf", "doc.richtext", true, "Page 1 of 3", false, true, false, 0.7}},
        {"a PDF of 3 on its last", last, {"plan.pdf", "doc.richtext", true, "Page 3 of 3", true, false, false, 0.7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Page controls and page text appear only for a PDF with more than one page. A PDF of one
        // page differs from a picture here only in its name, symbol and opacity.
        EXPECT_EQ(TraceBarState::of(c.trace), c.expected);
    }
    // With no picture the bar shows the values a newly read picture gets: inverted, at an opacity
    // of 0.45.
    EXPECT_TRUE(TraceBarState::of(std::nullopt).inverted);
    EXPECT_EQ(TraceBarState::of(std::nullopt).opacity, 0.45);
}

TEST(TraceImport, APictureIsReadFittedAndInstalledWithMoveAndSizeOff) {
    TraceRig rig;
    EXPECT_FALSE(rig.view->traceBar()->isVisible());
    // An earlier picture with Move and Size switched on, so the test can see the new one replace
    // it and switch that mode off.
    rig.h.store->setDrawingTrace(TracingImage::made(QImage(10, 10, QImage::Format_RGB32), "old.png", std::nullopt, 1));
    rig.view->setMovingTrace(true);
    rig.view->setTraceChooser([&] { return rig.file("wide scan.png", pictureBytes({4000, 1000})); });
    rig.view->traceButton()->click();
    rig.settle();
    ASSERT_TRUE(rig.trace());
    const TracingImage& t = *rig.trace();
    EXPECT_EQ(t.name, "wide scan.png");
    // The longer side is brought down to 3200: 4000 × 1000 times 0.8 gives 3200 × 800 and keeps
    // the shape.
    EXPECT_EQ(t.image.size(), QSize(3200, 800));
    EXPECT_FALSE(t.pdf);
    EXPECT_EQ(t.pageCount, 1);
    EXPECT_EQ(t.opacity, 0.45);
    EXPECT_TRUE(t.inverted);
    ASSERT_TRUE(t.negative);
    const PlanBounds box = rig.view->drawing().extent();
    EXPECT_DOUBLE_EQ(t.center.x, (box.minX + box.maxX) / 2);
    EXPECT_DOUBLE_EQ(t.center.y, (box.minY + box.maxY) / 2);
    // At four times as wide as high, the picture fits when it is no wider than the box and no
    // wider than four times the box's height. The smaller limit counts, less a margin of 4
    // percent: a box of 18 × 20 gives 0.96 * min(18, 80) = 17.28.
    EXPECT_NEAR(t.width, 0.96 * std::min(box.maxX - box.minX, (box.maxY - box.minY) * 4), 1e-9);
    EXPECT_FALSE(rig.view->drawing().movingTrace());
    EXPECT_TRUE(rig.view->traceBar()->isVisible());
    EXPECT_FALSE(rig.child<QWidget>("tracePageBack")->isVisible());  // a picture has no pages to turn

    // A chooser that gives nothing changes nothing.
    rig.view->setTraceChooser([] { return QString(); });
    rig.view->traceButton()->click();
    EXPECT_FALSE(rig.view->traceReader()->isReading());
    EXPECT_EQ(rig.trace()->name, "wide scan.png");
}

TEST(TraceImport, TheBarMovesSizesTurnsFitsInvertsFadesAndTakesAway) {
    TraceRig rig;
    TracingImage start = TracingImage::made(QImage(200, 100, QImage::Format_RGB32), "p.png", std::nullopt, 1);
    // Starts at the smallest width allowed, so Smaller has to leave it alone while Bigger still
    // grows it by a tenth, to 0.055, around the same center.
    start.width = 0.05;
    start.center = {1, 2};
    rig.view->useTrace(start);
    rig.child<QToolButton>("traceSmaller")->click();
    EXPECT_DOUBLE_EQ(rig.trace()->width, 0.05);
    rig.child<QToolButton>("traceBigger")->click();
    EXPECT_DOUBLE_EQ(rig.trace()->width, 0.055);
    EXPECT_EQ(rig.trace()->center, (PlanPoint{1, 2}));
    // Four presses make a full turn, so the count goes 1, 2, 3 and back to 0, not on to 4.
    for (int turn : {1, 2, 3, 0}) {
        rig.child<QToolButton>("traceTurn")->click();
        EXPECT_EQ(rig.trace()->quarterTurns, turn);
    }
    rig.child<QToolButton>("traceFit")->click();
    const PlanBounds box = rig.view->drawing().extent();
    EXPECT_DOUBLE_EQ(rig.trace()->center.x, (box.minX + box.maxX) / 2);
    // Fitting drops the tiny width from above and sizes the picture to the drawing again.
    EXPECT_GT(rig.trace()->width, 10);
    rig.child<QToolButton>("traceInvert")->click();
    EXPECT_FALSE(rig.trace()->inverted);
    // The slider counts in percent, so 80 becomes an opacity of 0.8.
    rig.child<QSlider>("traceOpacity")->setValue(80);
    EXPECT_DOUBLE_EQ(rig.trace()->opacity, 0.8);
    rig.child<QSlider>("traceOpacity")->setValue(0);  // the slider stops at 0.1
    EXPECT_DOUBLE_EQ(rig.trace()->opacity, 0.1);
    rig.child<CompactLabel>("traceMoveAndSize")->click();
    EXPECT_TRUE(rig.view->drawing().movingTrace());

    // Taking the picture away also ends Move and Size, which was switched on just above, and hides
    // the bar.
    rig.child<QToolButton>("traceTakeAway")->click();
    EXPECT_FALSE(rig.trace());
    EXPECT_FALSE(rig.view->drawing().movingTrace());
    EXPECT_FALSE(rig.view->traceBar()->isVisible());
    // With no picture every edit does nothing.
    rig.view->zoomTrace(2);
    rig.view->turnTrace();
    rig.view->fitTrace();
    rig.view->setTraceOpacity(0.5);
    rig.view->turnPage(1);
    EXPECT_FALSE(rig.trace());
}

TEST(TraceImport, PdfPagesComeFromTheReaderAndTurnKeepingThePlacement) {
    TraceRig rig;
    const QString path = rig.file("permit set.pdf", pagesPdf(3));
    rig.load(path);
    ASSERT_TRUE(rig.trace()) << rig.alertText().toStdString();
    EXPECT_EQ(rig.trace()->pdf, path);
    EXPECT_EQ(rig.trace()->pageCount, 3);
    // The page is upright, so its height is the longer side and is the one drawn at 3200.
    EXPECT_EQ(rig.trace()->image.height(), 3200);
    EXPECT_FALSE(rig.child<QToolButton>("tracePageBack")->isEnabled());
    EXPECT_TRUE(rig.child<QToolButton>("tracePageForward")->isEnabled());
    // Size and turn are moved off their starting values. Otherwise a page turn that fitted the
    // picture anew would look the same as one that kept its placement.
    rig.view->zoomTrace(2);
    rig.view->turnTrace();
    // A copy, because the next page replaces the trace in the store.
    const TracingImage before = *rig.trace();

    rig.child<QToolButton>("tracePageForward")->click();
    rig.settle();
    EXPECT_EQ(rig.trace()->page, 1);
    EXPECT_NE(rig.trace()->image, before.image);
    EXPECT_EQ(rig.trace()->width, before.width);
    EXPECT_EQ(rig.trace()->center, before.center);
    EXPECT_EQ(rig.trace()->quarterTurns, 1);
    EXPECT_EQ(rig.child<QLabel>("tracePageText")->text(), "Page 2 of 3");

    // The file became unreadable: the alert, and the page stays.
    QFile::remove(path);
    // The same path now holds other bytes. Turning the page reads the file again and fails,
    // although the picture on screen came from it earlier.
    rig.file("permit set.pdf", "no longer a PDF");
    rig.child<QToolButton>("tracePageForward")->click();
    rig.settle();
    EXPECT_EQ(rig.alertText(), "“permit set.pdf” isn’t a picture or a PDF that can be read.");
    EXPECT_EQ(rig.trace()->page, 1);
    rig.dismissAlert();
    // Closing the alert has to clear the stored problem too, not only hide the message.
    EXPECT_FALSE(rig.view->traceProblem());
}

// Each hostile PDF gives its alert while the window goes on, keeps the earlier picture, and a good
// PDF loads after it.
TEST(TraceImport, HostileFilesGiveTheirAlertAndAGoodPdfLoadsAfter) {
    TraceRig rig;
    ChartImporter::ReaderLimits quick;
    // Short limits end a reader that loops after a second of processor time, or after five seconds
    // in all, well within the 30 seconds settle waits.
    quick.cpuSeconds = 1;
    quick.wallMilliseconds = 5000;
    rig.view->traceReader()->setLimits(quick);
    // The one good document serves three ends: it is encrypted for one case, cut in half for
    // another and loaded whole after each.
    const QByteArray good = pagesPdf(1);
    rig.h.store->setDrawingTrace(TracingImage::made(QImage(10, 10, QImage::Format_RGB32), "earlier.png", std::nullopt, 1));
    struct Case {
        const char* name;
        QByteArray bytes;
        QString alert;
    } cases[] = {
        {"notes.txt", "walls here", "“notes.txt” isn’t a picture or a PDF that can be read."},
        {"loop.pdf", chartpdf::loopingPageTree(), "“loop.pdf” isn’t a picture or a PDF that can be read."},
        {"bomb.pdf", chartpdf::processorBomb(), "“bomb.pdf” isn’t a picture or a PDF that can be read."},
        {"locked.pdf", chartpdf::encrypted(good, "user", "owner"), "“locked.pdf” isn’t a picture or a PDF that can be read."},
        {"empty.pdf", chartpdf::zeroPages(), "“empty.pdf” isn’t a picture or a PDF that can be read."},
        {"lying.pdf", chartpdf::lyingPageCount(), "“lying.pdf” isn’t a picture or a PDF that can be read."},
        {"huge.pdf", chartpdf::hugeBoxes(), "“huge.pdf” isn’t a picture or a PDF that can be read."},
        {"cut.pdf", good.left(good.size() / 2), "“cut.pdf” isn’t a picture or a PDF that can be read."},
        {"nothing.png", QByteArray(), "“nothing.png” isn’t a picture or a PDF that can be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = rig.file(c.name, c.bytes);
        QElapsedTimer clock;
        qint64 lastTick = 0, longestHold = 0;
        QTimer ticker;
        // The ticker fires on this thread's event loop, so the gap between two ticks tells how
        // long the window could not answer. The longest gap is kept.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestHold = std::max(longestHold, clock.elapsed() - lastTick);
            lastTick = clock.elapsed();
        });
        ticker.start(5);
        clock.start();
        rig.load(file);
        // A read that took long never held the window for most of its time, as a page drawn in this
        // process would (a loaded machine or a sanitizer may hold it a while).
        longestHold = std::max(longestHold, clock.elapsed() - lastTick);
        // Reads of 600 ms or less are left out, since one slow moment could fill half of them. A
        // read of 2000 ms must show no gap of 1000 ms or more.
        if (clock.elapsed() > 600) EXPECT_LT(longestHold, clock.elapsed() / 2) << clock.elapsed() << " ms in all";
        EXPECT_EQ(rig.alertText(), c.alert);
        EXPECT_EQ(rig.trace()->name, "earlier.png");
        rig.dismissAlert();
        rig.load(rig.file("good.pdf", good));
        ASSERT_TRUE(rig.trace());
        EXPECT_EQ(rig.trace()->name, "good.pdf");
        // The good PDF has replaced the earlier picture, so it is put back for the next case to
        // check against.
        rig.h.store->setDrawingTrace(TracingImage::made(QImage(10, 10, QImage::Format_RGB32), "earlier.png", std::nullopt, 1));
    }
}

TEST(TraceImport, DropsTakeTheFirstFileElseThePicture) {
    TraceRig rig;
    const QString first = rig.file("first.png", pictureBytes({40, 20}));
    const QString second = rig.file("second.png", pictureBytes({20, 40}));
    struct Case {
        const char* what;
        std::function<void(QMimeData&)> fill;
        QString name;   // of the trace after the drop; empty: none
        QString alert;  // empty: none
    } cases[] = {
        {"two files", [&](QMimeData& m) { m.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}); }, "first.png", {}},
        {"a file and a picture",
         [&](QMimeData& m) {
             // Holds both a file address and picture bytes. The expected name shows that the file
             // wins.
             m.setUrls({QUrl::fromLocalFile(second)});
             m.setData("image/png", pictureBytes({5, 5}));
         },
         "second.png", {}},
        {"picture bytes", [&](QMimeData& m) { m.setData("image/png", pictureBytes({5000, 2500})); }, "Dropped picture", {}},
        {"a picture of our own", [&](QMimeData& m) { m.setImageData(QImage(30, 30, QImage::Format_RGB32)); }, "Dropped picture", {}},
        {"an address on the web", [&](QMimeData& m) { m.setUrls({QUrl("https://example.org/plan.pdf")}); }, {},
         "Only a picture or a PDF can be traced."},
        {"text", [&](QMimeData& m) { m.setText("the walls"); }, {}, "Only a picture or a PDF can be traced."},
        {"bytes that are no picture", [&](QMimeData& m) { m.setData("image/png", "not a png"); }, {},
         "Only a picture or a PDF can be traced."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the trace of the case before would still be there, and a drop that gives
        // none could not be recognized.
        rig.h.store->setDrawingTrace(std::nullopt);
        QMimeData data;
        c.fill(data);
        // True even for data that cannot be traced: the drop is taken and then answered with an
        // alert. Only the size step, tested below, turns it away.
        EXPECT_TRUE(rig.view->dropTrace(&data));
        // A dropped file is read in the background like a chosen one, so the outcome is there only
        // after the wait.
        rig.settle();
        EXPECT_EQ(rig.alertText(), c.alert);
        if (!c.alert.isEmpty()) rig.dismissAlert();
        EXPECT_EQ(rig.trace() ? rig.trace()->name : QString(), c.name);
        // Dropped pictures get the same limit as chosen ones, so the 5000 × 2500 bytes must come
        // in no longer than 3200.
        if (rig.trace()) EXPECT_LE(std::max(rig.trace()->image.width(), rig.trace()->image.height()), 3200);
    }
}

TEST(TraceImport, TheSizeStepRefusesDropsWithoutAWord) {
    TraceRig rig(RoomDrawing::Step::size);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(rig.file("plan.png", pictureBytes({10, 10})))});
    // The file itself is a good picture, so the refusal comes from the step alone, with no read
    // started and no alert.
    EXPECT_FALSE(rig.view->dropTrace(&data));
    EXPECT_FALSE(rig.view->traceReader()->isReading());
    EXPECT_FALSE(rig.view->traceButton()->isVisible());
    const QPoint middle = rig.view->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, {});
    // Sent straight to the view, since no real drag can be made here. The event's accepted flag
    // then tells what the view answered.
    QApplication::sendEvent(rig.view.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(rig.view->isTraceTargeted());
    EXPECT_FALSE(rig.view->traceProblem());

    // The same data over a view on the room step is accepted and marks the view as a target, until
    // the drag leaves.
    TraceRig drawing;
    QDragEnterEvent over(drawing.view->canvas()->geometry().center(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(drawing.view.get(), &over);
    EXPECT_TRUE(over.isAccepted());
    EXPECT_TRUE(drawing.view->isTraceTargeted());
    QDragLeaveEvent leave;
    QApplication::sendEvent(drawing.view.get(), &leave);
    EXPECT_FALSE(drawing.view->isTraceTargeted());
}

TEST(TraceImport, OnlyTheLatestReadIsInstalledAndAClosedWindowTakesNone) {
    TraceRig rig;
    const QString slow = rig.file("slow.pdf", pagesPdf(1));
    const QString quick = rig.file("quick.png", pictureBytes({20, 20}));
    rig.view->loadTrace(slow);
    // Starts a second read without waiting for the first. The later call wins, whichever answer
    // arrives first.
    rig.view->loadTrace(quick);
    rig.settle();
    ASSERT_TRUE(rig.trace());
    EXPECT_EQ(rig.trace()->name, "quick.png");
    // The PDF's answer, however late, is dropped.
    QTest::qWait(0);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(rig.trace()->name, "quick.png");

    rig.view->loadTrace(slow);
    // Destroys the view while its read is still under way. The store belongs to the rig and lives
    // on, so the test can see that the late answer changed nothing.
    rig.view.reset();
    clock.restart();
    while (clock.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(rig.trace()->name, "quick.png");
}

TEST(TraceImportSnapshot, TheTraceBarOverAPlan) {
    QTemporaryDir temp;
    QString folder = qEnvironmentVariable("LUMORA_UI_SNAPSHOTS");
    if (folder.isEmpty()) folder = temp.path();
    QDir().mkpath(folder);
    struct Shot {
        const char* name;
        QSize size;
        std::function<void(TraceRig&)> prepare;
    };
    const std::vector<Shot> shots{
        {"draw-room-trace-bar.png", {980, 720}, [](TraceRig&) {}},
        // The window's smallest: the header and the bar still fit across.
        {"draw-room-trace-narrow.png", {760, 560}, [](TraceRig&) {}},
        {"draw-room-trace-drop.png", {980, 720},
         [](TraceRig& rig) {
             QMimeData data;
             // This file is never written: the view marks itself as a target from the address
             // alone, before any reading.
             data.setUrls({QUrl::fromLocalFile(rig.dir.filePath("another.png"))});
             QDragEnterEvent enter(rig.view->canvas()->geometry().center(), Qt::CopyAction, &data, Qt::LeftButton, {});
             QApplication::sendEvent(rig.view.get(), &enter);
             EXPECT_TRUE(rig.view->isTraceTargeted());
         }},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        TraceRig rig;
        rig.view->resize(shot.size);
        rig.load(rig.file("Permit set - A101.pdf", pagesPdf(2)));
        ASSERT_TRUE(rig.trace());
        // Goes to the second of two pages, so the bar in the picture has its way back enabled and
        // its way forward disabled.
        rig.view->turnPage(1);
        rig.settle();
        shot.prepare(rig);
        // The view is moved out of the rig, which is why each shot builds a new one and why
        // nothing below uses rig.view.
        writeSnapshot(std::move(rig.view), QString::fromLatin1(shot.name), folder, shot.size.width(), shot.size.height());
        EXPECT_FALSE(QImage(QDir(folder).filePath(QString::fromLatin1(shot.name))).isNull());
    }
}

}  // namespace lumora::traceimporttest
