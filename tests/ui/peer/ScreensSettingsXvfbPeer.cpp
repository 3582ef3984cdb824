// The console itself on a real X server (Xvfb with openbox) against the project's screens app,
// driven by real pointer and key events (xdotool) as a person drives it:
//   - the screens pill goes "Screens…" while the first health is on its way, "Screens: pair",
//     and after pairing "Screens", then "Screens · 1 down" when the app reports a failed output;
//   - the pill's popover holds the compact panel, whose "Pair…" opens the Screens tab;
//   - the tab asks for a code, the code from the screens app's log is typed and sent as typed;
//   - the picture row shows the app's live pictures of both outputs.
// Set up by screens_settings_xvfb_peer_test.sh, which passes the screens app's port, its control
// port, its log and a folder for screenshots in LUMORA_PEER_VISTREL, LUMORA_PEER_CONTROL,
// LUMORA_PEER_LOG and LUMORA_PEER_SHOTS. Ends with status 0 when every check held.
#include <algorithm>
#include <functional>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include "XvfbPeerSteps.h"
#include "app/AppFolders.h"
#include "app/WindowedApp.h"
#include "model/show/SettingsStore.h"
#include "model/show/ShowFile.h"
#include "screens/VistrelLink.h"
#include "screens/VistrelSettings.h"
#include "store/ShowStore.h"
#include "ui/kit/WindowEnvironment.h"
#include "ui/main/ScreensPill.h"
#include "ui/screens/LiveOutputPicture.h"
#include "ui/screens/OutputPicturesRow.h"
#include "ui/settings/VistrelSettingsView.h"
#include "ui/settings/VistrelStatusPanel.h"

using namespace lumora;

namespace {

using namespace xvfbpeer;

QString envText(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

// A command to the screens app's control port, answered within five seconds.
void control(const QJsonObject& command) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(envText("LUMORA_PEER_CONTROL"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = network.post(request, QJsonDocument(command).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    check(reply->error() == QNetworkReply::NoError, QStringLiteral("the screens app took a command"));
    reply->deleteLater();
}

std::vector<QJsonObject> peerLog() {
    std::vector<QJsonObject> out;
    QFile f(envText("LUMORA_PEER_LOG"));
    if (!f.open(QIODevice::ReadOnly)) return out;
    while (!f.atEnd()) out.push_back(QJsonDocument::fromJson(f.readLine()).object());
    return out;
}

// The latest pairing code the screens app wrote to its log.
QString loggedCode() {
    QString code;
    for (const QJsonObject& line : peerLog())
        if (line.contains(QStringLiteral("code"))) code = line.value(QStringLiteral("code")).toString();
    return code;
}

// The settings and the show the console opens: the screens app on another computer at the test's
// port, and a layout with the two outputs the app reports, so the pill stands from the start.
void writeHome(quint16 port) {
    {
        QSettingsStore defaults(QSettingsStore::defaultPath());
        VistrelSettings settings = VistrelSettings::defaults();
        settings.place = VistrelSettings::Place::otherMac;
        settings.address = QStringLiteral("127.0.0.1:%1").arg(port);
        settings.startWithLumora = false;
        settings.clientID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        DefaultsVistrelSettings(defaults).save(settings);
    }
    ShowFile show;
    for (const auto& [id, name] : {std::pair{"left", "Left screen"}, std::pair{"right/2", "Right screen"}}) {
        ScreenOutput output;
        output.id = QString::fromLatin1(id);
        output.name = QString::fromLatin1(name);
        show.screens.outputs.push_back(output);
    }
    QDir().mkpath(QFileInfo(showFilePath()).absolutePath());
    QFile file(showFilePath());
    if (file.open(QIODevice::WriteOnly)) file.write(QJsonDocument(toJson(show).toObject()).toJson());
}

void runScenario(const WindowEnvironment& env) {
    QWidget* main = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->findChild<ScreensPill*>()) main = w;
    ScreensPill* pill = main ? main->findChild<ScreensPill*>() : nullptr;
    if (!check(pill != nullptr && env.screens != nullptr && env.store != nullptr,
               QStringLiteral("the main window's top bar holds the screens pill")))
        return;

    // The pill's texts in the order they show, each once.
    QStringList seen;
    const auto pillSays = [&](const QString& text, int ms) {
        return waitFor(
            [&] {
                if (pill->isVisible() && (seen.isEmpty() || seen.last() != pill->face().text)) seen << pill->face().text;
                return seen.endsWith(text);
            },
            ms);
    };
    const bool asksToPair = pillSays(QStringLiteral("Screens: pair"), 8000);
    if (!check(asksToPair, QStringLiteral("the pill asks for pairing: ") + seen.join(" | "))) return;
    check(seen.value(0) == QStringLiteral("Screens…"), QStringLiteral("the pill first says \"Screens…\": ") + seen.join(" | "));

    activate(main);
    clickOn(pill);
    if (!check(waitFor([&] { return pill->isShowingPopover(); }, 5000), QStringLiteral("a click on the pill opens its popover")))
        return;
    VistrelStatusPanel* panel = pill->popoverPanel();
    if (!check(panel != nullptr && panel->buttonTitles() == QStringList({"Pair…", "Try Again", "Settings…"}),
               QStringLiteral("the popover offers pairing, trying again and the settings: ") +
                   (panel ? panel->buttonTitles().join(", ") : QString())))
        return;
    check(panel->headlineText() == QStringLiteral("Vistrel on Stage Mac wants this computer paired first. Ask it for a "
                                                  "code, then type the code here."),
          QStringLiteral("the popover's headline names the screens app's computer: ") + panel->headlineText());
    check(QTest::qWaitForWindowExposed(panel->window()), QStringLiteral("the popover is on the screen"));
    screenshot(QStringLiteral("popover-pair.png"));

    clickOn(panel->button(QStringLiteral("Pair…")));
    VistrelSettingsForm* form = nullptr;
    if (!check(waitFor([&] { return (form = visibleWidget<VistrelSettingsForm>()) != nullptr; }, 5000),
               QStringLiteral("\"Pair…\" opens the Screens tab")))
        return;
    check(!pill->isShowingPopover(), QStringLiteral("the popover closes as the tab opens"));
    check(QTest::qWaitForWindowExposed(form->window()), QStringLiteral("the settings window is on the screen"));
    activate(form->window());
    if (!check(waitFor([&] { return form->showsAskRow() && form->askButton()->isVisible(); }, 5000),
               QStringLiteral("the tab offers to ask for a code")))
        return;
    screenshot(QStringLiteral("tab-ask.png"));
    clickOn(form->askButton());
    QString code;
    if (!check(waitFor([&] { return !(code = loggedCode()).isEmpty(); }, 5000), QStringLiteral("the screens app made a code")))
        return;
    if (!check(waitFor([&] { return form->codeField()->isVisible(); }, 5000), QStringLiteral("the tab shows the code field")))
        return;
    clickOn(form->codeField());
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), code});
    const bool typed = waitFor([&] { return form->codeField()->text() == code; }, 5000);
    if (!check(typed, QStringLiteral("the typed code stands in the field: ") + form->codeField()->text())) return;
    check(form->pairButton()->isEnabled(), QStringLiteral("\"Pair\" is enabled with six digits"));
    screenshot(QStringLiteral("tab-code.png"));
    clickOn(form->pairButton());
    check(waitFor([&] { return form->codeField()->text().isEmpty(); }, 5000), QStringLiteral("\"Pair\" empties the field"));
    const bool connected = pillSays(QStringLiteral("Screens"), 8000);
    if (!check(connected, QStringLiteral("paired, the pill says \"Screens\": ") + seen.join(" | "))) return;
    bool sentAsTyped = false;
    for (const QJsonObject& line : peerLog())
        if (line.value(QStringLiteral("path")).toString() == QLatin1String("/pair") &&
            line.value(QStringLiteral("json")).toObject().value(QStringLiteral("code")).toString() == code)
            sentAsTyped = true;
    check(sentAsTyped, QStringLiteral("the code went to the screens app as typed"));
    const bool paired = waitFor([&] { return !form->pairedText().isEmpty() && form->unpairButton()->isVisible(); }, 5000);
    check(paired, QStringLiteral("the tab says it is paired: ") + form->pairedText());
    screenshot(QStringLiteral("tab-paired.png"));

    // Live pictures: the row over the console's own link and store, in a window of its own.
    QWidget pictures;
    pictures.setWindowTitle(QStringLiteral("Pictures"));
    auto* layout = new QVBoxLayout(&pictures);
    auto* row = new OutputPicturesRow(env.screens, env.store, &pictures);
    layout->addWidget(row);
    pictures.resize(420, 120);
    pictures.show();
    const auto bothLive = [&] {
        const auto shown = row->pictures();
        return row->isShowing() && shown.size() == 2 &&
               std::all_of(shown.begin(), shown.end(), [](LiveOutputPicture* p) { return p->showsPicture(); });
    };
    check(waitFor(bothLive, 8000), QStringLiteral("the picture row shows both outputs live"));
    bool asked = false;
    for (const QJsonObject& line : peerLog())
        if (line.value(QStringLiteral("path")).toString().startsWith(QLatin1String("/preview/"))) asked = true;
    check(asked, QStringLiteral("the pictures came from the screens app"));
    screenshot(QStringLiteral("picture-row.png"));

    // The app reports a failed output on its events socket.
    control(QJsonObject{{"set", QJsonObject{{"outputs", QJsonArray{QJsonObject{{"id", "left"}, {"state", "running"}},
                                                                   QJsonObject{{"id", "right/2"}, {"state", "failed"},
                                                                               {"detail", "No display on port 2."}}}}}},
                        {"pushHealth", true}});
    const bool down = pillSays(QStringLiteral("Screens · 1 down"), 8000);
    if (!check(down, QStringLiteral("a failed output: the pill says \"Screens · 1 down\": ") + seen.join(" | "))) return;
    check(pill->face().status == StatusLevel::warning, QStringLiteral("at the warning level"));
    check(seen == QStringList({"Screens…", "Screens: pair", "Screens", "Screens · 1 down"}),
          QStringLiteral("the pill's texts in order: ") + seen.join(" | "));
    activate(main);
    clickOn(pill);
    if (!check(waitFor([&] { return pill->isShowingPopover(); }, 5000), QStringLiteral("the popover opens again"))) return;
    VistrelStatusPanel* now = pill->popoverPanel();
    const QStringList texts = now ? now->texts() : QStringList();
    check(texts.join('\n').contains(QStringLiteral("Right screen")),
          QStringLiteral("the popover lists the failed output by its name: ") + texts.join(" / "));
    check(now && QTest::qWaitForWindowExposed(now->window()), QStringLiteral("the popover is on the screen again"));
    screenshot(QStringLiteral("popover-down.png"));
}

}  // namespace

int main(int argc, char** argv) {
    writeHome(quint16(envText("LUMORA_PEER_VISTREL").toUInt()));
    return runWindowedApp(argc, argv, false, [](const WindowEnvironment& env) {
        QTimer::singleShot(0, [env] {
            runScenario(env);
            qInfo().noquote() << (failures ? QStringLiteral("%1 checks failed").arg(failures) : QStringLiteral("all checks held"));
            QCoreApplication::exit(failures ? 1 : 0);
        });
    });
}
