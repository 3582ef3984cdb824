#pragma once

#include <map>
#include <optional>

#include <QString>
#include <QStringList>

#include "model/media/MediaSearch.h"

namespace lumora {

// A plain-English sentence ("calm 16:9 backgrounds under 30 seconds from my Worship folder") read
// into a search by fixed word lists and patterns, with the phrases that say what was understood.
struct NaturalMediaQuery {
    MediaSearchQuery query;
    QStringList understood;
    // The sentence's words that no rule read, in their order: what is left to find in names and
    // texts once the filters hold the rest.
    QString rest;

    bool operator==(const NaturalMediaQuery&) const = default;

    // `sources`: each source's key to the name the operator would type. Never fails; any thread.
    static NaturalMediaQuery parse(const QString& sentence, const std::map<QString, QString>& sources = {});

    // Runs of letters, numbers and "-".
    static QStringList tokens(const QString& text);
    // The whole match and each group's text (empty for a group that took no part); none without a
    // match or when the pattern does not compile.
    static std::optional<QStringList> firstMatch(const QString& pattern, const QString& text);
    // The rules below take the lower-cased sentence.
    static std::optional<double> aspectRule(const QString& lowered);
    static std::optional<MediaRange> durationRule(const QString& lowered);
    static bool sourceRule(const QString& name, const QString& lowered);
    // A name no sentence would hold by chance: a word with a digit, dash or other non-letter, or a
    // capital after its first letter.
    static bool isDistinctiveName(const QString& name);
};

}  // namespace lumora
