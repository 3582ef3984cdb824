/*
 * Checks that the update question cannot be accepted by a stray Return: it takes a deliberate
 * click to install, and Escape counts as "Later".
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

#include "ui/main/UpdateQuestion.h"

namespace lumora {
namespace {

// Keys go straight to the box, whichever button has the focus.
void press(QWidget* w, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

TEST(UpdateQuestion, ReturnPressesNothingEscapeIsLaterClickInstalls) {
    UpdateQuestion q = makeUpdateQuestion();
    EXPECT_EQ(q.box->text(), "Install while the lights are running?");
    EXPECT_EQ(q.installNow->text(), "Install Now");
    EXPECT_EQ(q.later->text(), "Later");
    q.box->show();

    // Return must leave the box open with no button recorded as clicked.
    press(q.box.get(), Qt::Key_Return);
    EXPECT_TRUE(q.box->isVisible());
    EXPECT_EQ(q.box->clickedButton(), nullptr);

    press(q.box.get(), Qt::Key_Escape);
    EXPECT_EQ(q.box->clickedButton(), q.later);

    // The first box is already answered, so the click needs a new one.
    UpdateQuestion again = makeUpdateQuestion();
    again.box->show();
    again.installNow->click();
    EXPECT_EQ(again.box->clickedButton(), again.installNow);
}

}  // namespace
}  // namespace lumora
