/*
 * Builds the --help text from a fixed table of options and descriptions. optionLine lays out each
 * entry in two columns, and usageText puts a title above them and the show file's path below.
 */
#include "app/UsageText.h"

#include <QStringList>

namespace lumora::CLI {

namespace {

// Descriptions start in column 28; an option too long for that gets its description on the next lines.
constexpr qsizetype descriptionColumn = 28;

// A description too long for one line goes on in entries with a null option, placed directly after
// the option they belong to. An empty description leaves the option alone on its line.
struct Entry {
    const char* option;  // nullptr: a continuation line
    const char* description;
};

QString optionLine(const Entry& e) {
    // Columns count from 1, so 27 spaces put the text in column 28.
    const QString indent(descriptionColumn - 1, ' ');
    if (!e.option) return indent + QString::fromUtf8(e.description);
    QString head = "  " + QString::fromUtf8(e.option);
    if (!*e.description) return head;
    // Pads but never cuts: "--help" with its two leading spaces is 8 characters and gets 19 more.
    // An option of 25 characters or more would touch its description, so it needs an empty one and
    // continuation lines.
    return head.leftJustified(descriptionColumn - 1, ' ') + QString::fromUtf8(e.description);
}

}  // namespace

QString usageText(const QString& showFilePath) {
    static const Entry entries[] = {
        {"--sniff [seconds]", "listen for Art-Net and sACN on this computer's networks and print"},
        {nullptr, "what arrives, per universe (default 10 s)"},
        {"--discover [seconds]", "find Art-Net nodes (ArtPoll) and the RDM devices behind them,"},
        {nullptr, "and read what each is — read-only, nothing changes on them"},
        {"--import FILE [MODE]", "read an OFL .json, QLC+ .qxf or DMX chart .pdf and print what it became,"},
        {nullptr, "with a test render of one mode"},
        {"--elation QUERY", "search Elation's site, read the first match's DMX chart and"},
        {nullptr, "print the draft profile (nothing is saved)"},
        {"--demo", "open with a sample rig, in memory only (the real show is"},
        {nullptr, "neither read nor written)"},
        {"--snapshot DIR [--only scenes|drawer|arrange]", ""},
        {nullptr, "render the demo rig offscreen to PNGs in DIR (only the"},
        {nullptr, "Scenes panel mirroring Orvane, with --only scenes;"},
        {nullptr, "only the media library drawer, with --only drawer)"},
        {"--help", "this"},
    };
    QStringList lines{QStringLiteral("Lumora — lighting control over Art-Net and sACN."), QString()};
    for (const Entry& e : entries) lines << optionLine(e);
    // Has to stay the last line, as the path is appended straight after the join.
    lines << QString() << QStringLiteral("Show file: ");
    return lines.join('\n') + showFilePath + '\n';
}

}  // namespace lumora::CLI
