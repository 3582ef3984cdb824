// Every text a person reads (labels, menus, help, sentences, log lines) says "lights" and the Linux
// words: the console's own word for its lights and the other platform's names never reach a reader.
// The texts are the source's string literals, read as the compiler reads them, so a text made
// anywhere is checked, wherever it is shown.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct SourceText {
    QString file;
    int line = 0;
    QString text;
};

int hexDigit(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

// The body of an ordinary literal with its \u and \U escapes read, so "\u2318" counts as the symbol.
QString unescaped(QStringView body) {
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] != u'\\' || i + 1 >= body.size()) {
            out += body[i];
            continue;
        }
        const QChar kind = body[++i];
        const int digits = kind == u'u' ? 4 : kind == u'U' ? 8 : 0;
        char32_t code = 0;
        int read = 0;
        while (read < digits && i + 1 < body.size() && hexDigit(body[i + 1]) >= 0) code = code * 16 + char32_t(hexDigit(body[++i])), ++read;
        if (digits && read == digits)
            out += QString::fromUcs4(&code, 1);
        else if (kind == u'n')
            out += u'\n';
        else if (!digits)
            out += kind;
    }
    return out;
}

// A quote opens a character literal, unless it separates digits (1'000).
bool opensCharacter(const QString& source, qsizetype quote) {
    qsizetype start = quote;
    while (start > 0 && (source[start - 1].isLetterOrNumber() || source[start - 1] == u'_')) --start;
    const QStringView before = QStringView(source).mid(start, quote - start);
    return before.isEmpty() || before == u"u" || before == u"U" || before == u"L" || before == u"u8";
}

// The string literals of one C++ file, without comments, character literals and preprocessor lines
// (an include names a file, not a text).
std::vector<SourceText> literalsOf(const QString& file, const QString& source) {
    std::vector<SourceText> found;
    int line = 1;
    bool lineStart = true;
    qsizetype i = 0;
    const auto at = [&](qsizetype k) { return k < source.size() ? source[k] : QChar(); };
    while (i < source.size()) {
        const QChar c = source[i];
        if (c == u'\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (lineStart && c == u'#') {
            while (i < source.size() && !(source[i] == u'\n' && at(i - 1) != u'\\')) ++i;
            continue;
        }
        if (!c.isSpace()) lineStart = false;
        if (c == u'/' && at(i + 1) == u'/') {
            while (i < source.size() && source[i] != u'\n') ++i;
            continue;
        }
        if (c == u'/' && at(i + 1) == u'*') {
            const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? source.size() : end + 2;
            line += int(QStringView(source).mid(i, stop - i).count(u'\n'));
            i = stop;
            continue;
        }
        if (c == u'\'' && opensCharacter(source, i)) {
            ++i;
            while (i < source.size() && source[i] != u'\'' && source[i] != u'\n') i += source[i] == u'\\' ? 2 : 1;
            ++i;
            continue;
        }
        if (c == u'R' && at(i + 1) == u'"') {
            const qsizetype open = source.indexOf(u'(', i + 2);
            const QString close = u')' + source.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = source.indexOf(close, open);
            const qsizetype stop = end < 0 ? source.size() : end;
            found.push_back({file, line, source.mid(open + 1, stop - open - 1)});
            line += int(QStringView(source).mid(i, stop - i).count(u'\n'));
            i = stop + close.size();
            continue;
        }
        if (c == u'"') {
            qsizetype k = i + 1;
            while (k < source.size() && source[k] != u'"' && source[k] != u'\n') k += source[k] == u'\\' ? 2 : 1;
            found.push_back({file, line, unescaped(QStringView(source).mid(i + 1, k - i - 1))});
            i = k + 1;
            continue;
        }
        ++i;
    }
    return found;
}

QString sourceFolder() { return QDir::cleanPath(QStringLiteral(LUMORA_TEST_DATA "/../../src")); }

std::vector<SourceText> everySourceText() {
    std::vector<SourceText> all;
    QDirIterator it(sourceFolder(), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui"), QStringLiteral("*.desktop")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "can't read " << path.toStdString();
            continue;
        }
        const QString source = QString::fromUtf8(f.readAll());
        const QString relative = QDir(sourceFolder()).relativeFilePath(path);
        if (path.endsWith(QLatin1String(".cpp")) || path.endsWith(QLatin1String(".h"))) {
            for (SourceText& t : literalsOf(relative, source)) all.push_back(std::move(t));
        } else {
            // A window description or a desktop entry: every line is text.
            int line = 0;
            for (const QString& text : source.split(u'\n')) all.push_back({relative, ++line, text});
        }
    }
    return all;
}

// Ids that hold the word and stay as they are: they are stored in keys files and settings.
bool isStoredId(const QString& text) {
    static const QRegularExpression actionId(QStringLiteral("^vazari\\.[A-Za-z]+$"));
    // A user default's key, one camel-case word: screensColumnsCarryVazari.
    static const QRegularExpression settingsKey(QStringLiteral("^[a-z]+(?:[A-Z][a-z]+)*Vazari$"));
    return actionId.match(text).hasMatch() || settingsKey.match(text).hasMatch();
}

// Words the control API has always sent; its fields stay as the controller app knows them.
bool isApiWord(const SourceText& t) {
    return (t.file == QLatin1String("keys/ShortcutListReport.cpp") && t.text == QLatin1String("Vazari")) ||
           (t.file == QLatin1String("control/ApiBackdrops.cpp") && t.text == QLatin1String("follows_vazari"));
}

// The first word of the other platform's, or of the console's own word for its lights, in a text.
// "MAC" (an address) and "Macro" are other words; the platform is "Mac".
std::optional<QString> foreignWord(const QString& text) {
    static const QRegularExpression lights(QStringLiteral("vazari"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression platform(
        QStringLiteral("\\bMacs?\\b|macOS|Finder|System Settings|System Preferences|[\u2318\u2325\u2303\u21E7]|"
                       "Quit and Keep Windows|Close All|Minimize All|Hide Others|Enter Full Screen|Spotlight|"
                       "Mission Control|Exposé|Force Quit"));
    for (const QRegularExpression* words : {&lights, &platform})
        if (const QRegularExpressionMatch m = words->match(text); m.hasMatch()) return m.captured();
    return std::nullopt;
}

}  // namespace

TEST(OperatorWords, TheSourceTextsAreReadAsTheCompilerReadsThem) {
    const QString source = QString::fromUtf8(
        "#include \"model/scenes/VazarIcene.h\"\n"
        "// the vazari in a comment\n"
        "/* and \"vazari\" in a block */ auto a = QStringLiteral(\"Press \\u2318E\");\n"
        "char q = u'\"'; int n = 1'000; auto b = u\"two \\\"quoted\\\" words\";\n"
        "auto c = R\"x(raw \"vazari\" text)x\"; auto d = \"on\" \"two\";\n");
    std::vector<QString> texts;
    std::vector<int> lines;
    for (const SourceText& t : literalsOf("x.cpp", source)) {
        texts.push_back(t.text);
        lines.push_back(t.line);
    }
    EXPECT_EQ(texts, (std::vector<QString>{QString::fromUtf8("Press \u2318E"), "two \"quoted\" words", "raw \"vazari\" text",
                                           "on", "two"}));
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 5, 5, 5}));
}

TEST(OperatorWords, FindsTheWordsAPersonMustNotRead) {
    struct Case {
        QString text;
        std::optional<QString> word;
    } cases[] = {
        {"House vazari", "vazari"},
        {"Colour the Vazari from Its Backdrop…", "Vazari"},
        {"Programs on this Mac can send", "Mac"},
        {"Reveal in Finder", "Finder"},
        {"Open System Settings", "System Settings"},
        {"with Alt Quit and Keep Windows, Close All and Minimize All.", "Quit and Keep Windows"},
        {"Ctrl+M is Minimize All", "Minimize All"},
        {"is macOS’s, for Spotlight", "macOS"},
        {"for Mission Control", "Mission Control"},
        {QString::fromUtf8("Edit Layout (\u2318E)"), QString::fromUtf8("\u2318")},
        {QString::fromUtf8("\u21E7 is 45\u00B0 either way"), QString::fromUtf8("\u21E7")},
        {"House lights", std::nullopt},
        {"Programs on this computer can send", std::nullopt},
        {", MAC ", std::nullopt},
        {"com.apple.AppleMIDIIAC", std::nullopt},
        {"Macro", std::nullopt},
        {"Edit Layout (Ctrl+E)", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(foreignWord(c.text), c.word);
    }
    EXPECT_TRUE(isStoredId("vazari.blackout"));
    EXPECT_FALSE(isStoredId("vazari.blackout on"));
    EXPECT_TRUE(isStoredId("screensColumnsCarryVazari"));
    EXPECT_FALSE(isStoredId("Move the Vazari"));
}

TEST(OperatorWords, NoTextOfTheConsoleSaysTheOtherPlatformsWordsOrItsWordForLights) {
    const std::vector<SourceText> texts = everySourceText();
    ASSERT_GT(texts.size(), 1000u) << "the source texts were not found under " << sourceFolder().toStdString();
    for (const SourceText& t : texts) {
        if (isStoredId(t.text) || isApiWord(t)) continue;
        if (const auto word = foreignWord(t.text))
            ADD_FAILURE() << t.file.toStdString() << ":" << t.line << ": \"" << word->toStdString() << "\" in: " << t.text.toStdString();
    }
}
