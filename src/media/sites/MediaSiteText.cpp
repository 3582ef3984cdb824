/*
 * Turns what sites send, markup or raw bytes, into plain text, and plain text into words and tidy
 * lists. Markup loses its tags before its character references are decoded, so text that only
 * spells out a tag survives. Word splitting first cuts the text into user-perceived characters,
 * classes each one, and then applies the word rules to runs of letters and numbers. The only
 * lasting state is constant tables and patterns built on first use, so the calls need no order.
 * Input that fits no rule is passed through or replaced rather than reported.
 */
#include "media/sites/MediaSiteText.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

namespace lumora {

namespace {

const QHash<QString, QString>& namedReferences() {
    // Keys must be lower case because decodeHTMLEntities lowers a name before looking it up.
    static const QHash<QString, QString> table{
        {"amp", "&"},         {"lt", "<"},          {"gt", ">"},          {"quot", "\""},      {"apos", "'"},
        {"nbsp", " "},        {"hellip", u"\u2026"_qs}, {"ndash", u"\u2013"_qs}, {"mdash", u"\u2014"_qs},
        {"lsquo", u"\u2018"_qs}, {"rsquo", u"\u2019"_qs}, {"ldquo", u"\u201C"_qs}, {"rdquo", u"\u201D"_qs},
        {"copy", u"\u00A9"_qs}, {"reg", u"\u00AE"_qs},  {"trade", u"\u2122"_qs}, {"times", u"\u00D7"_qs},
    };
    return table;
}

// A numeric reference's value when it names a Unicode scalar value.
std::optional<char32_t> numericReference(QStringView name) {
    int base = 10;
    QStringView digits = name.mid(1);
    // "#x41" and "#X41" both leave the digits "41" in base 16, which is 65, the letter A.
    if (digits.startsWith(u'x') || digits.startsWith(u'X')) {
        base = 16;
        digits = digits.mid(1);
    }
    if (digits.isEmpty()) return std::nullopt;
    quint64 value = 0;
    for (QChar ch : digits) {
        // Letters count as digits only in base 16 and only up to f; anything else gives -1 and
        // rejects the whole reference.
        const int d = base == 16 && ch.isLetter() ? (ch.toLower().unicode() >= u'a' && ch.toLower().unicode() <= u'f'
                                                         ? ch.toLower().unicode() - u'a' + 10
                                                         : -1)
                                                   : (ch >= u'0' && ch <= u'9' ? ch.unicode() - u'0' : -1);
        if (d < 0) return std::nullopt;
        value = value * quint64(base) + quint64(d);
        // Checking after each digit keeps the value within 32 bits, so the next multiplication
        // cannot overflow 64 bits however long the digits run.
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    // Surrogates and values past the end of Unicode are no characters; the caller then leaves the
    // reference as written.
    if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return std::nullopt;
    return char32_t(value);
}

// One user-perceived character and the classes the word rules judge it by.
struct Glyph {
    // A view into the caller's string, which must outlive the glyph.
    QStringView text;
    bool letter = false;
    bool number = false;
    bool upper = false;
    bool lower = false;
};

// Letter and number are judged by the first code point alone, so a combining mark after it does
// not change the class.
Glyph glyphOf(QStringView text) {
    Glyph g{text};
    const char32_t first = QStringView(text).toUcs4().value(0);
    g.letter = u_hasBinaryProperty(UChar32(first), UCHAR_ALPHABETIC);
    g.number = u_getIntPropertyValue(UChar32(first), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
    // A single code point, one unit or a surrogate pair, has its own case property. A longer
    // cluster is compared with its case mappings instead; the second half of each test keeps
    // caseless text from counting as both upper and lower.
    if (text.size() == 1 || (text.size() == 2 && QChar::isSurrogate(text[0].unicode()))) {
        g.upper = u_hasBinaryProperty(UChar32(first), UCHAR_UPPERCASE);
        g.lower = u_hasBinaryProperty(UChar32(first), UCHAR_LOWERCASE);
    } else {
        const QString s = text.toString();
        g.upper = s.toUpper() == s && s.toLower() != s;
        g.lower = s.toLower() == s && s.toUpper() != s;
    }
    return g;
}

std::vector<Glyph> glyphsOf(const QString& text) {
    std::vector<Glyph> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // Each boundary closes the cluster begun at the previous one; empty text yields no glyphs.
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        out.push_back(glyphOf(QStringView(text).mid(start, end - start)));
        start = end;
    }
    return out;
}

bool onlyNumbers(const QString& word) {
    if (word.isEmpty()) return false;
    for (const Glyph& g : glyphsOf(word))
        if (!g.number) return false;
    return true;
}

}  // namespace

QString MediaSiteText::htmlToPlainText(const QString& html) {
    QString text = html;
    if (text.contains(QLatin1Char('<'))) {
        static const QRegularExpression breaks(QStringLiteral("<br\\s*/?>|</p>|</div>|</li>|</h[1-6]>"),
                                               QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression blocks(QStringLiteral("<script[\\s\\S]*?</script>|<style[\\s\\S]*?</style>"),
                                               QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
        // Line and block ends become spaces so that "One<br>Two" stays two words, while other tags
        // vanish without a gap and "<b>bo</b>ld" reads "bold". Scripts and styles must go before
        // the general tag pattern, which would remove their tags and leave their content as text.
        text.replace(breaks, QStringLiteral(" "));
        text.replace(blocks, QStringLiteral(" "));
        text.replace(tags, QString());
    }
    // Decoding comes after tag removal, so "&lt;b&gt;" ends as the visible text "<b>".
    text = decodeHTMLEntities(text);
    return text.split(QRegularExpression(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption),
                      Qt::SkipEmptyParts)
        .join(QLatin1Char(' '));
}

QString MediaSiteText::decodeHTMLEntities(const QString& text) {
    if (!text.contains(QLatin1Char('&'))) return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar ch = text[i];
        if (ch != QLatin1Char('&')) {
            out.append(ch);
            ++i;
            continue;
        }
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
        // A name may have at most 10 characters; with no semicolon that near, the ampersand is
        // ordinary text.
        if (semi < 0 || semi - i > 11) {
            out.append(ch);
            ++i;
            continue;
        }
        const QStringView name = QStringView(text).mid(i + 1, semi - i - 1);
        if (name.startsWith(u'#')) {
            if (auto value = numericReference(name)) {
                out.append(QString::fromUcs4(&*value, 1));
                // Decoded output is not scanned again: "&amp;lt;" becomes "&lt;", not "<".
                i = semi + 1;
                continue;
            }
        } else if (auto found = namedReferences().constFind(name.toString().toLower()); found != namedReferences().cend()) {
            out.append(*found);
            i = semi + 1;
            continue;
        }
        // Only the ampersand is copied, so a reference starting before the same semicolon is still
        // found: "&x&lt;" gives "&x<".
        out.append(ch);
        ++i;
    }
    return out;
}

QStringList MediaSiteText::splitWords(const QString& text) {
    QStringList words;
    std::vector<Glyph> run;
    const auto endRun = [&] {
        QString word;
        bool lastNumber = false, lastUpper = false, lastLower = false;
        for (size_t k = 0; k < run.size(); ++k) {
            const Glyph& c = run[k];
            if (!word.isEmpty()) {
                const bool nextLower = k + 1 < run.size() && run[k + 1].lower;
                // Cuts fall between letters and numbers, from lower to upper case ("MyClip" gives
                // "my", "clip"), and before the last capital of an upper-case row when a
                // lower-case letter follows ("HDVideo" gives "hd", "video").
                if (lastNumber != c.number || (lastLower && c.upper) || (lastUpper && c.upper && nextLower)) {
                    words.append(word.toLower());
                    word.clear();
                }
            }
            word.append(c.text);
            lastNumber = c.number;
            lastUpper = c.upper;
            lastLower = c.lower;
        }
        if (!word.isEmpty()) words.append(word.toLower());
        run.clear();
    };
    for (const Glyph& g : glyphsOf(text)) {
        if (g.letter || g.number)
            run.push_back(g);
        else
            endRun();
    }
    endRun();

    QStringList joined;
    for (const QString& w : std::as_const(words)) {
        // "1080p" was cut into "1080" and "p" above and is rejoined here. Once joined, the word is
        // no longer all numbers, so a second "k" or "p" stands alone.
        if ((w == QLatin1String("k") || w == QLatin1String("p")) && !joined.isEmpty() && onlyNumbers(joined.last()))
            joined.last().append(w);
        else
            joined.append(w);
    }
    return joined;
}

QStringList MediaSiteText::cleanList(const QStringList& items) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& item : items) {
        const QString trimmed = item.trimmed();
        if (trimmed.isEmpty()) continue;
        // The lower-case key only detects repeats; the first spelling and its place are kept, so
        // "Sky", " sky " gives "Sky".
        const QString key = trimmed.toLower();
        if (seen.contains(key)) continue;
        seen.insert(key);
        out.append(trimmed);
    }
    return out;
}

// A leading byte order mark is kept as U+FEFF, because ConvertInitialBom stops the decoder from
// dropping it.
QString MediaSiteText::string(const QByteArray& bytes) {
    // Stateless: a sequence cut short at the end is replaced too, not held for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

}  // namespace lumora
