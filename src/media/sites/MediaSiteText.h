#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lumora {

// What media sites say, turned into one-line text, words and tidy lists. Pure; never fails.
struct MediaSiteText {
    // Script and style dropped, tags removed, references decoded, white space folded to single spaces.
    static QString htmlToPlainText(const QString& html);
    // Named (a small table, any letter case), decimal and hexadecimal character references.
    static QString decodeHTMLEntities(const QString& text);
    // Lower-case words: runs of letters and numbers, cut where letters meet numbers and at case
    // steps; a lone "k" or "p" joins the number before it ("4 K" is "4k").
    static QStringList splitWords(const QString& text);
    // Trimmed, empties dropped, later duplicates in another letter case dropped.
    static QStringList cleanList(const QStringList& items);
    // UTF-8, every invalid sequence replaced by U+FFFD.
    static QString string(const QByteArray& bytes);
};

}  // namespace lumora
