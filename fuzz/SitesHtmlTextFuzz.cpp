#include <QByteArray>

#include "Check.h"
#include "media/sites/MediaDownloadFiling.h"
#include "media/sites/MediaSiteText.h"

using namespace lumora;

// Text from a site: one line out of any HTML, words of letters and numbers only, and a safe name
// that is one plain name within a Linux name's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = MediaSiteText::string(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString plain = MediaSiteText::htmlToPlainText(text);
    FUZZ_CHECK(!plain.contains(QLatin1Char('\n')) && !plain.contains(QLatin1String("  ")));
    FUZZ_CHECK(plain == plain.trimmed());
    for (const QString& word : MediaSiteText::splitWords(text)) FUZZ_CHECK(!word.isEmpty() && word == word.toLower());
    const QString name = MediaDownloadFiling::safeName(text, QStringLiteral("x"));
    FUZZ_CHECK(!name.isEmpty());
    FUZZ_CHECK(!name.contains(QLatin1Char('/')) && !name.contains(QChar(0)));
    FUZZ_CHECK(!name.startsWith(QLatin1Char('.')));
    FUZZ_CHECK(name.toUtf8().size() <= MediaDownloadFiling::nameByteLimit);
    return 0;
}
