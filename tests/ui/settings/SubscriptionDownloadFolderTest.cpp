// Where subscription downloads go: the folder panel's rule for a folder made inside it, the panel
// itself, and the Media settings' "Subscription downloads" block.
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "media/search/LumoraMediaSearch.h"
#include "media/search/MediaFolders.h"
#include "media/subscriptions/SubscriptionBrowser.h"
#include "media/subscriptions/SubscriptionSettings.h"
#include "store/ShowStore.h"
#include "support/QuietStore.h"
#include "ui/settings/MediaSettingsView.h"
#include "ui/subscriptions/folders/SubscriptionDownloadFolderSetting.h"
#include "ui/subscriptions/folders/SubscriptionFolderPanel.h"
#include "UiTestSupport.h"

namespace lumora::downloadfolder {

// Gives an invalid QDateTime on a file system that doesn't record creation times, so tests that
// compare ages check isValid() first and skip.
QDateTime bornAt(const QString& path) { return QFileInfo(path).birthTime(); }

// Feeds finalChoice() the folder the panel reported, the last path seen in it and the moment it
// opened. The last path wins only when it is a folder, lies inside the reported one and was
// created no more than a second before the opening.
TEST(SubscriptionFolderPanel, AFolderMadeInsideTheReportedOneWins) {
    QTemporaryDir temp;
    // The temp directory may itself sit behind a link, so the root is resolved once here. The
    // results below are then compared as plain strings.
    const QString root = QFileInfo(temp.path()).canonicalFilePath();
    for (const char* folder : {"Old", "Made", "Made/Deeper", "Med", "Media", "Beside"}) QDir().mkpath(root + "/" + folder);
    QFile(root + "/notes.txt").open(QIODevice::WriteOnly);
    // The link points back at root, so root + "/Link" is a second spelling of the chosen folder
    // and not a folder inside it.
    QFile::link(root, root + "/Link");
    const QString made = root + "/Made";
    // Every age below is derived from a creation time, so without one the table would prove
    // nothing.
    if (!bornAt(made).isValid()) GTEST_SKIP() << "this file system keeps no creation times";

    struct Case {
        const char* what;
        QString chosen;
        std::optional<QString> lastSeen;
        QDateTime openedAt;
        QString result;
    };
    // Half a second before "Made" was born, so in the rows using this time unchanged the folder
    // counts as made after the panel opened.
    const QDateTime justBefore = bornAt(made).addMSecs(-500);
    // The two rows with 1000 and 1500 ms fix the tolerance: a folder exactly one second older than
    // the opening still wins, one a second and a half older loses. Rows that move the opening back
    // by 60 seconds make the age count in favour of the last path, so only its kind or place can
    // turn it down: a file, a neighbour, a missing folder, or "Media", which merely begins with
    // "Med".
    const std::vector<Case> cases = {
        {"nothing seen", root, std::nullopt, justBefore, root},
        {"the chosen folder itself, with a final slash", root, root + "/", justBefore, root},
        {"the chosen folder through a link", root, root + "/Link", justBefore, root},
        {"a new folder inside", root, made, justBefore, made},
        {"a new folder two levels down", root, made + "/Deeper", bornAt(made + "/Deeper"), made + "/Deeper"},
        {"made exactly a second before the panel opened", root, made, bornAt(made).addMSecs(1000), made},
        {"made a second and a half before", root, made, bornAt(made).addMSecs(1500), root},
        {"an older folder the operator went into", root, root + "/Old", bornAt(root + "/Old").addSecs(60), root},
        {"a file last selected", root, root + "/notes.txt", justBefore.addSecs(-60), root},
        {"a new folder beside the chosen one", made, root + "/Beside", justBefore.addSecs(-60), made},
        {"a name that only starts like the chosen one", root + "/Med", root + "/Media", justBefore.addSecs(-60), root + "/Med"},
        {"anything new on the whole disk under /", "/", made, justBefore, made},
        {"a folder that is gone", root, root + "/Gone", justBefore.addSecs(-60), root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SubscriptionFolderPanel::finalChoice(c.chosen, c.lastSeen, c.openedAt), c.result);
    }
}

// Acts on the panel once it shows; the run's own loop stands by.
void whenPanelShows(std::function<void(QFileDialog&)> act) {
    // Must be started before choose(), which doesn't return until the panel is closed. The timer
    // fires inside the panel's own event loop, the one place where the test can still act.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        // choose() hands out no pointer to its panel, so the visible file dialog is looked up
        // among the application's windows.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* panel = qobject_cast<QFileDialog*>(w); panel && panel->isVisible()) {
                // Deletion is deferred because the running lambda, and the act it holds, belong to
                // this timer's connection. Stopping before act runs keeps a further tick from
                // acting twice if act lets events through.
                poll->deleteLater();
                poll->stop();
                act(*panel);
                return;
            }
    });
    poll->start(10);
}

// The operator makes a folder and confirms while the panel still stands in the folder above. The
// new folder has to come back, and a cancelled panel has to give nothing.
TEST(SubscriptionFolderPanel, ConfirmingTheFolderAboveANewOneGivesTheNewOne) {
    QTemporaryDir temp;
    const QString root = QFileInfo(temp.path()).canonicalFilePath();
    // Filled in by the callback while the panel is open, and read only after choose() has
    // returned.
    QString accept;
    bool messageShown = false;
    whenPanelShows([&](QFileDialog& panel) {
        accept = panel.labelText(QFileDialog::Accept);
        panel.resize(760, 480);
        panel.grab().save(QDir(uitest::keptPictures(temp)).filePath("subscription-folder-panel.png"));
        for (QLabel* l : panel.findChildren<QLabel*>()) messageShown |= l->text() == "Where downloads go";
        // The operator's "New Folder": made and selected, not entered.
        QDir(root).mkdir("Easter 2027");
        // Emitted by hand in place of a click on the new folder, which gives the panel its last
        // seen path.
        emit panel.currentChanged(root + "/Easter 2027");
        // Empties the selection, so that what gets confirmed is the folder above and not the new
        // one.
        panel.selectFile(QString());
        // QFileDialog's accept() is protected while QDialog's is public. The call is virtual, so
        // the file dialog's own version still runs.
        static_cast<QDialog&>(panel).accept();
    });
    const auto chosen = SubscriptionFolderPanel::choose(nullptr, "Where downloads go", root);
    // The button and message are checked ahead of the skip below, since they don't depend on
    // creation times.
    EXPECT_EQ(accept, "Use for Downloads");
    EXPECT_TRUE(messageShown);
    if (!bornAt(root).isValid()) GTEST_SKIP() << "this file system keeps no creation times";
    EXPECT_EQ(chosen, root + "/Easter 2027");

    // Entering the new folder and then cancelling shows that a seen path alone is never taken as a
    // choice.
    whenPanelShows([&](QFileDialog& panel) {
        emit panel.directoryEntered(root + "/Easter 2027");
        panel.reject();
    });
    EXPECT_EQ(SubscriptionFolderPanel::choose(nullptr, "Where downloads go", root), std::nullopt);
}

// A browser over folders the test sets, without sites' pages.
struct FolderRig {
    // With canRemoveFolders false, removeFolder stays an empty function, which stands for media
    // folders that can't be changed.
    explicit FolderRig(bool canRemoveFolders = true) {
        root = QFileInfo(temp.path()).canonicalFilePath();
        media = root + "/Media";
        share = root + "/Share";
        QDir().mkpath(media);
        QDir().mkpath(share);
        SubscriptionLibrary lib;
        // Reads the list anew on each call, so a test may change rig.folders after the browser
        // exists. The lambda holds this, so a rig must not be copied or moved.
        lib.folders = [this] { return folders; };
        lib.fallback = [] { return std::nullopt; };
        lib.ensureIndexed = [](const QString&) {};
        if (canRemoveFolders)
            lib.removeFolder = [this](const QString& f) { std::erase_if(folders, [&](const auto& x) { return x.path == f; }); };
        browser = std::make_unique<SubscriptionBrowser>(lib, settings, [](const MediaSite&) { return nullptr; },
                                                        [](const MediaSite&, SubscriptionDataStore&) { return nullptr; });
        // Keeps the tests away from the real home folder. The directory isn't created here; a test
        // that needs it makes it.
        browser->homeFolder = root + "/home";
    }
    // Declared first and so destroyed last: the browser, declared at the end, goes before the
    // settings, the folder list and the directory on disk.
    QTemporaryDir temp;
    QString root, media, share;
    std::vector<SubscriptionLibrary::Folder> folders;
    MemorySubscriptionSettings settings;
    std::unique_ptr<SubscriptionBrowser> browser;
};

TEST(SubscriptionDownloadFolderSetting, ShowsWhereDownloadsGoAndChangesIt) {
    FolderRig rig;
    std::optional<QString> answer;
    std::vector<std::pair<QString, std::optional<QString>>> asked;
    // Stands in for the folder panel: it records the message and starting folder it was given and
    // returns whatever answer holds at that moment, empty meaning cancelled.
    SubscriptionDownloadFolderSetting setting(*rig.browser, [&](QWidget*, const QString& message, const std::optional<QString>& start) {
        asked.emplace_back(message, start);
        return answer;
    });
    // Shown wide enough that no path is cut.
    setting.resize(900, 300);
    setting.show();
    QApplication::processEvents();
    EXPECT_EQ(setting.placeText(), "Nowhere yet: choose a folder");
    EXPECT_EQ(setting.placeLabel()->text(), "Nowhere yet: choose a folder");
    // isVisibleTo() asks whether the widget would show within the block. The label's parent is
    // tested because it is the whole notice that comes and goes.
    EXPECT_FALSE(setting.awayLabel()->parentWidget()->isVisibleTo(&setting));
    EXPECT_FALSE(setting.firstMediaFolderButton()->isVisibleTo(&setting));

    rig.folders = {{"Media", rig.media}};
    setting.refresh();
    EXPECT_EQ(setting.placeText(), rig.media + " (the first media folder)");

    setting.chooseButton()->click();  // cancelled: nothing changes
    // Asserted, since the next lines index asked[0].
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, SubscriptionDownloadFolderSetting::panelMessage());
    EXPECT_EQ(asked[0].second, rig.media);
    // The first media folder is shown as the place without being stored as a choice, so cancelling
    // leaves the setting empty.
    EXPECT_FALSE(rig.browser->settings().destinationPath);

    answer = rig.share;
    setting.chooseButton()->click();
    EXPECT_EQ(rig.browser->settings().destinationPath, rig.share);
    EXPECT_EQ(setting.placeText(), rig.share);
    EXPECT_TRUE(setting.firstMediaFolderButton()->isVisibleTo(&setting));

    // The share goes away: downloads go to the media folder meanwhile, and the block says so.
    QDir(rig.share).removeRecursively();
    setting.refresh();
    EXPECT_EQ(setting.placeText(), rig.media + " (while “Share” is away)");
    EXPECT_TRUE(setting.awayLabel()->parentWidget()->isVisibleTo(&setting));
    // The fallback text makes a missing note fail as a mismatch instead of reading an empty
    // optional.
    EXPECT_EQ(setting.awayLabel()->text(), rig.browser->destinationNote().value_or("none"));
    // Left to itself a QLabel guesses whether its text is markup; plain text shows characters such
    // as angle brackets as they are.
    EXPECT_EQ(setting.awayLabel()->textFormat(), Qt::PlainText);
    QApplication::processEvents();
    setting.grab().save(QDir(uitest::keptPictures(rig.temp)).filePath("media-settings-downloads-away.png"));

    // Going back clears the stored path instead of storing the media folder's, so the place
    // follows the media list again.
    setting.firstMediaFolderButton()->click();
    EXPECT_FALSE(rig.browser->settings().destinationPath);
    EXPECT_EQ(setting.placeText(), rig.media + " (the first media folder)");
    EXPECT_FALSE(setting.awayLabel()->parentWidget()->isVisibleTo(&setting));
}

// Downloads go to the home folder in all three rows and the note shows each time; the button needs
// home to be a media folder and the list to be changeable.
TEST(SubscriptionDownloadFolderSetting, TheScopeNoteOffersNarrowingOnlyForABroadMediaFolder) {
    struct Case {
        const char* what;
        bool homeIsMediaFolder;
        bool canRemoveFolders;
        bool narrows;
    };
    for (const Case& c : std::vector<Case>{{"the home folder is a media folder", true, true, true},
                                           {"the media folders cannot change", true, false, false},
                                           {"the home folder chosen outside the media folders", false, true, false}}) {
        SCOPED_TRACE(c.what);
        FolderRig rig(c.canRemoveFolders);
        const QString home = rig.browser->homeFolder;
        QDir().mkpath(home);
        // In the first two rows home is the destination merely by being the first media folder. In
        // the third it isn't in the list, so it is set explicitly on the next line.
        rig.folders = {{"home", c.homeIsMediaFolder ? home : rig.media}};
        if (!c.homeIsMediaFolder) rig.browser->setDestination(home);
        SubscriptionDownloadFolderSetting setting(*rig.browser, [](QWidget*, const QString&, const std::optional<QString>&) {
            return std::optional<QString>();
        });
        SubscriptionDestinationNoteView* note = setting.noteView();
        ASSERT_TRUE(note->isVisibleTo(&setting));
        EXPECT_EQ(note->text()->text(), rig.browser->searchScopeNote()->text);
        EXPECT_EQ(note->narrowButton()->isVisibleTo(&setting), c.narrows);
        if (!c.narrows) continue;
        note->narrowButton()->click();
        // Narrowing does two things: home becomes the stored destination, which was unset before,
        // and it leaves the media folders. Downloads therefore stay where they were.
        EXPECT_EQ(rig.browser->settings().destinationPath, home);
        EXPECT_FALSE(rig.browser->library().isMediaFolder(home));
    }
}

TEST(SubscriptionDownloadFolderSetting, TheMediaTabShowsTheBlockOnlyWithABrowser) {
    FolderRig rig;
    test::QuietStore q;
    auto search = std::make_shared<LumoraMediaSearch>(rig.root + "/Index", std::make_unique<MemoryMediaFolderSettings>(), nullptr,
                                                      nullptr, false, std::nullopt);
    q.store->setMediaSearch(search);
    search->addFolders({rig.media});
    // The browser reads the rig's list and not the search's, so the same folder is given to both.
    rig.folders = {{"Media", rig.media}};
    const auto noFolders = [](QWidget*) { return QStringList(); };
    MediaSettingsView without(q.store.get(), noFolders);
    EXPECT_EQ(without.downloadFolderSetting(), nullptr);
    {
        MediaSettingsView with(q.store.get(), noFolders, nullptr, rig.browser.get());
        ASSERT_NE(with.downloadFolderSetting(), nullptr);
        with.resize(720, 900);
        with.show();
        QApplication::processEvents();
        EXPECT_EQ(with.downloadFolderSetting()->placeText(), rig.media + " (the first media folder)");
        // A narrow tab cuts the path in its middle and keeps the whole in the tooltip.
        with.resize(300, 900);
        // Resizing alone isn't enough: the label's new width, and with it the cut text, is read
        // after pending events have run.
        QApplication::processEvents();
        const QString cut = with.downloadFolderSetting()->placeLabel()->text();
        // U+2026 is the ellipsis. A leading slash and a closing bracket show that both ends of the
        // text survived and the cut fell between them.
        EXPECT_TRUE(cut.contains(QChar(0x2026)) && cut.startsWith("/") && cut.endsWith(")")) << cut.toStdString();
        EXPECT_EQ(with.downloadFolderSetting()->placeLabel()->toolTip().contains(rig.media), true);
        with.resize(720, 900);
        QApplication::processEvents();
        EXPECT_TRUE(with.texts().contains("Subscription downloads"));
        with.downloadFolderSetting()->grab().save(QDir(uitest::keptPictures(rig.temp)).filePath("media-settings-downloads.png"));
        // A later change of the media folders keeps the block.
        search->addFolders({rig.share});
        QApplication::processEvents();
        EXPECT_NE(with.downloadFolderSetting(), nullptr);
    }
    // Reached after the view's scope has closed, so no tab is left on the search when it stops.
    // The index is closed before the rig removes the directory that holds it.
    search->stop();
    search->closeIndex();
}

}  // namespace lumora::downloadfolder
