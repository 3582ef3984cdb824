#include "TestMain.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Programs that need a QApplication define their own main with the same sandbox; the linker then
// leaves this one out.
int main(int argc, char** argv) {
    QTemporaryDir sandbox;
    lumora::test::enterSandbox(sandbox.path());
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
