// The Screens card: a line a canvas and each of its areas, the picked one's editor below, and
// media dropped on a line.
#include <memory>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QToolButton>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "model/show/SettingsStore.h"
#include "model/show/ShowFile.h"
#include "ui/inspector/BackdropEditor.h"
#include "ui/inspector/ScreensSection.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Snapshot.h"

namespace lumora::screenscard {
namespace {

// A window whose show has two canvases: Words, which takes no backdrop, and Wall, with two areas.
// Words stands first, so a card that simply took the first canvas would be caught. One picture is
// in the show for the drop test.
struct SectionRig : uitest::Window {
    SectionRig() {
        ShowFile show = store().show();
        ScreenCanvas wall;
        wall.id = QStringLiteral("wall");
        wall.name = QStringLiteral("Wall");
        wall.size = {1920, 1080};
        for (const char* id : {"left", "right"}) {
            ScreenArea a;
            a.id = QString::fromUtf8(id);
            a.name = a.id == "left" ? QStringLiteral("Left") : QStringLiteral("Right");
            // The areas split the 1920 wide wall in half: left covers 0 to 960 and right 960 to
            // 1920.
            a.rect = {a.id == "left" ? 0.0 : 960.0, 0, 960, 1080};
            wall.areas.push_back(a);
        }
        ScreenCanvas words;
        words.id = QStringLiteral("words");
        words.name = QStringLiteral("Words");
        words.backdrop = false;
        show.screens.canvases = {words, wall};
        MediaItem cross;
        // A hash of 64 characters, which the text of a drop has to name in full.
        cross.sha256 = QString(64, 'b');
        cross.name = QStringLiteral("Cross");
        cross.fileName = cross.sha256 + ".jpg";
        show.media = {cross};
        store().setShow(std::move(show));
    }
    // Lets the card catch up after a click or a drop. Widgets given to deleteLater are not sure to
    // go while events are merely processed, so their deletion is sent by hand. One round can post
    // more work for the next, hence three.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    std::unique_ptr<QWidget> open() { return std::unique_ptr<QWidget>(screensSection(context, nullptr, nullptr)); }
    InspectorContext context{store(), nullptr, nullptr};
};

// The lines come in the order they were added to the card, which the tests rely on: 0 is the wall,
// 1 its left area and 2 its right.
QList<BackdropTargetRow*> sectionLines(QWidget* card) { return card->findChildren<BackdropTargetRow*>(); }

TEST(ScreensSection, NoCardWithoutACanvasThatTakesABackdrop) {
    SectionRig rig;
    ShowFile show = rig.store().show();
    // Removes the wall and leaves Words. The show still has a canvas, but none that takes a
    // backdrop, so no card is built.
    show.screens.canvases.erase(show.screens.canvases.begin() + 1);
    rig.store().setShow(show);
    EXPECT_FALSE(rig.open());
}

TEST(ScreensSection, ACanvasAndItsAreasTheFirstShownUntilOneIsPicked) {
    SectionRig rig;
    auto card = rig.open();
    ASSERT_TRUE(card);
    const auto lines = sectionLines(card.get());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0]->target(), (BackdropTarget{"wall", std::nullopt}));
    EXPECT_EQ(lines[1]->target(), (BackdropTarget{"wall", QString("left")}));
    EXPECT_EQ(lines[2]->target(), (BackdropTarget{"wall", QString("right")}));
    // Areas are set in further than their canvas, which shows that they belong to it.
    EXPECT_GT(lines[1]->layout()->contentsMargins().left(), lines[0]->layout()->contentsMargins().left());
    // With nothing picked the editor falls back to the first line. The next check makes sure that
    // this fallback is not written to the store as a pick.
    EXPECT_EQ(card->findChild<BackdropEditor*>()->target(), lines[0]->target());
    EXPECT_FALSE(rig.store().pickedScreen()) << "nothing is picked until a line is clicked";
    for (auto* line : lines) EXPECT_EQ(line->summary(), "—");

    QTest::mouseClick(lines[2], Qt::LeftButton);
    SectionRig::settle();
    EXPECT_EQ(rig.store().pickedScreen(), lines[2]->target());
    EXPECT_TRUE(rig.store().screenSelected());
}

TEST(ScreensSection, AreasWithoutTheirOwnReadAsTheScreen) {
    SectionRig rig;
    Backdrop wall;
    wall.canvas = QStringLiteral("wall");
    wall.media = ScreenMedia::colorMedia({1, 0.5, 0, 1});
    // Set before Blind is entered, and the card opened in Blind must still show it.
    rig.store().setBackdrop(wall, wall.target());
    rig.store().enterBlind();
    auto card = rig.open();
    const auto lines = sectionLines(card.get());
    // Each part is scaled to 255 and rounded: 0.5 becomes 127.5 and then 128, which is 80 in hex,
    // between ff for 1 and 00 for 0.
    EXPECT_EQ(lines[0]->summary(), "#ff8000");
    EXPECT_EQ(lines[1]->summary(), "as the screen");
    // The cast holds only as long as screensSection returns the card itself and not a widget
    // around it.
    auto* fold = static_cast<InspectorCard*>(card.get())->foldButton();
    ASSERT_TRUE(fold);
    EXPECT_EQ(fold->text(), "Screens · blind");
}

TEST(ScreensSection, MediaDroppedOnALineBecomesItsBackdrop) {
    SectionRig rig;
    rig.store().enterBlind();
    // A copy, not a reference, so that the last check compares against the live look as it was
    // before the drops.
    const LookState live = rig.store().show().live;
    auto card = rig.open();
    BackdropTargetRow* left = sectionLines(card.get())[1];
    const QString hash(64, 'b');
    struct Case {
        QString text;
        bool lands;
    };
    // The text that lands must come last. All cases share one store, so a backdrop set earlier
    // would still be there when a refused text is checked.
    const std::vector<Case> cases{
        {"lumora-media:" + QString(64, 'f'), false},  // not in the show
        {hash, false},                                // no prefix
        {"lumora-media:" + hash + "0", false},        // too long
        {"lumora-media:" + hash, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QMimeData mime;
        mime.setText(c.text);
        // The line takes any text at this stage and lights up as a target. Whether the text names
        // media of the show is decided at the drop.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(left, &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_TRUE(left->isTargeted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(left, &drop);
        EXPECT_TRUE(drop.isAccepted()) << "any text is taken";
        SectionRig::settle();
        // Looked up in the current look, which in Blind is not the live one. A refused text must
        // leave neither a backdrop nor a pick behind.
        const Backdrop* b = Backdrop::find(rig.store().currentLook().backdrops, left->target());
        EXPECT_EQ(b != nullptr, c.lands);
        if (b) EXPECT_EQ(b->media, ScreenMedia::imageMedia(hash));
        EXPECT_EQ(rig.store().pickedScreen() == left->target(), c.lands);
    }
    EXPECT_EQ(rig.store().show().live, live) << "in Blind the live look stays";
}

TEST(ScreensSection, FoldingKeepsTheScreensKey) {
    SectionRig rig;
    auto card = rig.open();
    static_cast<InspectorCard*>(card.get())->foldButton()->click();
    // The fold is kept in the context under this key, so changing the key would lose track of
    // cards that were folded.
    EXPECT_TRUE(rig.context.isFolded(QStringLiteral("screens")));
}

}  // namespace
}  // namespace lumora::screenscard

namespace lumora::screenscard {
namespace {

// The card with a followed gradient on the wall, pulsing areas and the editor open on the wall,
// drawn as the window draws it; the picked line stands on the raised fill.
TEST(ScreensSectionPicture, TheWallLookDrawn) {
    SectionRig rig;
    Backdrop wall;
    wall.canvas = QStringLiteral("wall");
    wall.media = ScreenMedia::gradientMedia({{1, 0, 0.5, 1}, {0, 0.6, 1, 1}}, 0);
    wall.follow = BackdropFollow{BackdropFollow::Mode::gradient, std::nullopt, 0.5};
    rig.store().setBackdrop(wall, wall.target());
    for (const char* id : {"left", "right"}) {
        Backdrop column;
        column.canvas = QStringLiteral("wall");
        column.area = QString::fromUtf8(id);
        column.media = ScreenMedia::colorMedia({0.1, 0.05, 0.6, 1});
        // Each area gets a colour and a pulse of its own, so neither line falls back to "as the
        // screen".
        column.effects = {ScreenEffect{ScreenEffect::Kind::beatPulse, 0.35, std::nullopt, 1}};
        rig.store().setBackdrop(column, column.target());
    }
    // Picked before the card is built, so the line is drawn as picked from the start.
    rig.store().setPickedScreen(BackdropTarget{"wall", QString("left")});
    QTemporaryDir folder;
    // With the variable set the picture stays in that folder for a look. Otherwise it goes to a
    // temporary one that is removed when the test ends.
    const QString out = qEnvironmentVariableIsSet("LUMORA_SHOT_DIR") ? qEnvironmentVariable("LUMORA_SHOT_DIR") : folder.path();
    auto view = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(view.get());
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(screensSection(rig.context, nullptr, view.get()));
    column->addStretch(1);
    auto* left = view->findChild<BackdropTargetRow*>(QStringLiteral("screen:wall/left"));
    auto* right = view->findChild<BackdropTargetRow*>(QStringLiteral("screen:wall/right"));
    ASSERT_TRUE(left && right);
    // The view has not been shown, so the lines get a size by hand. At a height of 24 the pixel at
    // (4, 12) lies halfway down, near the left edge.
    for (auto* line : {left, right}) line->resize(300, 24);
    EXPECT_EQ(left->grab().toImage().pixelColor(4, 12), Color::raised()) << "the picked line stands on the raised fill";
    EXPECT_NE(right->grab().toImage().pixelColor(4, 12), Color::raised());
    // The view is handed over here, so the lines must be grabbed before this and not touched after
    // it.
    writeSnapshot(std::move(view), QStringLiteral("screens-card.png"), out, 340, 900, std::chrono::milliseconds(0));
    // Reads the file back: a null image means that it was not written or can't be decoded.
    EXPECT_FALSE(QImage(out + QStringLiteral("/screens-card.png")).isNull());
}

}  // namespace
}  // namespace lumora::screenscard
