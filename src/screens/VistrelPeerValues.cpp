/*
 * Checks values received from the screens app before the link uses them. The functions share no
 * state, and bad input gives a plain result: a version part without leading digits counts as 0,
 * and a picture that can't be read gives none.
 */
#include "screens/VistrelPeerValues.h"

#include <algorithm>
#include <limits>

#include <QBuffer>
#include <QImageReader>
#include <QStringList>

namespace lumora::vistrel {

namespace {

quint64 leadingVersionNumber(const QString& part) {
    quint64 n = 0;
    for (const QChar c : part) {
        if (c < u'0' || c > u'9') break;
        const quint64 digit = quint64(c.unicode() - u'0');
        // Tested before multiplying, because unsigned arithmetic would wrap and make a huge number
        // look small.
        if (n > (std::numeric_limits<quint64>::max() - digit) / 10) return std::numeric_limits<quint64>::max();
        n = n * 10 + digit;
    }
    return n;
}

}  // namespace

bool versionAtLeast(const QString& version, const QString& least) {
    const QStringList a = version.split(u'.', Qt::SkipEmptyParts);
    const QStringList b = least.split(u'.', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        // Missing parts count as 0, so "1.2" equals "1.2.0". Parts compare as numbers, so "1.10"
        // is newer than "1.9".
        const quint64 x = i < a.size() ? leadingVersionNumber(a[i]) : 0;
        const quint64 y = i < b.size() ? leadingVersionNumber(b[i]) : 0;
        if (x != y) return x > y;
    }
    return true;
}

bool isMediaHash(const QString& text) {
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

std::optional<QImage> decodePreviewJPEG(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setDecideFormatFromContent(false);
    // The limit is in megabytes: 8192 by 8192 pixels at 4 bytes each come to 256 MiB.
    reader.setAllocationLimit(256);
    // A peer's header must not make us allocate what it likes: the size is checked before decoding.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > largestPreviewSide || size.height() > largestPreviewSide) return std::nullopt;
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

}  // namespace lumora::vistrel
