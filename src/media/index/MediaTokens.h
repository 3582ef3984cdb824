#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace lumora {

// The one way media texts and search texts are cut into words.
namespace MediaTokens {

// Lower-case word tokens in text order: runs of letters and numbers, cut again at letter-digit
// steps and case changes ("LEDWall" → "led", "wall"), a number joined with a following "k" or "p".
QStringList words(const QString& text);
// A light stem ("churches" → "church", "running" → "run"); words under 4 letters stay.
QString stem(const QString& word);
bool isStopWord(const QString& lowerToken);

}  // namespace MediaTokens

// A search box text: whole words, quoted phrases and word starts.
struct MediaQueryText {
    QStringList words;
    QList<QStringList> phrases;
    QStringList prefixes;
    bool isStrict = false;

    bool operator==(const MediaQueryText&) const = default;

    // `typingAhead`: the last word, unless followed by a space, is a word start.
    static MediaQueryText parse(const QString& text, bool typingAhead);
};

// The FTS5 MATCH text of a query: every phrase required, any one word or word start enough; none
// when nothing is to be matched. Every term is quoted.
std::optional<QString> mediaMatchExpression(const MediaQueryText& query);

}  // namespace lumora
