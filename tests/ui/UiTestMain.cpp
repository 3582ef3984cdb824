// The views are widgets, so this program runs under a QApplication (in the console's dark
// appearance) rather than the shared QGuiApplication main; the sandbox is the same. With main
// defined here, the linker leaves the shared one in lumora_testsupport out.
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ui/Palette.h"

int main(int argc, char** argv) {
    QTemporaryDir sandbox;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
        const QString folder = sandbox.path() + "/" + QString::fromLatin1(name).toLower();
        QDir().mkpath(folder);
        setenv(name, folder.toLocal8Bit().constData(), 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    lumora::applyDarkAppearance(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
