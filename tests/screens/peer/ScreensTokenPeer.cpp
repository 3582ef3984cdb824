// Saves, reads and removes pairing tokens through the system store, for token_peer_test.sh:
//   screens_token_peer save TOKEN KEY URL | token KEY URL | remove KEY
#include <cstdio>

#include <QCoreApplication>
#include <QUrl>

#include "screens/VistrelTokens.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    lumora::SystemVistrelTokens tokens(QStringLiteral("com.orvane.lumora.peer"),
                                       lumora::SystemVistrelTokens::defaultFallbackFile());
    if (a.size() == 5 && a[1] == u"save") {
        tokens.save(a[2], a[3], QUrl(a[4]));
        return 0;
    }
    if (a.size() == 4 && a[1] == u"token") {
        const auto t = tokens.token(a[2], QUrl(a[3]));
        std::printf("%s\n", t ? qPrintable(*t) : "(none)");
        return 0;
    }
    if (a.size() == 3 && a[1] == u"remove") {
        tokens.remove(a[2]);
        return 0;
    }
    std::fprintf(stderr, "usage: screens_token_peer save TOKEN KEY URL | token KEY URL | remove KEY\n");
    return 2;
}
