#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "Check.h"
#include "screens/VistrelPeerValues.h"

using namespace lumora;

// Version texts and media names as the peer may send them. Versions split at the first two zero
// bytes into three texts; the order they read in must be a total preorder whatever the digits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> parts = all.split('\0');
    const QString a = QString::fromUtf8(parts.value(0));
    const QString b = QString::fromUtf8(parts.value(1));
    const QString c = QString::fromUtf8(parts.value(2));

    FUZZ_CHECK(vistrel::versionAtLeast(a, a));
    const bool ab = vistrel::versionAtLeast(a, b), ba = vistrel::versionAtLeast(b, a);
    FUZZ_CHECK(ab || ba);
    if (ab && vistrel::versionAtLeast(b, c)) FUZZ_CHECK(vistrel::versionAtLeast(a, c));

    bool hexOnly = a.size() == 64;
    for (const QChar ch : a) hexOnly = hexOnly && ((ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f'));
    FUZZ_CHECK(vistrel::isMediaHash(a) == hexOnly);
    return 0;
}
