#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/TestMain.h"

// Widgets with web views: a QApplication whose GL contexts the views share.
int main(int argc, char** argv) {
    QTemporaryDir sandbox;
    lumora::test::enterSandbox(sandbox.path());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
