/*
 * Keeps the run's folder in one global and points the XDG variables at folders made inside it.
 */
#include "TestMain.h"

#include <cstdlib>

#include <QDir>

namespace {
QString g_sandbox;
}

QString lumora::test::sandboxFolder() { return g_sandbox; }

void lumora::test::enterSandbox(const QString& folder) {
    g_sandbox = folder;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
        const QString path = folder + "/" + QString::fromLatin1(name).toLower();
        QDir().mkpath(path);
        setenv(name, path.toLocal8Bit().constData(), 1);
    }
    // The 0 keeps a platform already set, where the 1 above overwrites.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}
