/*
 * Turns the argument words into a single Invocation without acting on any of them. Each option is
 * found by its first occurrence and its operands are read by position after it. Unusable seconds
 * fall back to a default, some other bad operands become a MissingOperand, and a line that matches
 * nothing starts the application.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

#include "app/HexArguments.h"

namespace lumora::CLI {

namespace {

// For a fallback of 10, "--sniff 5" gives 5, while "--sniff" at the end of the line and "--sniff
// abc" both give 10.
double secondsAfter(const QStringList& args, qsizetype at, double fallback) {
    if (at + 1 >= args.size()) return fallback;
    return readSeconds(args[at + 1]).value_or(fallback);
}

}  // namespace

std::optional<double> readSeconds(const QString& text) {
    QByteArray bytes = text.toUtf8();
    // from_chars takes no sign of its own; a plus sign still reads as a number.
    if (bytes.startsWith('+')) {
        bytes.remove(0, 1);
        // from_chars does accept a minus, so without this test "+-5" would read as -5.
        if (bytes.startsWith('-')) return std::nullopt;
    }
    double value = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, value, std::chars_format::general);
    // The end test refuses trailing text such as "5s", and empty text fails in from_chars itself.
    // The finite test is needed because from_chars reads "inf" and "nan" as numbers.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

Invocation parseCommandLine(const QStringList& args) {
    if (args.contains("--help") || args.contains("-h")) return ShowUsage{};
    if (args.isEmpty()) return StartApplication{};

    if (const qsizetype i = args.indexOf("--sniff"); i >= 0) return Sniff{secondsAfter(args, i, 10)};
    if (const qsizetype i = args.indexOf("--discover"); i >= 0) return Discover{secondsAfter(args, i, 3)};

    // Needs four words after the option: node, verb, uid and pid. With fewer, the tests below go
    // on as if it were absent.
    if (const qsizetype i = args.indexOf("--rdm"); i >= 0 && i + 4 < args.size()) {
        // Any other word would send something the operator did not ask for.
        const QString& verb = args[i + 2];
        const bool set = verb.compare(QLatin1String("set"), Qt::CaseInsensitive) == 0;
        if (!set && verb.compare(QLatin1String("get"), Qt::CaseInsensitive) != 0)
            return MissingOperand{QString::fromUtf8(rdmUsageLine)};
        RdmCommand rdm;
        rdm.node = args[i + 1];
        rdm.set = set;
        rdm.uid = args[i + 3];
        rdm.pid = args[i + 4];
        if (i + 5 < args.size()) rdm.data = args[i + 5];
        return rdm;
    }

    if (const qsizetype i = args.indexOf("--import"); i >= 0) {
        if (i + 1 >= args.size()) return MissingOperand{"--import needs a file"};
        Import import{args[i + 1], std::nullopt};
        if (i + 2 < args.size()) import.mode = args[i + 2];
        return import;
    }

    if (const qsizetype i = args.indexOf("--elation"); i >= 0) {
        if (i + 1 >= args.size()) return MissingOperand{"--elation needs a search"};
        // Takes the rest of the line as one query, so a search of several words needs no quotes.
        return ElationSearch{args.mid(i + 1).join(' ')};
    }

    if (const qsizetype i = args.indexOf("--snapshot"); i >= 0) {
        Snapshot snapshot;
        if (i + 1 < args.size()) snapshot.folder = args[i + 1];
        // --only counts just alongside --snapshot, but may stand before or after it.
        if (const qsizetype o = args.indexOf("--only"); o >= 0 && o + 1 < args.size()) snapshot.only = args[o + 1];
        return snapshot;
    }

    return StartApplication{};
}

}  // namespace lumora::CLI
