// The picture run's groups build the console's views, which are widgets: this program runs under a
// QApplication rather than the shared QGuiApplication main; the sandbox is the same.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/TestMain.h"

int main(int argc, char** argv) {
    QTemporaryDir sandbox;
    lumora::test::enterSandbox(sandbox.path());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
