#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "support/ManualClock.h"
#include "UiTestSupport.h"
#include "media/clips/ClipFrames.h"
#include "media/playback/ClipPlayback.h"
#include "ui/media/ClipEditor.h"
#include "ui/media/EdgeField.h"
#include "ui/media/FoundBarsBanner.h"

namespace lumora {
namespace {

// Paints a gradient with a disc on it, between black bars of an eighth of the height when
// letterboxed. The division is whole: 270 high gives bars of 33 rows. The disc's centre is at 180
// with a radius of 45, so it ends at 225, clear of the lower bar that starts at 237.
QImage clipEditorFrame(int width, int height, bool letterboxed) {
    QImage frame(width, height, QImage::Format_RGB32);
    // A new QImage has undefined pixels. This fill makes them black, and the bars are simply the
    // part the gradient doesn't cover.
    frame.fill(Qt::black);
    QPainter p(&frame);
    const int bar = letterboxed ? height / 8 : 0;
    QLinearGradient sky(0, bar, 0, height - bar);
    sky.setColorAt(0, QColor(255, 160, 80));
    sky.setColorAt(1, QColor(60, 40, 110));
    p.fillRect(QRect(0, bar, width, height - 2 * bar), sky);
    p.setBrush(QColor(255, 230, 160));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(width / 2, height * 2 / 3), height / 6, height / 6);
    return frame;
}

// An editor on a 10 s clip at 25 frames a second whose frames are pictures at hand, with the
// loops it starts and the searches it asks for recorded.
struct ClipEditorRig {
    // The arguments of one call to the play service, with start and end in seconds.
    struct Play {
        QString path;
        bool sound;
        double start, end;
    };

    // The defaults give an untrimmed video with a path and no found bars. The service lambdas
    // capture this, so the rig has to stay at one address as long as its editor lives.
    explicit ClipEditorRig(bool video = true, std::optional<FoundBars> found = std::nullopt,
                           std::optional<ScreenVideoTrim> trim = std::nullopt, std::optional<QString> path = QStringLiteral("/shows/sunrise.mp4")) {
        // Made before the editor, which gets a plain pointer to it. The pictures are 480 by 270,
        // while the edit state below says 1920 by 1080, so pixel counts in the tests are shares of
        // the larger size.
        frames.reset(ClipFrames::still(clipEditorFrame(480, 270, true), path));
        // Frames of 0.04 s over 10 s make 250 frames. A picture gets no grid.
        if (video) frames->setGrid(FrameGrid(0.04, 10));
        ClipEditor::Services services;
        // Records what the editor asked for, then builds the loop on a path of its own. The tests
        // read the asked path from plays, not from the loop.
        services.play = [this](const QString& p, bool sound, double start, double end) {
            plays.push_back({p, sound, start, end});
            // A file that isn't there: the loop stays at its start, which is all these tests read.
            return new ClipPlayback(QStringLiteral("/nowhere/sunrise.mp4"), sound, start, end, clock);
        };
        // Asks cancelled() when the job runs, not when it is queued, so a test can close the
        // editor in between and see the change. The answer is whatever the test put in bars.
        services.findBars = [this](const QString&, const std::function<bool()>& cancelled) {
            sawCancelled = cancelled();
            return bars;
        };
        // Keeps the job instead of running it, so a test can look at the editor in the middle of a
        // search.
        services.runAway = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
        editor = std::make_unique<ClipEditor>(frames.get(), ClipEditState({QStringLiteral("Sunrise"), video, 1920, 1080}, trim, std::nullopt),
                                              found, QStringList{}, services);
        QObject::connect(editor.get(), &ClipEditor::saved, [this](const ClipEditResult& r) { results.push_back(r); });
        QObject::connect(editor.get(), &ClipEditor::cancelled, [this] { ++cancels; });
    }

    // Runs the waiting jobs in order, then delivers the events they posted, so that a result sent
    // to the editor that way has arrived before the next check. A job must not queue another one:
    // growing the vector would invalidate the loop over it.
    void runJobs() {
        for (auto& job : jobs) job();
        jobs.clear();
        QCoreApplication::sendPostedEvents();
    }

    // Finds the first button with exactly this text, shown or hidden, or null when there is none.
    // Since the text is the key, a button that changes its caption is found under its current one.
    template <typename T = QPushButton>
    T* button(const QString& text) const {
        for (auto* b : editor->findChildren<T*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    // Also returns hidden labels; showsLabel() adds the check that it can be seen.
    QLabel* label(const QString& text) const {
        for (auto* l : editor->findChildren<QLabel*>())
            if (l->text() == text) return l;
        return nullptr;
    }
    // isVisibleTo() asks whether the label would show if the editor were shown, so this also works
    // before show(). Only the first label with the text is looked at.
    bool showsLabel(const QString& text) const {
        QLabel* l = label(text);
        return l && l->isVisibleTo(editor.get());
    }
    // Sent to the window rather than to a widget, so Qt passes it to whatever has the focus, as
    // with a real keyboard. windowHandle() is null until the native window exists.
    void key(Qt::Key k) { QTest::keyClick(editor->windowHandle(), k); }

    // Declared before the editor because members are destroyed in reverse order: the editor goes
    // first, and the clock and frames it was given outlive it.
    ManualClock clock;
    std::unique_ptr<ClipFrames> frames;
    std::unique_ptr<ClipEditor> editor;
    std::vector<Play> plays;
    // One entry for each saved signal, so its size also shows how often the editor saved.
    std::vector<ClipEditResult> results;
    int cancels = 0;
    // The answer of the next search. Empty means that it couldn't tell, while edges of zero mean
    // that it looked and found no bars.
    std::optional<CropEdges> bars;
    // Starts false, so a true here proves both that the job ran and that it was told to stop.
    bool sawCancelled = false;
    std::vector<std::function<void()>> jobs;
};

// The start of a frame in seconds, counted from 0: frame 50 starts at 2.0.
double at25(qint64 frame) { return FrameGrid(0.04, 10).frameStart(frame); }

TEST(ClipEditorWidget, KeysStepSetTheEndsAndSaveAsAPersonTypesThem) {
    ClipEditorRig rig;
    rig.editor->show();
    // A widget gets the keyboard focus only in an active window, and a test run can't count on the
    // window system to activate it.
    QApplication::setActiveWindow(rig.editor.get());
    rig.editor->setFocus();
    EXPECT_TRUE(rig.showsLabel(QStringLiteral("min:sec:frame · frame 1 of 250")));
    EXPECT_FALSE(rig.button(QStringLiteral("Whole File"))->isEnabled());

    rig.key(Qt::Key_Left);
    EXPECT_EQ(rig.editor->state().playhead, 0) << "back from frame 0 stays";
    rig.editor->seek(at25(50));
    rig.key(Qt::Key_I);
    for (int i = 0; i < 49; ++i) rig.key(Qt::Key_Right);
    EXPECT_TRUE(rig.showsLabel(QStringLiteral("min:sec:frame · frame 100 of 250")));
    rig.key(Qt::Key_O);
    EXPECT_NEAR(rig.editor->state().trim.start, 2.0, 1e-9);
    // Stops the test here when there is no end, because the next line dereferences it.
    ASSERT_TRUE(rig.editor->state().trim.end);
    EXPECT_NEAR(*rig.editor->state().trim.end, 4.0, 1e-9);
    EXPECT_TRUE(rig.showsLabel(QStringLiteral("0:02:00")));
    EXPECT_TRUE(rig.showsLabel(QStringLiteral("0:03:24")));
    EXPECT_FALSE(rig.button(QStringLiteral("Set Start"))->isEnabled()) << "on the part's last frame";
    rig.key(Qt::Key_I);
    EXPECT_NEAR(rig.editor->state().trim.start, 2.0, 1e-9) << "I does nothing while Set Start is off";
    EXPECT_TRUE(rig.button(QStringLiteral("Whole File"))->isEnabled());

    rig.key(Qt::Key_Return);
    ASSERT_EQ(rig.results.size(), 1u);
    // The last two numbers are the fades. An edit without a crop hands over an empty optional, as
    // the next line checks.
    EXPECT_EQ(rig.results[0].trim, (ScreenVideoTrim{2.0, 4.0, 0, 0}));
    EXPECT_FALSE(rig.results[0].crop);
    // Saving doesn't close the editor by itself, so the same one can still be cancelled.
    rig.key(Qt::Key_Escape);
    EXPECT_EQ(rig.cancels, 1);
}

// Nothing moves the manual clock, so the loop stands at the part's start, 2 s, and the playhead
// must land there when it stops. Sound starts off, and the choice made during the first loop
// carries over to the second.
TEST(ClipEditorWidget, PlayingLoopsThePartAndStoppingLeavesThePlayheadThere) {
    ClipEditorRig rig(true, std::nullopt, ScreenVideoTrim{2, 4, 1, 0});
    rig.editor->show();
    rig.editor->togglePlaying();
    ASSERT_EQ(rig.plays.size(), 1u);
    EXPECT_EQ(rig.plays[0].path, QStringLiteral("/shows/sunrise.mp4"));
    EXPECT_FALSE(rig.plays[0].sound);
    EXPECT_EQ(rig.plays[0].start, 2);
    EXPECT_EQ(rig.plays[0].end, 4);
    ASSERT_TRUE(rig.editor->playback());
    EXPECT_TRUE(rig.editor->playback()->isMuted());
    EXPECT_TRUE(rig.button(QStringLiteral("Stop")));

    rig.editor->setSound(true);
    EXPECT_FALSE(rig.editor->playback()->isMuted()) << "sound is turned on while it plays";
    rig.editor->setMode(ClipEditMode::crop);
    EXPECT_TRUE(rig.editor->playback()) << "switching to Crop leaves the loop running";
    rig.editor->setMode(ClipEditMode::trim);

    // The editor lets go of its loop in save(), so the test keeps its own pointer to ask about it
    // afterwards. The object still has to exist right after save() for that.
    QPointer<ClipPlayback> loop = rig.editor->playback();
    rig.editor->save();
    EXPECT_TRUE(loop->isStopped()) << "Save stops the loop first";
    EXPECT_FALSE(rig.editor->playback());
    EXPECT_EQ(rig.editor->state().playhead, 2) << "on the frame where the loop was";
    ASSERT_EQ(rig.results.size(), 1u);
    EXPECT_EQ(rig.results[0].trim, (ScreenVideoTrim{2, 4, 1, 0}));

    rig.editor->togglePlaying();
    EXPECT_TRUE(rig.plays.back().sound);
    rig.editor->step(1);
    EXPECT_FALSE(rig.editor->playback()) << "a step stops the loop";
    // 2 s is the start of frame 50, so one step leads to frame 51 at 2.04 s. A step counted from
    // the old playhead at 0 would give 0.04.
    EXPECT_NEAR(rig.editor->state().playhead, at25(51), 1e-9) << "and moves on from the loop's frame";
}

// The state keeps the crop as typed, even one that leaves nothing, and the limit is applied on
// saving. Here top and bottom each take half the height, and the saved crop still keeps a tenth of
// it.
TEST(ClipEditorWidget, APictureCropsOnlyAndSaveHandsOverAClampedCrop) {
    ClipEditorRig rig(false);
    rig.editor->show();
    EXPECT_TRUE(rig.showsLabel(QStringLiteral("Crop “Sunrise”")));
    EXPECT_FALSE(rig.button(QStringLiteral("Trim"))->isVisibleTo(rig.editor.get()));
    EXPECT_FALSE(rig.button(QStringLiteral("Find Black Bars"))->isVisibleTo(rig.editor.get()));
    QPushButton* noCrop = rig.button(QStringLiteral("No Crop"));
    EXPECT_FALSE(noCrop->isEnabled());

    // The first two fields are top and bottom. The order matters here and in the tests below,
    // which pick fields by index.
    auto edgeFields = rig.editor->findChildren<EdgeField*>();
    ASSERT_EQ(edgeFields.size(), 4);
    for (int i = 0; i < 2; ++i) {
        edgeFields[i]->field()->setText(QStringLiteral("540"));
        // setText() doesn't emit editingFinished, so the test emits it to make the editor take the
        // value. 540 of 1080 pixels is a share of 0.5.
        emit edgeFields[i]->field()->editingFinished();
    }
    EXPECT_EQ(rig.editor->state().crop, (CropEdges{0, 0.5, 0, 0.5})) << "each field limits only its own edge";
    EXPECT_TRUE(rig.showsLabel(QStringLiteral("Drag an edge of the picture, or type how much to take off.")));
    EXPECT_TRUE(noCrop->isEnabled());
    rig.editor->save();
    ASSERT_EQ(rig.results.size(), 1u);
    EXPECT_FALSE(rig.results[0].trim);
    ASSERT_TRUE(rig.results[0].crop);
    EXPECT_NEAR(rig.results[0].crop->keptHeight(), 0.1, 1e-9) << "Save never hands over a crop that leaves nothing";

    noCrop->click();
    EXPECT_TRUE(rig.editor->state().crop.isEmpty());
    rig.editor->save();
    // A crop of four zeros is handed over as no crop at all.
    EXPECT_FALSE(rig.results.back().crop);
}

// Two edits with a rig each: one takes the found edges, the other turns them down. Turning them
// down lasts through later crop changes, while taking them hides the banner only as long as the
// crop matches.
TEST(ClipEditorWidget, FoundBarsAreOfferedUsedOrSetAside) {
    const FoundBars found{{0, 0.125, 0, 0.125}, QStringLiteral("ab"), false};
    {
        ClipEditorRig rig(true, found);
        rig.editor->setMode(ClipEditMode::crop);
        ASSERT_TRUE(rig.editor->banner());
        EXPECT_TRUE(rig.editor->banner()->isVisibleTo(rig.editor.get()));
        rig.editor->banner()->useButton()->click();
        EXPECT_EQ(rig.editor->state().crop, found.edges) << "the found edges as they are";
        EXPECT_FALSE(rig.editor->banner());
        rig.editor->setCrop(CropEdges{});
        EXPECT_TRUE(rig.editor->banner()) << "back when the crop moves away from them";
    }
    {
        ClipEditorRig rig(true, found);
        rig.editor->setMode(ClipEditMode::crop);
        rig.editor->banner()->dismissButton()->click();
        EXPECT_FALSE(rig.editor->banner());
        rig.editor->setCrop(CropEdges{0.1, 0, 0, 0});
        EXPECT_FALSE(rig.editor->banner()) << "gone for the rest of the edit";
        // The rig doesn't act on cancelled, so the editor is still there for the save that
        // follows.
        rig.editor->cancel();
        EXPECT_TRUE(rig.results.empty()) << "Cancel hands over nothing";
        rig.editor->save();
        // The dismissal travels with the saved result, so whoever receives it can store it.
        EXPECT_TRUE(rig.results.back().setAside);
    }
}

// An empty answer and edges of zero are different outcomes with different sentences, but both
// leave the crop alone. Found edges are rounded to whole pixels: 0.10002 * 1080 is 108.02, which
// becomes 108, or exactly 0.1.
TEST(ClipEditorWidget, BlackBarSearchReportsEachOutcome) {
    struct Case {
        const char* what;
        std::optional<CropEdges> bars;
        CropEdges crop;
        QString line;
    };
    // Not zero, so that a search which wrongly cleared the crop would be noticed.
    const CropEdges before{0.05, 0, 0, 0};
    const Case cases[] = {
        {"nothing to tell", std::nullopt, before,
         QStringLiteral("Too few frames with a picture in them to tell. Crop it by hand.")},
        {"no bars", CropEdges{}, before, QStringLiteral("No black bars: the picture fills its frame.")},
        {"bars, snapped", CropEdges{0, 0.10002, 0, 0.1}, CropEdges{0, 0.1, 0, 0.1},
         QStringLiteral("Found: Top and bottom 108 px. Cropped to them; Cancel leaves it as it was.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClipEditorRig rig;
        rig.bars = c.bars;
        rig.editor->setMode(ClipEditMode::crop);
        rig.editor->setCrop(before);
        QPushButton* find = rig.button(QStringLiteral("Find Black Bars"));
        ASSERT_TRUE(find);
        // The click only queues the job, so the checks up to runJobs() see the editor while it is
        // searching.
        find->click();
        EXPECT_TRUE(rig.editor->isFinding());
        EXPECT_FALSE(find->isEnabled());
        EXPECT_EQ(rig.editor->findText(), QStringLiteral("Looking at frames through it…"));
        rig.runJobs();
        EXPECT_FALSE(rig.editor->isFinding());
        EXPECT_TRUE(find->isEnabled());
        EXPECT_EQ(rig.editor->findText(), c.line);
        EXPECT_EQ(rig.editor->state().crop, c.crop);
    }
}

// The job outlives the editor here: it is queued, the editor is destroyed, and only then does it
// run. It has to see that it was cancelled and must not touch the editor when it delivers its
// result.
TEST(ClipEditorWidget, ClosingCancelsTheSearchAndItsLateResultFindsNoEditor) {
    ClipEditorRig rig;
    rig.bars = CropEdges{0, 0.1, 0, 0.1};
    rig.editor->setMode(ClipEditMode::crop);
    rig.editor->findBlackBars();
    rig.editor.reset();
    rig.runJobs();
    EXPECT_TRUE(rig.sawCancelled);
}

// The last argument is the path. The frames and their grid are still there, so it is the absent
// path alone that stops playing and hides the search.
TEST(ClipEditorWidget, WithoutAFileNothingPlaysAndNothingIsSearched) {
    ClipEditorRig rig(true, std::nullopt, std::nullopt, std::nullopt);
    rig.editor->togglePlaying();
    EXPECT_TRUE(rig.plays.empty());
    rig.editor->setMode(ClipEditMode::crop);
    EXPECT_FALSE(rig.button(QStringLiteral("Find Black Bars"))->isVisibleTo(rig.editor.get()));
}

// With a size of 0 by 0 there are no pixels to count, so the edge fields take percentages: 10
// typed on the left is a share of 0.1.
TEST(ClipEditorWidget, AnUnreadableVideoShowsItsSentenceAndStillCrops) {
    const QString sentence = ClipFrames::unreadableVideo(QStringLiteral("/shows/clip.txt"));
    std::unique_ptr<ClipFrames> frames(ClipFrames::withProblem(sentence));
    ClipEditor editor(frames.get(), ClipEditState({QStringLiteral("clip.txt"), true, 0, 0}, std::nullopt, std::nullopt),
                      std::nullopt, {}, ClipEditor::Services{});
    editor.show();
    int shown = 0;
    for (auto* l : editor.findChildren<QLabel*>())
        if (l->text() == sentence && l->isVisibleTo(&editor)) ++shown;
    EXPECT_EQ(shown, 2) << "in the details line and in place of the trim panel";
    editor.setMode(ClipEditMode::crop);
    auto fields = editor.findChildren<EdgeField*>();
    fields[2]->field()->setText(QStringLiteral("10"));
    emit fields[2]->field()->editingFinished();
    EXPECT_NEAR(editor.state().crop.left, 0.1, 1e-12) << "a percentage without a size";
}

// One Return has to do two things in order: take the typed text into the crop, then save once.
// Saving first would hand over the old crop. 108 of 1080 pixels is 0.1.
TEST(ClipEditorWidget, ReturnInAnEdgeFieldSavesWhatWasTyped) {
    ClipEditorRig rig(false);
    rig.editor->show();
    QApplication::setActiveWindow(rig.editor.get());
    QLineEdit* top = rig.editor->findChildren<EdgeField*>()[0]->field();
    top->setFocus();
    // Typing then replaces the text already in the field instead of adding to it.
    top->selectAll();
    QTest::keyClicks(top, QStringLiteral("108"));
    rig.key(Qt::Key_Return);
    ASSERT_EQ(rig.results.size(), 1u);
    ASSERT_TRUE(rig.results[0].crop);
    EXPECT_NEAR(rig.results[0].crop->top, 0.1, 1e-12);
}

// Saves a picture of each mode to look at. The test itself only checks that the files were written
// and that the two modes differ.
TEST(ClipEditorSnapshot, TrimAndCropOfALetterboxedClip) {
    QTemporaryDir temp;
    const QString dir = uitest::keptPictures(temp);
    ClipEditorRig rig(true, FoundBars{{0, 0.125, 0, 0.125}, QStringLiteral("ab"), false}, ScreenVideoTrim{2, 8, 1, 0.5});
    QList<QImage> strip;
    // Each picture is a point narrower than the one before, from 160 down to 149, so the strip has
    // to cope with uneven widths.
    for (int i = 0; i < 12; ++i) strip.append(clipEditorFrame(160, 90, true).scaled(160 - i, 90));
    rig.frames->setStrip(strip);
    // The keys are frame numbers: the part from 2 to 8 s begins with frame 50 and ends with frame
    // 199, as 8 / 0.04 = 200 is the first frame after it.
    rig.frames->setThumbnails({{50, clipEditorFrame(240, 135, true)}, {199, clipEditorFrame(240, 135, true)}});
    rig.editor->seek(3.2);
    rig.editor->adjustSize();
    rig.editor->show();
    const QImage trim = rig.editor->grab().toImage();
    EXPECT_TRUE(trim.save(dir + QStringLiteral("/clip-editor-trim.png")));
    rig.editor->setMode(ClipEditMode::crop);
    rig.editor->adjustSize();
    const QImage crop = rig.editor->grab().toImage();
    EXPECT_TRUE(crop.save(dir + QStringLiteral("/clip-editor-crop.png")));
    EXPECT_NE(trim, crop);
}

}  // namespace
}  // namespace lumora
