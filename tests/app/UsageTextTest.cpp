/*
 * Pins the usage text word for word, including the column layout and the show file path at its
 * end, and checks that two options stay unmentioned. A change to the help has to be made in the
 * expected text as well.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "app/UsageText.h"

using namespace lumora::CLI;

TEST(UsageText, ListsTheToolsWithDescriptionsInColumn28AndEndsWithTheShowFile) {
    // Descriptions start after 27 characters: "  --sniff [seconds]" is 19 long and is followed by
    // 8 spaces. An option too long for that, such as --snapshot, puts its description on the next
    // line. The text goes through fromUtf8 because of its long dashes.
    const QString expected = QString::fromUtf8(
        "Lumora — lighting control over Art-Net and sACN.\n"
        "\n"
        "  --sniff [seconds]        listen for Art-Net and sACN on this computer's networks and print\n"
        "                           what arrives, per universe (default 10 s)\n"
        "  --discover [seconds]     find Art-Net nodes (ArtPoll) and the RDM devices behind them,\n"
        "                           and read what each is — read-only, nothing changes on them\n"
        "  --import FILE [MODE]     read an OFL .json, QLC+ .qxf or DMX chart .pdf and print what it became,\n"
        "                           with a test render of one mode\n"
        "  --elation QUERY          search Elation's site, read the first match's DMX chart and\n"
        "                           print the draft profile (nothing is saved)\n"
        "  --demo                   open with a sample rig, in memory only (the real show is\n"
        "                           neither read nor written)\n"
        "  --snapshot DIR [--only scenes|drawer|arrange]\n"
        "                           render the demo rig offscreen to PNGs in DIR (only the\n"
        "                           Scenes panel mirroring Orvane, with --only scenes;\n"
        "                           only the media library drawer, with --only drawer)\n"
        "  --help                   this\n"
        "\n"
        "Show file: /home/op/.local/share/com.orvane.lumora/show.json\n");
    EXPECT_EQ(usageText("/home/op/.local/share/com.orvane.lumora/show.json"), expected);
}

TEST(UsageText, NamesNeitherTheShortHelpNorTheRdmTool) {
    const QString text = usageText("/x/show.json");
    // The space after -h matters: without it the search would also match the start of "help" in
    // --help.
    EXPECT_FALSE(text.contains("-h ")) << text.toStdString();
    EXPECT_FALSE(text.contains("--rdm"));
}
