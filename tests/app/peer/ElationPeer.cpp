// lumora --elation against a maker's site of the test's own: the settings of a temporary home point
// the program at it, and the namespace has nothing but loopback.
#include <QGuiApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/ChartPdfs.h"
#include "support/FixtureSourcePeer.h"

namespace {

// Set in main from the first argument before the tests run; runLumora starts this program.
QString lumoraProgram;

// Builds the site's answer to a search. Each triple is a handle, a title and a type, and the list
// sits under resources, results, products.
QByteArray suggestOf(const QList<std::array<QString, 3>>& products) {
    QJsonArray list;
    for (const auto& [handle, title, type] : products) list.append(QJsonObject{{"handle", handle}, {"title", title}, {"type", type}});
    return QJsonDocument(QJsonObject{{"resources", QJsonObject{{"results", QJsonObject{{"products", list}}}}}}).toJson();
}

// Draws a one-page chart as a real PDF, so the program has to recover the table from word
// positions. The rows start at 96 and are 13 apart, so the four channels sit at 96, 109, 122 and
// 135, with values and names at the same x as their headings.
QByteArray spotChart() {
    lumora::chartpdf::DrawnPage page;
    const auto line = [&](double top, std::vector<std::pair<double, QString>> words) {
        for (auto& [x, text] : words) page.words.push_back({x, top, text});
    };
    line(40, {{250, "Elation"}, {295, "Spot"}, {330, "250"}});
    line(80, {{72, "Channel"}, {180, "Value"}, {250, "Function"}});
    const QStringList names{"Pan", "Tilt", "Dimmer", "Shutter"};
    double top = 96;
    for (int i = 0; i < 4; ++i, top += 13) line(top, {{76, QString::number(i + 1)}, {180, "0-255"}, {250, names[i]}});
    return lumora::chartpdf::drawPdf({page}).pdf;
}

struct Ran {
    int status = -1;
    QStringList lines;
};

// Runs the program once with its config, data and cache under a temporary home, so the user's own
// settings are neither read nor changed. The status is the exit code, or -1 if the program didn't
// end normally.
Ran runLumora(const lumora::test::FixtureSourcePeer& peer, const QStringList& arguments) {
    QTemporaryDir home;
    QSettings settings(home.filePath("config/com.orvane.lumora/settings.ini"), QSettings::IniFormat);
    settings.setValue("elationSiteURL", peer.site().toString());
    // QSettings may hold writes back; sync puts the address on disk before the program starts and
    // reads it.
    settings.sync();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    process.setProcessEnvironment(env);
    process.start(lumoraProgram, arguments);
    // The peer answers in this loop while the program runs.
    lumora::test::runEventsUntil([&] { return process.state() == QProcess::NotRunning; }, 60000);
    // A program still running after 60 seconds is killed. That counts as a crash exit, so the
    // status becomes -1.
    if (process.state() != QProcess::NotRunning) process.kill(), process.waitForFinished();
    Ran ran;
    ran.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Splitting keeps the empty piece after the last newline, so output ending in a newline gives
    // a final empty line.
    ran.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
    return ran;
}

TEST(ElationPeer, PrintsTheTitlesAndTheFirstChartsDraft) {
    lumora::test::FixtureSourcePeer peer;
    // The test passes "spot" and "250" as two arguments, yet the answer is keyed by both words
    // joined with a space.
    peer.suggestions["spot 250"] = suggestOf({{"spot-250", "Spot 250", "Moving Heads"}, {"spot-250-ip", "Spot 250 IP", "Moving Heads"}});
    peer.siteFiles["spot.pdf"] = spotChart();
    const QString chart = peer.site().toString() + "files/spot.pdf";
    // A tag splits the link's label, so a plain search of the markup for "DMX Traits" would not
    // find it.
    peer.productPages["spot-250"] = QStringLiteral("<a href=\"%1\"><span>DMX</span> Traits</a>").arg(chart).toUtf8();
    const Ran ran = runLumora(peer, {"--elation", "spot", "250"});
    EXPECT_EQ(ran.status, 0);
    ASSERT_GE(ran.lines.size(), 6) << ran.lines.join('\n').toStdString();
    // The fifth line is compared with itself here, because its ending is left open; the prefix
    // check below covers its start.
    EXPECT_EQ(ran.lines.mid(0, 5), (QStringList{"Spot 250 (Moving Heads)", "Spot 250 IP (Moving Heads)", "", "chart: " + chart,
                                                ran.lines[4]}));
    EXPECT_TRUE(ran.lines[4].startsWith("Elation Spot 250 \u2014 "));
    EXPECT_EQ(ran.lines[5], "  Channel (4ch): Pan, Tilt, Dimmer, Shutter");
    EXPECT_TRUE(peer.peer.isListening());
}

TEST(ElationPeer, NothingFound) {
    lumora::test::FixtureSourcePeer peer;
    const Ran ran = runLumora(peer, {"--elation", "spot 250"});
    EXPECT_EQ(ran.status, 1);
    // An empty line, the message and its newline: the last empty entry comes from the split.
    EXPECT_EQ(ran.lines, (QStringList{"", "nothing found", ""}));
    // A search without a match is expected to ask the site twice before the program gives up.
    EXPECT_EQ(peer.requestsUnder("site/search/").size(), 2);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own flags from argv, so what remains at index 1 is
    // the program's path.
    if (argc < 2) {
        fprintf(stderr, "usage: elation_peer LUMORA\n");
        return 2;
    }
    lumoraProgram = QString::fromLocal8Bit(argv[1]);
    return RUN_ALL_TESTS();
}
