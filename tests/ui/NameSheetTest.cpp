/*
 * Checks that the name dialog passes on only trimmed, non-blank text, runs its callback once
 * however often it is confirmed, and never on Escape.
 */
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <gtest/gtest.h>

#include "ui/kit/NameSheet.h"

using namespace lumora;

TEST(NameSheet, OnlyANameWithTextCanBeConfirmedAndItGoesTrimmed) {
    // Only the ends are trimmed: "\nA  B\n" keeps both inner spaces.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"", std::nullopt}, {"   ", std::nullopt}, {" \n\t ", std::nullopt},
        {"  Front wash ", QString("Front wash")}, {"\nA  B\n", QString("A  B")},
    };
    for (const auto& [typed, name] : cases) EXPECT_EQ(NameSheetRules::confirmable(typed), name);
}

TEST(NameSheet, DoneRunsOnceAndCancelNever) {
    QStringList got;
    NameRequest request;
    request.title = "Rename Scene";
    request.name = "Welcome";
    request.action = "Rename";
    request.done = [&](const QString& name) { got << name; };

    NameSheet sheet(request);
    sheet.field()->setText("   ");
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    // Called directly, past the disabled button, so confirm() itself has to refuse a blank name.
    sheet.confirm();
    EXPECT_TRUE(got.isEmpty());
    sheet.field()->setText("  Walk-in  ");
    EXPECT_TRUE(sheet.confirmButton()->isEnabled());
    sheet.confirm();
    // The name is still valid here, so a second entry in got would mean done ran twice.
    sheet.confirm();
    EXPECT_EQ(got, QStringList{"Walk-in"});

    // Shares the request, and so got: its size staying 1 shows Escape ran no callback.
    NameSheet cancelled(request);
    cancelled.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&cancelled, &escape);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(got.size(), 1);
}
