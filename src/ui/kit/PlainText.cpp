/*
 * Prepares text for display as a shortened name, a literal tooltip or a literal menu entry.
 */
#include "ui/kit/PlainText.h"

#include "dmx/WireText.h"

namespace lumora {

QString outsideName(const QString& text, int maxChars) {
    QString clean = wire::printable(text);
    // A limit of zero or less means no cut.
    if (maxChars > 0 && clean.size() > maxChars) {
        // Never split a surrogate pair at the cut.
        qsizetype cut = maxChars - 1;
        // With 64, cut starts at 63 to leave room for "…"; a high surrogate at index 62 lowers it
        // to 62.
        if (cut > 0 && clean.at(cut - 1).isHighSurrogate()) --cut;
        clean = clean.left(cut) + QChar(0x2026);
    }
    return clean;
}

QString plainToolTip(const QString& text) {
    if (text.isEmpty()) return {};
    QString html = text.toHtmlEscaped();
    // Done after escaping, which would otherwise turn the tags into visible text.
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return QLatin1String("<qt style=\"white-space:pre\">") + html + QLatin1String("</qt>");
}

QString menuText(const QString& text) {
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace lumora
