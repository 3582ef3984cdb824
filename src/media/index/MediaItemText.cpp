/*
 * Turns an item's paths, provider texts and labels into space-joined search texts and one passage
 * of sentences. A single walk over the paths fills parallel lists, which are then joined twice:
 * with spaces for the search, with punctuation for the passage. Order matters: the same paths or
 * labels given in another order can yield another passage, and so another hash.
 */
#include "media/index/MediaItemText.h"

#include <QSet>
#include <QStringList>
#include <QTextBoundaryFinder>

#include "media/index/MediaTokens.h"
#include "model/media/Sha256.h"

namespace lumora {

namespace {

QString tokenised(const QString& text) { return MediaTokens::words(text).join(u' '); }

// Keeps the first spelling and the order: "Beach", "", "beach", "Sea" gives "Beach", "Sea".
QStringList withoutCaseRepeats(const QStringList& list) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& s : list) {
        if (s.isEmpty()) continue;
        const QString lower = s.toLower();
        if (seen.contains(lower)) continue;
        seen.insert(lower);
        out << s;
    }
    return out;
}

bool present(const std::optional<QString>& t) { return t && !t->isEmpty(); }

// The first `count` user-perceived characters.
QString firstCharacters(const QString& text, qsizetype count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    qsizetype end = 0;
    while (taken < count) {
        const qsizetype next = finder.toNextBoundary();
        // The finder gives -1 past the end, so a text shorter than `count` comes back whole.
        // Cutting at a boundary never splits a surrogate pair or a letter from its combining
        // accent.
        if (next < 0 || next <= end) return text;
        end = next;
        ++taken;
    }
    return text.left(end);
}

}  // namespace

QString mediaBaseName(const QString& path) {
    const QString name = path.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // "trip/IMG.1.jpg" gives "IMG.1"; ".cover" (dot at 0) and "cover" (dot at -1) stay whole.
    return dot <= 0 ? name : name.left(dot);
}

MediaItemText MediaItemText::make(const std::vector<MediaPath>& paths, const std::vector<MediaLabel>& labels) {
    QStringList names, folderPaths, body, titles, descriptions, tagList, tagWords, nameWords, labelTexts;
    for (const MediaPath& p : paths) {
        const QString fileName = mediaBaseName(p.path);
        names << fileName << tokenised(fileName);
        nameWords << tokenised(fileName);
        if (!p.folders.isEmpty()) {
            folderPaths << p.folders.join(QStringLiteral(" / "));
            QStringList words;
            for (const QString& f : p.folders) words << tokenised(f);
            body << words.join(u' ');
        }
        for (const MediaProviderText& t : p.provided) {
            if (present(t.title)) {
                titles << *t.title;
                names << *t.title;
            }
            if (present(t.description)) {
                descriptions << *t.description;
                body << *t.description;
            }
            for (const QString& tag : t.tags + t.collections) {
                tagList << tag;
                // The tag and its words form one entry, so repeats are dropped by whole tag, not
                // by word.
                tagWords << tag + u' ' + tokenised(tag);
            }
            if (present(t.origin)) body << tokenised(*t.origin);
        }
    }
    for (const MediaLabel& l : labels) labelTexts << l.words();

    MediaItemText out;
    out.names = withoutCaseRepeats(names).join(u' ');
    out.tags = withoutCaseRepeats(tagWords).join(u' ');
    out.body = withoutCaseRepeats(body).join(u' ');
    out.labels = labelTexts.join(u' ');

    QStringList sentences;
    for (const QString& t : withoutCaseRepeats(titles)) sentences << t + u'.';
    for (const QString& w : withoutCaseRepeats(nameWords)) sentences << w + u'.';
    if (!tagList.isEmpty()) sentences << withoutCaseRepeats(tagList).join(QStringLiteral(", ")) + u'.';
    sentences << withoutCaseRepeats(descriptions);
    if (!folderPaths.isEmpty())
        sentences << QStringLiteral("In ") + withoutCaseRepeats(folderPaths).join(QStringLiteral("; ")) + u'.';
    if (!labelTexts.isEmpty()) sentences << QStringLiteral("Shows ") + labelTexts.join(QStringLiteral(", ")) + u'.';
    // The cut takes from the end: a long description pushes out folders and labels first, while
    // titles and file names stay.
    out.passage = firstCharacters(sentences.join(u' '), 1200);
    return out;
}

// Covers only the cut passage: a change past its 1200 characters leaves the hash as it was.
QString MediaItemText::passageHash() const { return Sha256::hexOf(passage.toUtf8()); }

}  // namespace lumora
