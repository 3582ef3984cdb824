#include "TestMain.h"

#include <cstdlib>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString g_sandbox;
}

QString lumora::test::sandboxFolder() { return g_sandbox; }

int main(int argc, char** argv) {
    QTemporaryDir sandbox;
    g_sandbox = sandbox.path();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
        const QString folder = g_sandbox + "/" + QString::fromLatin1(name).toLower();
        QDir().mkpath(folder);
        setenv(name, folder.toLocal8Bit().constData(), 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
