// The views are widgets, so this program runs under a QApplication (in the console's dark
// appearance) rather than the shared QGuiApplication main; the sandbox is the same.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/TestMain.h"
#include "ui/kit/Palette.h"

int main(int argc, char** argv) {
    QTemporaryDir sandbox;
    lumora::test::enterSandbox(sandbox.path());
    QApplication app(argc, argv);
    lumora::applyDarkAppearance(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
