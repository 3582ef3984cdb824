#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "ui/kit/ScrollEase.h"
#include "ui/kit/Spinner.h"

using namespace lumora;

namespace {

// A 200-high window over a column of twenty 100-high rows.
struct Column {
    QScrollArea area;
    QWidget content;
    std::vector<QWidget*> rows;
    ScrollEase ease{&area};

    Column() {
        auto* layout = new QVBoxLayout(&content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (int i = 0; i < 20; ++i) {
            auto* row = new QWidget(&content);
            row->setFixedHeight(100);
            layout->addWidget(row);
            rows.push_back(row);
        }
        area.setWidget(&content);
        area.setWidgetResizable(true);
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.resize(300, 200);
    }
    ~Column() { area.takeWidget(); }
    int at() const { return area.verticalScrollBar()->value(); }
    void step(int ms) { ease.running()->setCurrentTime(ms); }
};

}  // namespace

TEST(ScrollEase, ScrollsTheLeastThatShowsTheChildEasingOut) {
    Column c;
    c.area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.area));

    // Below the window: its bottom comes to the window's bottom, over 0.12 s, fast at first.
    c.ease.bringIntoView(c.rows[5]);
    ASSERT_NE(c.ease.running(), nullptr);
    EXPECT_EQ(c.at(), 0);
    EXPECT_EQ(c.ease.target().y(), 400);
    c.step(ScrollEase::durationMs / 2);
    EXPECT_GT(c.at(), 200) << "ease-out covers more than half the way in the first half";
    EXPECT_LT(c.at(), 400);
    c.step(ScrollEase::durationMs);
    EXPECT_EQ(c.at(), 400);
    EXPECT_EQ(c.ease.running(), nullptr);

    // Already in view: nothing moves.
    c.ease.bringIntoView(c.rows[4]);
    EXPECT_EQ(c.ease.running(), nullptr);
    EXPECT_EQ(c.at(), 400);

    // Above: its top comes to the window's top.
    c.ease.bringIntoView(c.rows[1]);
    c.step(ScrollEase::durationMs);
    EXPECT_EQ(c.at(), 100);

    // Steps taken while a scroll runs add up from where it is heading, and the last one's end
    // never passes the end of the column.
    c.ease.bringIntoView(c.rows[6]);
    c.step(10);
    c.ease.bringIntoView(c.rows[19]);
    EXPECT_EQ(c.ease.target().y(), c.area.verticalScrollBar()->maximum());
    c.step(ScrollEase::durationMs);
    EXPECT_EQ(c.at(), 1800);
}

TEST(ScrollEase, AnAreaNotOnScreenJumps) {
    Column c;
    c.area.ensurePolished();
    c.content.adjustSize();
    c.area.verticalScrollBar()->setRange(0, 1800);
    c.ease.bringIntoView(c.rows[10]);
    EXPECT_EQ(c.ease.running(), nullptr);
    EXPECT_EQ(c.at(), c.ease.target().y());
    EXPECT_GT(c.at(), 0);
}

TEST(Spinner, TurnsOnlyWhileShown) {
    QWidget window;
    auto* spinner = new Spinner(Spinner::mini, &window);
    EXPECT_EQ(spinner->size(), QSize(Spinner::mini, Spinner::mini));
    EXPECT_FALSE(spinner->isTurning());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(spinner->isTurning());
    spinner->hide();
    EXPECT_FALSE(spinner->isTurning());
    spinner->show();
    EXPECT_TRUE(spinner->isTurning());
    window.hide();
    EXPECT_FALSE(spinner->isTurning());
}
