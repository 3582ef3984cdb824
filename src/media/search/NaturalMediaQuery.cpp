/*
 * Reads a typed sentence into search filters by fixed word tables and regular expressions. parse
 * lower-cases it once, walks its words for kinds, colours, motion, shape and brightness, then lets
 * patterns for slow motion, aspect ratio, length and source names add to or replace what the words
 * gave. The patterns leave the spans they read; unreadTokens blanks these and repeats the word
 * walk to find what nothing understood. That second walk has its own form of the rules, so
 * readsWord and the negation steps must change together with the loop in parse.
 */
#include "media/search/NaturalMediaQuery.h"

#include <cmath>

#include <QRegularExpression>
#include <QSet>

namespace lumora {

namespace {

using Kind = IndexedMedia::Kind;
using Words = QSet<QString>;

// Entries must be lower case and free of spaces and hyphens, as they are compared with words that
// tokenWords cut from lowered text. Two-word forms such as "ultra wide" need a rule of their own.
struct WordTables {
    Words video{"video", "videos", "motion", "moving", "animated", "animation", "clip", "clips", "footage", "movie", "movies", "mp4", "mov"};
    Words still{"photo", "photos", "photograph", "photographs", "picture", "pictures", "pic", "pics", "image", "images",
                "stills", "graphic", "graphics", "jpg", "jpeg", "png"};
    // "still" names a kind only before one of these: "still images" does, "still water" does not.
    Words stillNouns{"image", "images", "photo", "photos", "picture", "pictures"};
    Words audio{"audio", "sound", "sounds", "sfx", "soundtrack"};
    Words loop{"loop", "loops", "looping", "loopable", "looped", "seamless"};
    Words slow{"slow", "slower", "slowly", "calm", "calming", "gentle", "peaceful", "serene", "subtle", "relaxed", "relaxing", "tranquil", "soft"};
    Words fast{"fast", "faster", "quick", "energetic", "busy", "dynamic", "upbeat", "intense", "rapid", "frantic", "hyper"};
    Words wide{"wide", "widescreen", "landscape", "horizontal"};
    Words ultrawide{"ultrawide", "panoramic", "panorama"};
    Words vertical{"vertical", "portrait", "tall", "upright"};
    Words dark{"dark", "darker", "dim", "moody"};
    Words bright{"bright", "brighter", "airy"};
    Words negation{"no", "not", "without", "non"};
    // Passed over after a negation, so that it reaches the word it is meant for: "not too dark"
    // cancels "dark" and not "too".
    Words filler{"too", "very", "so", "any", "much", "overly", "a", "the"};
    QHash<QString, std::vector<MediaColorName>> colors;

    WordTables() {
        using C = MediaColorName;
        const std::vector<std::pair<std::vector<C>, QStringList>> table{
            {{C::red}, {"red", "crimson", "scarlet", "maroon"}},
            {{C::orange}, {"orange", "amber"}},
            {{C::yellow}, {"yellow", "gold", "golden"}},
            {{C::green}, {"green", "emerald", "lime", "olive"}},
            {{C::teal}, {"teal", "cyan", "turquoise", "aqua"}},
            {{C::blue}, {"blue", "navy", "azure", "cobalt", "sapphire"}},
            {{C::purple}, {"purple", "violet", "lavender", "indigo", "plum"}},
            {{C::pink}, {"pink", "magenta", "rose", "fuchsia"}},
            {{C::brown}, {"brown", "tan", "chocolate"}},
            {{C::black}, {"black"}},
            {{C::white}, {"white"}},
            {{C::gray}, {"gray", "grey", "silver"}},
            {{C::red, C::orange, C::yellow}, {"warm"}},
            {{C::blue, C::teal, C::purple}, {"cool"}},
        };
        // Inserting replaces, so a word listed in two rows would keep only the later row's
        // colours.
        for (const auto& [names, words] : table)
            for (const QString& w : words) colors.insert(w, names);
    }
};

// Built once, thread-safely, and only read afterwards.
const WordTables& tables() {
    static const WordTables t;
    return t;
}

// The words of one token: with "-" taken out, then its hyphenated pieces.
QStringList tokenWords(const QString& token) {
    qsizetype from = 0, to = token.size();
    while (from < to && token[from] == u'-') ++from;
    while (to > from && token[to - 1] == u'-') --to;
    // A token of hyphens alone has no words.
    if (from == to) return {};
    const QString trimmed = token.mid(from, to - from);
    // "wide-screen" gives "widescreen", "wide", "screen": the joined form finds table entries
    // written as one word, and the pieces let "non-dark" work as a negation.
    QStringList words{QString(trimmed).remove(u'-')};
    if (trimmed.contains(u'-')) words << trimmed.split(u'-', Qt::SkipEmptyParts);
    return words;
}

QStringList sentenceWords(const QString& lowered) {
    QStringList words;
    for (const QString& token : NaturalMediaQuery::tokens(lowered)) words << tokenWords(token);
    return words;
}

// Where a pattern first matches, as a start and a length.
using Span = std::pair<qsizetype, qsizetype>;

std::optional<Span> firstSpan(const QString& pattern, const QString& text) {
    // The option must be the same as in firstMatch, or the span could belong to a different match
    // than the one whose groups were read.
    const QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = re.isValid() ? re.match(text) : QRegularExpressionMatch();
    if (!m.hasMatch()) return std::nullopt;
    return Span{m.capturedStart(0), m.capturedLength(0)};
}

// The look-behind and the possessive runs keep a long run of digits from being tried from each of
// its digits; they find the same first match.
const QString aspectPattern =
    QStringLiteral("(?<!\\d)(\\d++(?:\\.\\d++)?+)\\s*+(?::|x|×|by)\\s*+(\\d++(?:\\.\\d++)?+)");

// A length read from the sentence, with the words it was read from: a span of the text, or the
// word "short", "long" or "longer".
struct LengthReading {
    // In seconds; a missing end is open.
    MediaRange range;
    std::optional<Span> span;
};

// A number of a pattern's group; none when it does not read or is not finite.
std::optional<double> readNumber(const QString& text) {
    bool ok = false;
    const double n = text.toDouble(&ok);
    // A run of digits too long for a double is dropped here instead of becoming an endless length.
    if (!ok || !std::isfinite(n)) return std::nullopt;
    return n;
}

// Expects the number in group 1 and the unit in group 2. The first letter is enough, since only
// the minute units begin with "m": "2 min" gives 120.
std::optional<double> secondsOf(const QStringList& match) {
    const auto n = readNumber(match.value(1));
    if (!n) return std::nullopt;
    return match.value(2).startsWith(u'm') ? *n * 60 : *n;
}

QString namePattern(const QString& trimmedName) {
    // The name is escaped, so its punctuation is matched literally. The edges test for letters and
    // numbers instead of using \b, which would fail beside a name that begins or ends in
    // punctuation; "art" is still not found in "party". The text must be lowered already, as the
    // name is lowered here.
    return QStringLiteral("(?<![\\p{L}\\p{N}])") + QRegularExpression::escape(trimmedName.toLower()) + QStringLiteral("(?![\\p{L}\\p{N}])");
}

// Whether one of the word rules reads `w` (with the word after it).
bool readsWord(const WordTables& t, const QString& w, const QString& next) {
    // Mirrors the tests of the loop in parse. A rule added only there would set a filter and still
    // have its word reported as unread.
    return t.colors.contains(w) || t.video.contains(w) || t.still.contains(w) || (w == u"still" && t.stillNouns.contains(next)) ||
           t.audio.contains(w) || t.loop.contains(w) || t.slow.contains(w) || t.fast.contains(w) || t.wide.contains(w) ||
           t.ultrawide.contains(w) || (w == u"ultra" && next == u"wide") || t.vertical.contains(w) || w == u"square" ||
           t.dark.contains(w) || t.bright.contains(w);
}

// The tokens of the sentence that no rule read: the spans the patterns took are left out, and so is
// every token with a word that the word rules read or a negation cancelled.
QString unreadTokens(const QString& lowered, const std::vector<Span>& spans, bool lengthByWord) {
    const WordTables& t = tables();
    QString left = lowered;
    // Blanks of equal length keep the other spans valid: they are offsets into the same text, and
    // those of a source overlap.
    for (const auto& [from, length] : spans) left.replace(from, length, QString(length, u' '));
    const QStringList tokens = NaturalMediaQuery::tokens(left);
    QStringList words;
    std::vector<qsizetype> tokenOf;
    for (qsizetype i = 0; i < tokens.size(); ++i)
        for (const QString& w : tokenWords(tokens[i])) {
            words << w;
            // Remembers which token each word came from, since one hyphenated token gives several
            // words.
            tokenOf.push_back(i);
        }
    std::vector<bool> read(size_t(tokens.size()), false);
    bool negated = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        bool taken = true;
        if (t.negation.contains(w)) negated = true;
        else if (negated) negated = t.filler.contains(w);
        else taken = readsWord(t, w, words.value(i + 1)) || (lengthByWord && (w == u"short" || w == u"long" || w == u"longer"));
        // One read piece takes the whole token: "dark-forest" is not reported, because "dark" was
        // read.
        if (taken) read[size_t(tokenOf[size_t(i)])] = true;
    }
    QStringList unread;
    for (qsizetype i = 0; i < tokens.size(); ++i)
        if (!read[size_t(i)]) unread << tokens[i];
    return unread.join(u' ');
}

// Where a source's name was found, with the words of its phrases ("from my …", "… folder").
std::vector<Span> sourceSpans(const QString& name, const QString& lowered) {
    const QString pattern = namePattern(name.trimmed());
    std::vector<Span> spans;
    // The forms overlap, and each one found is recorded, so that "from my" or "folder" is blanked
    // along with the name. The cue words must stay in step with those in sourceRule.
    for (const QString& p : {QStringLiteral("\\b(?:from|in|inside|within|out of|via)\\s+(?:the\\s+|my\\s+|our\\s+)?") + pattern,
                             pattern + QStringLiteral("\\s+(?:folder|folders|library|collection|subscription|downloads|source)\\b"),
                             pattern})
        if (const auto span = firstSpan(p, lowered)) spans.push_back(*span);
    return spans;
}

}  // namespace

// Cuts at anything but letters, numbers and hyphens: "16:9 slow-mo!" gives "16", "9", "slow-mo".
// It walks whole code points, so a letter outside the 16-bit range is not split in two.
QStringList NaturalMediaQuery::tokens(const QString& text) {
    QStringList out;
    QString run;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || c == U'-') {
            run += QString::fromUcs4(&c, 1);
        } else if (!run.isEmpty()) {
            out << run;
            run.clear();
        }
    }
    if (!run.isEmpty()) out << run;
    return out;
}

// Group 0 is the whole match and the pattern's own groups follow; a group that took no part is an
// empty string. A pattern that is not valid gives the same answer as no match.
std::optional<QStringList> NaturalMediaQuery::firstMatch(const QString& pattern, const QString& text) {
    // Unicode classes for \d, \b and \s, as the platform's own expressions have them.
    const QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
    if (!re.isValid()) return std::nullopt;
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    QStringList groups;
    for (int i = 0; i <= re.captureCount(); ++i) groups << m.captured(i);
    return groups;
}

// The width over the height: "16:9" and "1920x1080" both give about 1.78. Only the first pair in
// the sentence is looked at.
std::optional<double> NaturalMediaQuery::aspectRule(const QString& lowered) {
    const auto m = firstMatch(aspectPattern, lowered);
    if (!m) return std::nullopt;
    const auto a = readNumber(m->value(1)), b = readNumber(m->value(2));
    if (!a || !b || *a <= 0 || *b <= 0) return std::nullopt;
    const double r = *a / *b;
    // Keeps out pairs that are no picture shape: "1:30" gives about 0.03 and is dropped.
    if (!(r >= 0.2 && r <= 10)) return std::nullopt;
    return r;
}

namespace {

std::optional<LengthReading> readLength(const QString& lowered) {
    static const QString unit = QStringLiteral("\\s*(seconds?|secs?|s|minutes?|mins?|m)\\b");
    static const QString upTo = QStringLiteral("(?:under|less than|shorter than|below|up to|at most|no more than|max(?:imum)?|within)\\s+(\\d+(?:\\.\\d+)?)") + unit;
    static const QString from = QStringLiteral("(?:over|more than|longer than|above|at least|min(?:imum)?)\\s+(\\d+(?:\\.\\d+)?)") + unit;
    // Leaves out the one-letter units, so "80s" with no limiting word before it is not taken for a
    // length.
    static const QString bare = QStringLiteral("\\b(\\d+(?:\\.\\d+)?)[\\s-]?(seconds?|secs?|minutes?|mins?)\\b");
    // Upper limits must be tried before lower ones: "no more than 30 s" contains "more than 30 s",
    // which would otherwise read as a minimum.
    if (const auto m = NaturalMediaQuery::firstMatch(upTo, lowered))
        if (const auto n = secondsOf(*m)) return LengthReading{MediaRange{std::nullopt, *n}, firstSpan(upTo, lowered)};
    if (const auto m = NaturalMediaQuery::firstMatch(from, lowered))
        if (const auto n = secondsOf(*m)) return LengthReading{MediaRange{*n, std::nullopt}, firstSpan(from, lowered)};
    if (const auto m = NaturalMediaQuery::firstMatch(bare, lowered))
        if (const auto n = secondsOf(*m)) return LengthReading{MediaRange{*n / 2, *n * 1.5}, firstSpan(bare, lowered)};
    // Words of letters alone, cut at hyphens and digits too, so "short-form" holds "short" while
    // "shorts" does not match it.
    QStringList letterWords;
    QString run;
    for (const char32_t c : lowered.toUcs4()) {
        if (QChar::isLetter(c)) {
            run += QString::fromUcs4(&c, 1);
        } else if (!run.isEmpty()) {
            letterWords << run;
            run.clear();
        }
    }
    if (!run.isEmpty()) letterWords << run;
    // Reached only when no number was read; "short" wins if both kinds of word are there.
    if (letterWords.contains(QStringLiteral("short"))) return LengthReading{MediaRange{std::nullopt, 20}, std::nullopt};
    if (letterWords.contains(QStringLiteral("long")) || letterWords.contains(QStringLiteral("longer")))
        return LengthReading{MediaRange{60, std::nullopt}, std::nullopt};
    return std::nullopt;
}

}  // namespace

std::optional<MediaRange> NaturalMediaQuery::durationRule(const QString& lowered) {
    if (const auto length = readLength(lowered)) return length->range;
    return std::nullopt;
}

// True when some word has a character that is not a letter, or a capital after its first:
// "MyClips" and "Trip-2" are, "My Videos" is not. Such a name is unlikely to turn up in a sentence
// by chance, so sourceRule accepts it without a cue word.
bool NaturalMediaQuery::isDistinctiveName(const QString& name) {
    for (const QString& word : name.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        const QList<uint> chars = word.toUcs4();
        for (qsizetype i = 0; i < chars.size(); ++i) {
            if (!QChar::isLetter(chars[i])) return true;
            if (i > 0 && QChar::isUpper(chars[i])) return true;
        }
    }
    return false;
}

bool NaturalMediaQuery::sourceRule(const QString& name, const QString& lowered) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return false;
    const QString pattern = namePattern(trimmed);
    // The bare name is needed in either case. For a source "Nature", "calm nature" then fails for
    // lack of a cue, while "from my nature" and "nature folder" pass.
    if (!firstMatch(pattern, lowered)) return false;
    if (isDistinctiveName(trimmed)) return true;
    return firstMatch(QStringLiteral("\\b(?:from|in|inside|within|out of|via)\\s+(?:the\\s+|my\\s+|our\\s+)?") + pattern, lowered) ||
           firstMatch(pattern + QStringLiteral("\\s+(?:folder|folders|library|collection|subscription|downloads|source)\\b"), lowered);
}

// Later steps override earlier ones, so their order matters: single words first, then the
// patterns, then the filters and the `understood` phrases made from what remains.
NaturalMediaQuery NaturalMediaQuery::parse(const QString& sentence, const std::map<QString, QString>& sources) {
    const WordTables& t = tables();
    const QString lowered = sentence.toLower();
    const QStringList words = sentenceWords(lowered);

    std::set<Kind> kinds;
    std::vector<MediaColorName> colors;
    bool loops = false;
    std::optional<MediaRange> motion, aspect, brightness;
    std::optional<MediaOrientation> orientation;
    QStringList understood;

    bool negated = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        const QString next = words.value(i + 1);
        if (t.negation.contains(w)) {
            negated = true;
            continue;
        }
        if (negated) {
            // The cancelled word is skipped and not turned into its opposite: "not dark" sets no
            // brightness.
            if (!t.filler.contains(w)) negated = false;
            continue;
        }
        if (const auto it = t.colors.constFind(w); it != t.colors.constEnd())
            for (const MediaColorName c : *it)
                if (std::find(colors.begin(), colors.end(), c) == colors.end()) colors.push_back(c);
        if (t.video.contains(w)) kinds.insert(Kind::video);
        if (t.still.contains(w) || (w == u"still" && t.stillNouns.contains(next))) kinds.insert(Kind::still);
        if (t.audio.contains(w)) kinds.insert(Kind::audio);
        // The flag also keeps the phrase from being listed again when a second loop word follows.
        if (t.loop.contains(w) && !loops) {
            loops = true;
            understood << QStringLiteral("loops");
        }
        // For motion, shape and brightness the last word in the sentence wins.
        if (t.slow.contains(w)) motion = MediaRange{std::nullopt, 0.06};
        if (t.fast.contains(w)) motion = MediaRange{0.12, std::nullopt};
        if (t.wide.contains(w)) orientation = MediaOrientation::landscape;
        if (t.ultrawide.contains(w) || (w == u"ultra" && next == u"wide")) {
            orientation = MediaOrientation::landscape;
            aspect = MediaRange{2, std::nullopt};
        }
        if (t.vertical.contains(w)) orientation = MediaOrientation::portrait;
        if (w == u"square") orientation = MediaOrientation::square;
        if (t.dark.contains(w)) brightness = MediaRange{std::nullopt, 0.35};
        if (t.bright.contains(w)) brightness = MediaRange{0.6, std::nullopt};
    }

    NaturalMediaQuery out;
    MediaSearchFilters& f = out.query.filters;
    // The whole sentence in its own case stays the search text, even where a filter was read from
    // it; the leftover goes to `rest`.
    out.query.text = sentence;
    out.query.limit = 50;
    std::vector<Span> readSpans;
    // Overrides what single words set: in "slow motion of a busy street", "busy" had made the
    // motion fast, and this makes it slow again.
    for (const QString& phrase : {QStringLiteral("slow motion"), QStringLiteral("slow-motion")})
        for (qsizetype at = lowered.indexOf(phrase); at >= 0; at = lowered.indexOf(phrase, at + 1)) {
            motion = MediaRange{std::nullopt, 0.06};
            readSpans.push_back({at, phrase.size()});
        }
    if (const auto r = aspectRule(lowered)) {
        // Eight per cent either way: 16:9 accepts about 1.64 to 1.92. This replaces the range of
        // an ultra-wide word, and the orientation is dropped because the ratio already settles the
        // shape.
        aspect = MediaRange{0.92 * *r, 1.08 * *r};
        orientation.reset();
        understood << QStringLiteral("aspect ") + aspect->text();
        if (const auto span = firstSpan(aspectPattern, lowered)) readSpans.push_back(*span);
    }
    f.aspect = aspect;
    const auto length = readLength(lowered);
    if (length) {
        f.duration = length->range;
        understood << QStringLiteral("length ") + length->range.text() + QStringLiteral(" s");
        if (length->span) readSpans.push_back(*length->span);
    }
    // Loops imply video, so this must come before the kinds are copied into the filters.
    if (loops) kinds.insert(Kind::video);
    f.loopsOnly = loops;
    if (!kinds.empty()) {
        f.kinds = kinds;
        QStringList phrases;
        if (kinds.contains(Kind::video)) phrases << QStringLiteral("video");
        if (kinds.contains(Kind::still)) phrases << QStringLiteral("stills");
        if (kinds.contains(Kind::audio)) phrases << QStringLiteral("audio");
        // Puts the kinds before the phrases gathered so far.
        understood = phrases + understood;
    }
    if (!colors.empty()) {
        f.color = MediaColorTarget::fromNames(colors, 0.2);
        QStringList names;
        for (const MediaColorName c : colors) names << rawText(c);
        understood << names.join(QStringLiteral(" or "));
    }
    if (motion) {
        f.motion = motion;
        // The phrase is told from the range's own numbers, so this 0.06 must match the one set
        // above; the 2.0 and 0.35 below depend on their settings in the same way.
        understood << (!motion->min && motion->max == 0.06 ? QStringLiteral("slow") : QStringLiteral("fast"));
    }
    if (orientation) {
        f.orientation = orientation;
        // A typed ratio has cleared the orientation, so an aspect seen here came from an
        // ultra-wide word.
        if (aspect && aspect->min == 2.0) understood << QStringLiteral("ultra-wide");
        else understood << rawText(*orientation);
    }
    if (brightness) {
        f.brightness = brightness;
        understood << (!brightness->min && brightness->max == 0.35 ? QStringLiteral("dark") : QStringLiteral("bright"));
    }
    std::set<QString> keys;
    QStringList names;
    for (const auto& [key, name] : sources) {
        if (!sourceRule(name, lowered)) continue;
        // Sources that share a name are all taken, since each has its own key.
        keys.insert(key);
        names << name;
        for (const Span& span : sourceSpans(name, lowered)) readSpans.push_back(span);
    }
    if (!keys.empty()) {
        f.sources = keys;
        // The map runs in key order, which says nothing about the names, so they are sorted for
        // display.
        names.sort();
        understood << QStringLiteral("from ") + names.join(QStringLiteral(" or "));
    }
    out.understood = understood;
    // "short" or "long" counts as read only if it gave the length: in "short clip under 10 s" the
    // number did, and "short" stays in `rest`.
    out.rest = unreadTokens(lowered, readSpans, length && !length->span);
    return out;
}

}  // namespace lumora
