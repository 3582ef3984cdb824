/*
 * Cuts text into lower-case tokens and turns a search box text into an FTS5 MATCH expression.
 * MediaQueryText::parse takes out the quoted parts, cuts the rest at white space and passes both
 * through MediaTokens::words, so a query is split by the same rules as any text given to words().
 * mediaMatchExpression then quotes and joins the lists that parse() filled. Stemming stands apart:
 * parse() does not apply it.
 */
#include "media/index/MediaTokens.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

namespace lumora {

namespace {

// One user-perceived character, judged by its first code point.
struct Grapheme {
    QString text;
    char32_t first = 0;
};

std::vector<Grapheme> graphemes(const QString& text) {
    std::vector<Grapheme> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = finder.toNextBoundary();
        // The finder answers -1 when it has no further boundary; taking the rest as one piece
        // keeps the loop from standing still.
        if (end <= start) end = text.size();
        const QString piece = text.mid(start, end - start);
        const auto ucs = piece.toUcs4();
        out.push_back({piece, ucs.isEmpty() ? char32_t(0) : ucs.first()});
        start = end;
    }
    return out;
}

bool isNumberChar(char32_t c) { return QChar::isNumber(c); }
bool isLetterChar(char32_t c) { return QChar::isLetter(c); }
// The second test adds characters that have an upper-case partner but another Unicode category,
// such as the small Roman numeral ⅰ, which is filed under numbers.
bool isLowerChar(char32_t c) { return QChar::isLower(c) || (QChar::toLower(c) == c && QChar::toUpper(c) != c); }
bool isUpperChar(char32_t c) { return QChar::isUpper(c) || (QChar::toUpper(c) == c && QChar::toLower(c) != c); }

bool allNumbers(const QString& token) {
    for (const Grapheme& g : graphemes(token))
        if (!isNumberChar(g.first)) return false;
    // The loop lets an empty token through, so it is turned down here.
    return !token.isEmpty();
}

// Undoes the doubling before an ending: "runn" becomes "run". Final ll, ss and zz stay, as in
// "fall", "pass" and "buzz".
QString undouble(const QString& word) {
    const auto ucs = word.toUcs4();
    const auto* data = reinterpret_cast<const char32_t*>(ucs.constData());
    const qsizetype n = ucs.size();
    if (n >= 3 && ucs[n - 1] == ucs[n - 2] && ucs[n - 1] != U'l' && ucs[n - 1] != U's' && ucs[n - 1] != U'z')
        return QString::fromUcs4(data, n - 1);
    return word;
}

// Counts code points, so a surrogate pair is never halved. The word must have at least `count` of
// them.
QString dropLast(const QString& word, qsizetype count) {
    const auto ucs = word.toUcs4();
    const auto* data = reinterpret_cast<const char32_t*>(ucs.constData());
    return QString::fromUcs4(data, ucs.size() - count);
}

QString quoted(const QString& term) {
    QString t = term;
    // FTS5 writes a quote inside a string twice; a single one would end the term early.
    t.replace(u'"', QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

void dedupe(QStringList& list) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& s : list)
        if (!seen.contains(s)) {
            seen.insert(s);
            out << s;
        }
    list = out;
}

}  // namespace

// Works in two passes: the first cuts runs into subwords, the second joins numbers with "k" or
// "p". "LEDWall2024" gives "led", "wall", "2024".
QStringList MediaTokens::words(const QString& text) {
    const std::vector<Grapheme> chars = graphemes(text);
    QStringList subwords;
    size_t i = 0;
    while (i < chars.size()) {
        // Judging by the first code point keeps a letter and its combining accent in one run.
        const auto inRun = [&](size_t k) { return isLetterChar(chars[k].first) || isNumberChar(chars[k].first); };
        if (!inRun(i)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < chars.size() && inRun(end)) ++end;
        QString current = chars[i].text;
        for (size_t k = i + 1; k < end; ++k) {
            const char32_t p = chars[k - 1].first, c = chars[k].first;
            const bool stepDigit = isNumberChar(p) != isNumberChar(c);
            const bool camel = isLowerChar(p) && isUpperChar(c);
            // The last capital before a small letter starts a new word: in "LEDWall" the cut falls
            // before the W because an "a" follows. Without this the name would stay whole, as no
            // small letter precedes a capital.
            const bool acronym = isUpperChar(p) && isUpperChar(c) && k + 1 < end && isLowerChar(chars[k + 1].first);
            if (stepDigit || camel || acronym) {
                subwords << current;
                current.clear();
            }
            current += chars[k].text;
        }
        subwords << current;
        i = end;
    }
    QStringList tokens;
    for (qsizetype k = 0; k < subwords.size(); ++k) {
        const QString lower = subwords[k].toLower();
        // The first pass has cut "1080p" into "1080" and "p", which are joined again here.
        // Subwords of separate runs join too, so "4 K" gives "4k", but "4Kids" stays "4", "kids".
        if (k + 1 < subwords.size() && allNumbers(lower)) {
            const QString next = subwords[k + 1].toLower();
            if (next == QLatin1String("k") || next == QLatin1String("p")) {
                tokens << lower + next;
                ++k;
                continue;
            }
        }
        tokens << lower;
    }
    return tokens;
}

QString MediaTokens::stem(const QString& word) {
    const QString w = word.toLower();
    const auto ucs = w.toUcs4();
    const qsizetype n = ucs.size();
    if (n < 4) return w;
    // Tokens with a digit or other non-letter, such as "1080p", are left as they are.
    for (const char32_t c : ucs)
        if (!isLetterChar(c)) return w;
    // "cities" gives "city"; "ties" is too short for this rule and loses only its "s" below.
    if (w.endsWith(QLatin1String("ies")) && n > 4) return dropLast(w, 3) + u'y';
    // The length test spares words such as "bring", where "ing" belongs to the word.
    if (w.endsWith(QLatin1String("ing")) && n > 5) return undouble(dropLast(w, 3));
    if (w.endsWith(QLatin1String("ed")) && n > 4) return undouble(dropLast(w, 2));
    if (w.endsWith(QLatin1String("es")) && n > 4) {
        const QString rest = dropLast(w, 2);
        // Only after these endings does the whole "es" go: "boxes" gives "box", while "lakes"
        // falls through to the next rule and gives "lake".
        for (const char* ending : {"sh", "ch", "x", "ss"})
            if (rest.endsWith(QLatin1String(ending))) return rest;
    }
    // Keeps words such as "glass", "campus" and "tennis" whole.
    if (w.endsWith(u's') && !w.endsWith(QLatin1String("ss")) && !w.endsWith(QLatin1String("us")) &&
        !w.endsWith(QLatin1String("is")))
        return dropLast(w, 1);
    return w;
}

bool MediaTokens::isStopWord(const QString& lowerToken) {
    static const QSet<QString> stops{
        "a",      "an",   "the",     "and",  "or",   "of",   "for",   "to",    "in",     "on",   "at",    "by",
        "with",   "from", "into",    "is",   "are",  "be",   "it",    "its",   "this",   "that", "these", "those",
        "some",   "any",  "something", "me", "my",   "i",    "we",    "our",   "us",     "you",  "your",  "please",
        "find",   "show", "get",     "give", "want", "need", "looking", "use", "can",    "could", "would", "should"};
    return stops.contains(lowerToken);
}

MediaQueryText MediaQueryText::parse(const QString& text, bool typingAhead) {
    MediaQueryText q;
    const QStringList segments = text.split(u'"');
    QString rest;
    const bool endsWithQuote = text.endsWith(u'"');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const bool odd = i % 2 == 1;
        // Odd segments follow an opening quote. One that is not closed yet is treated as plain
        // text, so red "blue sk gives three loose words and no phrase.
        const bool quotedPart = odd && (i + 1 < segments.size() || endsWithQuote);
        if (quotedPart) {
            const QStringList tokens = MediaTokens::words(segments[i]);
            // A single quoted word is no phrase, but it still makes the query strict and is kept
            // even when it is a stop word.
            if (tokens.size() == 1) q.words << tokens[0];
            else if (tokens.size() >= 2) q.phrases << tokens;
            if (!tokens.isEmpty()) q.isStrict = true;
        } else {
            // The space keeps the text on both sides of a quoted part from running together into
            // one word.
            rest += u' ' + segments[i];
        }
    }
    const QStringList chunks = rest.split(QRegularExpression(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        const QString& chunk = chunks[i];
        const bool star = chunk.endsWith(u'*');
        const bool prefix = star || (typingAhead && i + 1 == chunks.size() && !text.endsWith(u' '));
        const QStringList tokens = MediaTokens::words(chunk);
        if (tokens.isEmpty()) continue;
        if (star) q.isStrict = true;
        for (qsizetype k = 0; k < tokens.size(); ++k) {
            // Only the last token of a chunk is a word start: "LEDWa" gives the word "led" and the
            // prefix "wa". Prefixes skip the stop word test, since "the" may be the start of
            // "theatre".
            if (prefix && k + 1 == tokens.size()) q.prefixes << tokens[k];
            else if (!MediaTokens::isStopWord(tokens[k])) q.words << tokens[k];
        }
    }
    dedupe(q.words);
    dedupe(q.prefixes);
    return q;
}

// Words red and sky, prefix blu and phrase big wave give "big wave" AND ("red" OR "sky" OR
// "blu"*).
std::optional<QString> mediaMatchExpression(const MediaQueryText& query) {
    QStringList alternatives;
    for (const QString& w : query.words) alternatives << quoted(w);
    // The star goes outside the quotes; inside them FTS5 would not read it as a prefix mark.
    for (const QString& p : query.prefixes) alternatives << quoted(p) + u'*';
    QStringList parts;
    for (const QStringList& phrase : query.phrases) parts << quoted(phrase.join(u' '));
    // AND binds tighter than OR in FTS5, so several alternatives need the parentheses to stay one
    // condition.
    if (alternatives.size() == 1) parts << alternatives[0];
    else if (alternatives.size() > 1) parts << u'(' + alternatives.join(QStringLiteral(" OR ")) + u')';
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QStringLiteral(" AND "));
}

}  // namespace lumora
