/*
 * Exercises the DMX monitor: which universe it shows, the values and owners in its grid, the row
 * numbers beside it, and when it reads values again. A show fills the universe picker and the
 * owners, a callback supplies 512 values for a universe number, and an optional frame source tells
 * the view when the engine's output changes. Universes and slots are numbered from 1 for the user,
 * whereas the value and owner arrays are indexed from 0.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

#include <QTest>

#include "UiTestSupport.h"
#include "engine/LightingEngine.h"
#include "support/FakeNetwork.h"
#include "support/ManualClock.h"
#include "ui/stage/DMXMonitorView.h"

using namespace lumora;
using uitest::patched;
using uitest::rigWith;

TEST(DMXMonitorView, EmptyShowListsNothingAndStaysOnUniverseOne) {
    DMXMonitorView view;
    view.setShow(rigWith({}, {}));
    view.resize(1024, 260);
    view.show();
    EXPECT_EQ(view.picker()->count(), 0);
    EXPECT_EQ(view.universe(), 1);
    // Without a values source the grid still holds a full universe of zeros, so indexing it is
    // valid from the start.
    EXPECT_EQ(view.grid()->values(), Bytes(512, 0));
    EXPECT_EQ(view.stateLabel()->text(), QString::fromUtf8("Output paused — what would be sent"));
}

TEST(DMXMonitorView, PicksTheFirstListedUniverseWhenItAppears) {
    UniverseRoute five(5);
    five.artNetAddress = 0x12;
    five.sacn = true;
    // The fixture sits in universe 3, which has no route, while the route is for universe 5. The
    // picker must list both, in number order, and start on 3.
    ShowFile show = rigWith({patched(1, "Spot", 3, 1)}, {five});
    show.output.enabled = true;
    DMXMonitorView view;
    std::vector<int> asked;
    view.setValuesSource([&](int u) {
        asked.push_back(u);
        Bytes b(512, 0);
        b[0] = 255;
        return b;
    });
    view.setShow(show);
    view.resize(1024, 260);
    view.show();
    EXPECT_EQ(view.universe(), 3);
    ASSERT_EQ(view.picker()->count(), 2);
    EXPECT_EQ(view.picker()->itemText(0), "Universe 3 (not routed)");
    // The Art-Net address is written as net, sub-net and universe, the last two being four bits
    // each: 0x12 becomes 0:1:2.
    EXPECT_EQ(view.picker()->itemText(1), QString::fromUtf8("Universe 5 → Art-Net 0:1:2, sACN 5"));
    EXPECT_EQ(asked.back(), 3);
    EXPECT_EQ(view.grid()->values()[0], 255);
    EXPECT_EQ(view.stateLabel()->text(), QString::fromUtf8("Live — what's on the wire"));
}

TEST(DMXMonitorView, HoverDescribesTheSlotAsPlainText) {
    DMXMonitorView view;
    view.setShow(rigWith({patched(4, "<b>Key</b> light", 1, 1)}, {UniverseRoute(1)}));
    view.setValuesSource([](int) {
        Bytes b(512, 0);
        b[1] = 128;
        return b;
    });
    view.resize(1024, 260);
    view.show();
    // Cells are 1008 / 32 = 31.5 wide: x 40 is the second column of the first row.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 5), QPointF(40, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Slot 2 is array index 1, which holds 128; 128 of 255 is 50.2 %, shown as 50%.
    QApplication::sendEvent(view.grid(), &move);
    EXPECT_EQ(view.hover(), 2);
    // The fixture name contains tags, and plain text format makes the label show them literally.
    EXPECT_EQ(view.stateLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(view.stateLabel()->text(), QString::fromUtf8("2 = 128 (50%) · 4 <b>Key</b> light · Red"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.grid(), &leave);
    EXPECT_EQ(view.hover(), std::nullopt);
    EXPECT_EQ(view.stateLabel()->text(), QString::fromUtf8("Output paused — what would be sent"));
}

TEST(DMXMonitorView, ChoosingAUniverseReadsItsValuesAndOwners) {
    DMXMonitorView view;
    int lastAsked = 0;
    view.setValuesSource([&](int u) {
        lastAsked = u;
        // Fills the whole universe with its own number, so a value in the grid tells which
        // universe was read.
        return Bytes(512, u);
    });
    view.setShow(rigWith({patched(1, "A", 1, 1), patched(2, "B", 2, 510)}, {UniverseRoute(1), UniverseRoute(2)}));
    view.resize(1024, 260);
    view.show();
    // Emits the signal a user's choice would send. QComboBox does not emit activated() when the
    // index is changed from code, so setCurrentIndex() would not stand in for it.
    view.picker()->activated(1);
    EXPECT_EQ(view.universe(), 2);
    EXPECT_EQ(lastAsked, 2);
    EXPECT_EQ(view.grid()->values()[0], 2);
    // B starts at slot 510 of universe 2, so index 0 has no owner while index 511, the last slot,
    // belongs to B.
    EXPECT_FALSE(view.grid()->owners()[0].has_value());
    EXPECT_EQ(view.grid()->owners()[511]->name, "B");
}

// Each row of the grid carries the number of its first slot, level with the row's cells.
TEST(DMXMonitorView, EachRowIsNumberedByItsFirstSlot) {
    for (int columns : {32, 16, 24}) {
        SCOPED_TRACE(columns);
        DMXMonitorView view(columns);
        view.setShow(rigWith({}, {}));
        view.resize(1024, 260);
        view.show();
        // Lets pending layout work finish, because the checks below compare widget geometry.
        QApplication::processEvents();
        const DMXMonitorRows* rows = view.rows();
        ASSERT_EQ(rows->labels().size(), 512 / columns);
        for (int row = 0; row < int(rows->labels().size()); ++row) {
            // With 16 columns, row 2 begins at index 32 and is labelled 33.
            EXPECT_EQ(rows->labels()[row], QString::number(row * columns + 1));
            const auto cell = DMXMonitorModel::cellRect(row * columns, view.grid()->width(), view.grid()->height(), columns);
            const QRectF label = rows->labelRect(row);
            // The label rectangle is in the row strip's coordinates and the cell in the grid's.
            // Equal tops make their heights comparable directly.
            EXPECT_EQ(rows->geometry().top(), view.grid()->geometry().top());
            EXPECT_NEAR(label.center().y(), cell.y + cell.height / 2, 0.5);
        }
        EXPECT_LT(rows->geometry().right(), view.grid()->geometry().left());
        // The last label has the largest number, so if it fits, the shorter ones do too.
        EXPECT_GE(rows->width(), rows->fontMetrics().horizontalAdvance(rows->labels().back()));
    }
}

// Values that stay the same are not read again until the engine's frames move.
TEST(DMXMonitorView, StopsReadingWhileTheEnginesFramesAreAlike) {
    ManualClock clock(10);
    FakeNetwork network;
    LightingEngine engine(120, clock, network);
    // Ticks run through the engine's queue. The clock is not advanced between them, so nothing but
    // a changed setting makes one frame differ from the last.
    const auto frame = [&] { engine.queue().sync([&] { engine.tick(clock.uptime()); }); };
    frame();
    Bytes values(512, 0);
    int reads = 0;
    DMXMonitorView view;
    view.setValuesSource([&](int) {
        ++reads;
        return values;
    });
    view.setFrameSource(&engine);
    view.resize(1024, 260);
    view.show();
    // The view stops polling by itself after a while; qWaitFor keeps the event loop running so
    // that its timers can fire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.polling(); }, 5000));
    frame();
    QApplication::processEvents();
    EXPECT_FALSE(view.polling()) << "woken by an alike frame";
    const int before = reads;
    // The source does not depend on the engine, so blackout serves just to make the next frame
    // differ. Seeing 200 in the grid proves that the view woke and read again.
    values[0] = 200;
    {
        // The inner scope releases the lock before frame() runs the next tick.
        std::lock_guard hold(engine.lock);
        engine.blackout = true;
    }
    frame();
    QApplication::processEvents();
    EXPECT_TRUE(view.polling());
    EXPECT_GT(reads, before);
    EXPECT_EQ(view.grid()->values()[0], 200);
}
