/*
 * Runs the fixture import tool on files written to a temporary folder and checks its listing, its
 * rendered mode and its failures. The file name picks one of three readers, for QLC+ definitions,
 * Open Fixture Library JSON and PDF charts, and the results print in one common form. Most tests
 * go through importRun and so through the same entry point as the command line. Tests with damaged
 * files also list the folders before and after, to show that an import leaves nothing behind.
 */
#include "app/ImportMode.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "ToolTestNetwork.h"
#include "app/Entry.h"
#include "ChartPdfs.h"
#include "fixtures/chart/ChartReading.h"
#include "fixtures/import/ImportLimits.h"

using namespace lumora;
using namespace lumora::CLI;

namespace {

struct ImportRun {
    int status = 0;
    QStringList printed;
};

// Goes through runInvocation, so the exit status is checked along with the text. Without a mode
// name the tool renders the first mode.
ImportRun importRun(const QString& path, std::optional<QString> mode = std::nullopt) {
    lumora::test::ToolTestNetwork net;
    ImportRun run;
    run.status = runInvocation(Import{path, std::move(mode)}, net.env());
    run.printed = net.printed;
    return run;
}

QString writeImportFile(const QTemporaryDir& dir, const QString& relative, const QByteArray& bytes) {
    const QString path = dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    // The file object closes when the function returns, which flushes the bytes before the import
    // opens the path.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Every file under the folder, recursively, for "nothing was written".
QStringList everyFile(const QString& folder) {
    // Hidden and system entries are included so that a stray temporary file would show. The
    // iterator gives no fixed order, so the list is sorted before two of them are compared.
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    out.sort();
    return out;
}

}  // namespace

TEST(ImportMode, TheFileNameChoosesTheReader) {
    // The last suffix decides, in either case: x.qxf.json is JSON in spite of the .qxf in its
    // name. A name with another suffix or none goes to the Open Fixture Library reader.
    const std::vector<std::pair<QString, ImportReader>> cases{
        {"DIMMER.QXF", ImportReader::qlcPlus},     {"a/b/par.qxf", ImportReader::qlcPlus},
        {"chart.PDF", ImportReader::chart},        {"chart.pdf", ImportReader::chart},
        {"fixture", ImportReader::openFixtureLibrary}, {"x.qxf.json", ImportReader::openFixtureLibrary},
        {"spot.json", ImportReader::openFixtureLibrary}, {"notes.txt", ImportReader::openFixtureLibrary},
    };
    for (const auto& [path, reader] : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(importReaderFor(path), reader);
    }
}

TEST(ImportMode, RealNumbersAreTheShortestThatReadBack) {
    // Whole numbers keep a .0 so that they still read as real numbers, and very large ones switch
    // to an exponent.
    const std::vector<std::pair<double, QString>> cases{
        {540, "540.0"}, {12.5, "12.5"}, {0, "0.0"}, {-3, "-3.0"}, {0.1, "0.1"}, {1e300, "1e+300"}, {265.5, "265.5"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(shortestDecimal(value), text);
}

TEST(ImportMode, ListsTheProfileAndRendersOneMode) {
    QTemporaryDir dir;
    QByteArray caps;
    // Makes nine ranges of ten values, 0-9 for Gobo 1 up to 80-89 for Gobo 9. The listing below
    // names the first six.
    for (int i = 0; i < 9; ++i)
        caps += QStringLiteral("<Capability Min=\"%1\" Max=\"%2\">Gobo %3</Capability>").arg(i * 10).arg(i * 10 + 9).arg(i + 1).toUtf8();
    const QString path = writeImportFile(dir, "qlc/SPOT.QXF",
        "<FixtureDefinition><Manufacturer>Acme</Manufacturer><Model>Spot 300</Model><Type>Moving Head</Type>"
        "<Channel Name=\"Pan\" Preset=\"PositionPan\"/><Channel Name=\"Pan fine\" Preset=\"PositionPanFine\"/>"
        "<Channel Name=\"Dimmer\" Preset=\"IntensityDimmer\"/><Channel Name=\"Gobo\" Preset=\"GoboWheel\">" + caps + "</Channel>"
        "<Mode Name=\"Basic\"><Channel>Dimmer</Channel></Mode>"
        "<Mode Name=\"Full\"><Channel>Pan</Channel><Channel>Pan fine</Channel><Channel>Dimmer</Channel><Channel>Gobo</Channel></Mode>"
        "<Physical><Lens DegreesMin=\"12.5\" DegreesMax=\"12.5\"/><Focus PanMax=\"540\" TiltMax=\"0\"/></Physical>"
        "</FixtureDefinition>");
    const ImportRun run = importRun(path, QString("Full"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.printed, (QStringList{
        "Acme Spot 300 — Moving spot (QLC+)",
        "  pan 540.0°, tilt 0.0°, beam 12.5–12.5°, cells 1",
        "  mode Basic (1 ch)",
        "    1. Dimmer: Dimmer",
        "  mode Full (4 ch)",
        "    1. Pan: Pan",
        "    2. Pan fine: Pan (fine of Pan)",
        "    3. Dimmer: Dimmer",
        "    4. Gobo: Gobo — Gobo 1, Gobo 2, Gobo 3, Gobo 4, Gobo 5, Gobo 6",
        "render 'Full' at full, orange, pan 45 tilt −30:",
        run.printed.value(10),
        run.printed.value(11),
    })) << run.printed.join('\n').toStdString();
    // One value per slot, numbered from 1, zeros included.
    EXPECT_TRUE(QRegularExpression("^  1=\\d+ 2=\\d+ 3=255 4=\\d+$").match(run.printed.value(10)).hasMatch()) << run.printed.value(10).toStdString();
    EXPECT_TRUE(QRegularExpression("^  emits #[0-9a-f]{6} at \\d+%$").match(run.printed.value(11)).hasMatch());

    // A mode that names none renders the first; without modes there is no render.
    const ImportRun unknown = importRun(path, QString("Nope"));
    EXPECT_TRUE(unknown.printed.contains("render 'Basic' at full, orange, pan 45 tilt −30:"));
    // Basic has the dimmer as its single slot, so at full it renders as 1=255.
    EXPECT_TRUE(unknown.printed.contains("  1=255"));
    const QString bare = writeImportFile(dir, "bare.qxf", "<FixtureDefinition/>");
    // An empty definition isn't an error: names, type and beam get default values, and with no
    // mode there is nothing to render.
    const ImportRun none = importRun(bare);
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.printed, (QStringList{"Unknown Fixture — Other (QLC+)", "  pan 0.0°, tilt 0.0°, beam 25.0–25.0°, cells 1"}));
}

TEST(ImportMode, AnOpenFixtureLibraryFileTakesItsKeysFromItsPlace) {
    QTemporaryDir dir;
    const QString path = writeImportFile(dir, "fixtures/acme/spot-300.json",
        R"({"name": "Spot 300", "categories": ["Color Changer"], "availableChannels": {"Red": {"capability": {"type": "ColorIntensity", "color": "Red"}}},
            "modes": [{"name": "1ch", "channels": ["Red", null]}]})");
    const ImportRun run = importRun(path);
    EXPECT_EQ(run.status, 0);
    // The maker's name comes from the folder acme, since the JSON itself doesn't hold one. The
    // null channel still takes up a slot: it counts towards the 2 ch, prints as a dash and renders
    // as 0, while orange at full drives red to 255.
    EXPECT_EQ(run.printed.mid(0, 5), (QStringList{"Acme Spot 300 — Par (Open Fixture Library)",
                                                   "  pan 0.0°, tilt 0.0°, beam 25.0–25.0°, cells 1", "  mode 1ch (2 ch)",
                                                   "    1. Red: Red", "    2. —"}))
        << run.printed.join('\n').toStdString();
    EXPECT_EQ(run.printed.value(6), "  1=255 2=0");
}

// A name from the file never breaks a line of the listing, nor reaches the terminal as an escape.
TEST(ImportMode, NamesFromTheFilePrintOnTheirOwnLineWithoutEscapes) {
    QTemporaryDir dir;
    // The model holds a line break with blanks, which shrinks to one space. The channel name holds
    // U+009B, a one-character form of the terminal's escape sequence, and the mode name holds
    // U+202E, which reverses the direction of text; both are dropped.
    const QString qlc = writeImportFile(dir, "qlc/shocker.qxf",
        "<FixtureDefinition><Manufacturer>Chauvet</Manufacturer><Model>Shocker 90 IRC\n    QRG</Model><Type>Strobe</Type>"
        "<Channel Name=\"Strobe&#x9B;2J\" Preset=\"ShutterStrobeSlowFast\"/>"
        "<Mode Name=\"1 Channel&#x202E;\"><Channel>Strobe&#x9B;2J</Channel></Mode></FixtureDefinition>");
    const ImportRun fromQlc = importRun(qlc);
    EXPECT_EQ(fromQlc.status, 0);
    EXPECT_EQ(fromQlc.printed.mid(0, 4), (QStringList{"Chauvet Shocker 90 IRC QRG — Strobe (QLC+)",
                                                       "  pan 0.0°, tilt 0.0°, beam 25.0–25.0°, cells 1",
                                                       "  mode 1 Channel (1 ch)", fromQlc.printed.value(3)}))
        << fromQlc.printed.join('\n').toStdString();
    EXPECT_TRUE(fromQlc.printed.value(3).startsWith("    1. Strobe2J: ")) << fromQlc.printed.value(3).toStdString();
    EXPECT_TRUE(fromQlc.printed.contains("render '1 Channel' at full, orange, pan 45 tilt −30:"));

    const QString ofl = writeImportFile(dir, "fixtures/acme/wash.json",
        R"({"name": "\u001b[2J\u001b[HWash\u0007 7", "categories": ["Color Changer"],
            "availableChannels": {"Red\u001b]0;owned\u0007": {"capability": {"type": "ColorIntensity", "color": "Red"}}},
            "modes": [{"name": "1ch\r\nmore", "channels": ["Red\u001b]0;owned\u0007"]}]})");
    const ImportRun fromOfl = importRun(ofl);
    EXPECT_EQ(fromOfl.status, 0);
    EXPECT_EQ(fromOfl.printed.mid(0, 4), (QStringList{"Acme [2J[HWash 7 — Par (Open Fixture Library)",
                                                       "  pan 0.0°, tilt 0.0°, beam 25.0–25.0°, cells 1",
                                                       "  mode 1ch more (1 ch)", "    1. Red]0;owned: Red"}))
        << fromOfl.printed.join('\n').toStdString();
    // Looks at the category of each character in both listings, so that a line not spelled out
    // above can't let a control or direction character through.
    for (const ImportRun* run : {&fromQlc, &fromOfl})
        for (const QString& line : run->printed)
            for (const QChar c : line) {
                EXPECT_NE(c.category(), QChar::Other_Control) << line.toStdString();
                EXPECT_NE(c.category(), QChar::Other_Format) << line.toStdString();
            }
}

// Whatever the file holds, the tool ends with a sentence and status 1, and writes nothing.
TEST(ImportMode, AHostileCorpusFailsWithASentenceAndWritesNothing) {
    QTemporaryDir dir;
    // Each entity holds ten of the one before it, so l11 stands for 10^11 copies of lol, far more
    // than memory could hold. The reader has to give up without expanding it.
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 12; ++i)
        laughs += QStringLiteral("<!ENTITY l%1 \"&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;\">").arg(i).arg(i - 1).toUtf8();
    laughs += "]><FixtureDefinition><Model>&l11;</Model></FixtureDefinition>";
    const QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE FixtureDefinition [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                "<FixtureDefinition><Model>&x;</Model><Physical><Layout Width=\"1000000000\"/></Physical></FixtureDefinition>";
    // Puts 2000 keys in a single row, so the cells are counted from names here and not from a
    // pixelCount.
    QByteArray manyKeys = R"({"name": "X", "modes": [], "matrix": {"pixelKeys": [[[)";
    for (int i = 0; i < 2000; ++i) manyKeys += (i ? ",\"" : "\"") + QByteArray::number(i) + "\"";
    manyKeys += "]]]}}";
    struct Case {
        QString file;
        QByteArray bytes;
        QString reason;  // empty: any sentence
    };
    // The cell counts are products: 100000 × 100000 × 100 is 10^12, and 10^9 × 10^9 is 10^18,
    // which still fits in 64 signed bits and can be printed. Twice 9223372036854775807 doesn't
    // fit, so that case has a sentence without a number.
    const std::vector<Case> cases{
        {"huge-cells.json", R"({"name": "X", "modes": [], "matrix": {"pixelCount": [100000, 100000, 100]}})",
         "The fixture has 1000000000000 pixel cells; the console drives at most 512."},
        {"many-keys.json", manyKeys, "The fixture has 2000 pixel cells; the console drives at most 512."},
        {"huge-layout.qxf", "<FixtureDefinition><Physical><Layout Width=\"1000000000\" Height=\"1000000000\"/></Physical></FixtureDefinition>",
         "The fixture has 1000000000000000000 pixel cells; the console drives at most 512."},
        {"overflow-layout.qxf", "<FixtureDefinition><Physical><Layout Width=\"9223372036854775807\" Height=\"2\"/></Physical></FixtureDefinition>",
         "The fixture's layout has more pixel cells than can be counted."},
        {"deep.json", QByteArray(200000, '['), {}},
        {"deep-object.json", QByteArray("{\"a\":").repeated(50000), {}},
        {"deep.qxf", "<FixtureDefinition>" + QByteArray("<a>").repeated(50000), {}},
        {"laughs.qxf", laughs, {}},
        {"external.qxf", external, {}},
        {"numbers.json", R"({"name": 1e999999, "modes": []})", {}},
        {"not-a-fixture.json", "[]", "not an OFL fixture (expected a JSON object)"},
        {"not-a-fixture.qxf", "<FixtureDef/>", "not a QLC+ fixture definition"},
        {"empty.qxf", "", "empty XML"},
        {"binary.json", QByteArray("\x00\xff\xfe\x01", 4), {}},
        {"../escape.json", "[]", "not an OFL fixture (expected a JSON object)"},
    };
    // One path is in/../escape.json, which resolves only if the folder in exists.
    QDir().mkpath(dir.filePath("in"));
    const QStringList cwdBefore = everyFile(QDir::currentPath());
    std::vector<QString> paths;
    for (const Case& c : cases) paths.push_back(writeImportFile(dir, "in/" + c.file, c.bytes));
    // Listed after the inputs are written and before the first import, so a difference at the end
    // comes from the imports.
    const QStringList written = everyFile(dir.path());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].file.toStdString());
        const ImportRun run = importRun(paths[i]);
        EXPECT_EQ(run.status, 1);
        ASSERT_EQ(run.printed.size(), 1) << run.printed.join('\n').toStdString();
        EXPECT_TRUE(run.printed[0].startsWith("import failed: ")) << run.printed[0].toStdString();
        // Asks for more than five characters after the prefix, so a failure without a reason
        // doesn't pass where the sentence isn't fixed.
        EXPECT_GT(run.printed[0].size(), QString("import failed: ").size() + 5);
        if (!cases[i].reason.isEmpty()) {
            EXPECT_EQ(run.printed[0], "import failed: " + cases[i].reason);
        }
    }
    EXPECT_EQ(everyFile(dir.path()), written);
    EXPECT_EQ(everyFile(QDir::currentPath()), cwdBefore);
}

TEST(ImportMode, FilesThatCannotBeReadOrAreTooLargeAreRefusedBeforeReading) {
    QTemporaryDir dir;
    const ImportRun missing = importRun(dir.filePath("missing.qxf"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.printed, QStringList{"import failed: No such file or directory"});

    const QString big = dir.filePath("big.json");
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over the limit, the smallest size that must be refused.
    ASSERT_TRUE(f.resize(FixtureImport::maxFileBytes + 1));  // sparse: nothing is read
    f.close();
    EXPECT_EQ(importRun(big).printed, QStringList{"import failed: The file is too large to import (over 4 MB)."});

    // The reason isn't compared here, just that a folder ends with status 1.
    EXPECT_EQ(importRun(dir.path()).status, 1);  // a folder
}

namespace {

// A maker's chart of two mode columns, the 8CH one with slots 6 and 8 left out.
QByteArray drawnChart() {
    // The x positions make the table: slot numbers at 76 fall under 4CH and those at 106 under
    // 8CH, with values at 180 and functions at 250. The first four rows carry a number in both
    // columns, so both modes share them.
    chartpdf::DrawnPage page;
    const auto line = [&](double top, std::vector<std::pair<double, QString>> words) {
        for (auto& [x, text] : words) page.words.push_back({x, top, text});
    };
    line(40, {{250, "Chauvet"}, {295, "SlimPAR"}, {340, "56"}});
    line(80, {{72, "4CH"}, {102, "8CH"}, {180, "Value"}, {250, "Function"}});
    const QStringList colours{"Red", "Green", "Blue", "Dimmer"};
    double top = 96;
    for (int i = 0; i < 4; ++i, top += 13)
        line(top, {{76, QString::number(i + 1)}, {106, QString::number(i + 1)}, {180, "0-255"}, {250, colours[i]}});
    // Slot 5 gives its name here and its ranges in the next two rows, which have no slot number
    // and so belong to the slot above. No row is numbered 6 or 8, yet the heading 8CH still asks
    // for eight slots.
    line(top, {{106, "5"}, {250, "Strobe"}});
    line(top += 13, {{180, "0-9"}, {250, "Open"}});
    line(top += 13, {{180, "10-255"}, {250, "Strobe,"}, {285, "slow"}, {310, "to"}, {325, "fast"}});
    line(top += 13, {{106, "7"}, {180, "0-255"}, {250, "Macros"}});
    return chartpdf::drawPdf({page}).pdf;
}

}  // namespace

TEST(ImportMode, APdfChartPrintsItsDraftWithTheWarningsLast) {
    QTemporaryDir dir;
    const QString path = writeImportFile(dir, "charts/SlimPAR.PDF", drawnChart());
    const QStringList before = everyFile(dir.path());
    // The modes are named in lowercase, 4ch and 8ch, although the chart prints capitals. Gaps in
    // the chart don't fail the import: the status is 0, slot 6 prints as a dash, and the warning
    // follows the render as the last line.
    const ImportRun run = importRun(path, "8ch");
    EXPECT_EQ(run.status, 0) << run.printed.join('\n').toStdString();
    ASSERT_GE(run.printed.size(), 8);
    EXPECT_EQ(run.printed[0], "Chauvet SlimPAR 56 — Par (From a DMX chart)");
    EXPECT_EQ(run.printed[1], "  pan 0.0°, tilt 0.0°, beam 25.0–25.0°, cells 1");
    EXPECT_EQ(run.printed[2], "  mode 4ch (4 ch)");
    EXPECT_EQ(run.printed[3], "    1. Red: Red");
    EXPECT_TRUE(run.printed.contains("  mode 8ch (8 ch)"));
    EXPECT_TRUE(run.printed.contains("    6. —"));
    EXPECT_TRUE(run.printed.contains("render '8ch' at full, orange, pan 45 tilt −30:"));
    EXPECT_EQ(run.printed.back(), "  ! 8ch: no channel found for 6, 8 — left unused.");
    EXPECT_EQ(everyFile(dir.path()), before);
}

// Whatever the PDF holds, --import ends with its sentence and status 1, and writes nothing.
TEST(ImportMode, DamagedOrHostileChartsFailWithTheirSentenceAndWriteNothing) {
    QTemporaryDir dir;
    struct Case {
        QString file;
        QByteArray bytes;
        QString reason;
    };
    // Files that can't be opened, being garbage, cut in half or locked by a password, share one
    // sentence. Those that open but yield no text, such as a PDF without pages or with a looping
    // page tree, are taken for scans. The last case has text but no value ranges.
    const std::vector<Case> cases{
        {"garbage.pdf", QByteArray(3000, '\x7f'), "That isn't a PDF this computer can read."},
        {"nothing.pdf", QByteArray(), "That isn't a PDF this computer can read."},
        {"header.pdf", "%PDF-1.7\n", "That isn't a PDF this computer can read."},
        {"cut.pdf", drawnChart().left(drawnChart().size() / 2), "That isn't a PDF this computer can read."},
        {"lies.pdf", chartpdf::lyingPageCount(), "The PDF has no text to read — it may be a scan. Type the table into Build a Profile instead."},
        {"locked.pdf", chartpdf::encrypted(drawnChart(), "user", "owner"), "That isn't a PDF this computer can read."},
        {"empty.pdf", chartpdf::zeroPages(), "The PDF has no text to read — it may be a scan. Type the table into Build a Profile instead."},
        {"loop.pdf", chartpdf::loopingPageTree(), "The PDF has no text to read — it may be a scan. Type the table into Build a Profile instead."},
        {"bomb.pdf", chartpdf::processorBomb(), "That PDF is too large or too complex to read."},
        {"prose.pdf", chartpdf::manualPdf(1, 5), "No DMX value ranges (like 0-255) found. Is this the fixture's DMX chart?"},
    };
    std::vector<QString> paths;
    for (const Case& c : cases) paths.push_back(writeImportFile(dir, "in/" + c.file, c.bytes));
    const QString big = dir.filePath("in/big.pdf");
    {
        // The inner block closes the file before it is listed and imported.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(ChartImporter::kMaxPdfBytes + 1));  // sparse: nothing is read
    }
    const QStringList written = everyFile(dir.path());
    const QStringList cwdBefore = everyFile(QDir::currentPath());
    // One second of processor time is enough to stop the file built to use it up, and keeps the
    // test short. importRun has no way to pass limits, so runImport is called directly and its
    // false result takes the place of status 1.
    ChartImporter::ReaderLimits quick;
    quick.cpuSeconds = 1;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].file.toStdString());
        QStringList printed;
        EXPECT_FALSE(runImport(paths[i], std::nullopt, [&](const QString& line) { printed << line; }, quick));
        EXPECT_EQ(printed, QStringList{"import failed: " + cases[i].reason});
    }
    // The size is checked before reading, so this file needs no limits and can go through
    // importRun.
    EXPECT_EQ(importRun(big).printed, QStringList{"import failed: The file is too large to read (over 256 MB)."});
    EXPECT_EQ(importRun(big).status, 1);
    EXPECT_EQ(everyFile(dir.path()), written);
    EXPECT_EQ(everyFile(QDir::currentPath()), cwdBefore);
}
