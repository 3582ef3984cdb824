/*
 * Exercises the media settings view against a real LumoraMediaSearch whose index and folders live
 * in a temporary directory. MediaTabRig joins the search to a quiet store, and the view reaches it
 * through that store. The folder picker is a function handed to the view, so a test decides what
 * the user chose, and an empty list means cancelled. A click on the view's buttons is then checked
 * on both sides: the folders the search holds and the texts the view shows.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include "media/search/LumoraMediaSearch.h"
#include "media/search/MediaFolders.h"
#include "store/ShowStore.h"
#include "support/QuietStore.h"
#include "UiTestSupport.h"
#include "ui/media/SubscriptionsButton.h"
#include "ui/settings/MediaSettingsView.h"

namespace lumora::mediasettings {

// The members are destroyed from last to first, so temp goes last and its directory is removed
// only after the store and the search are done with it.
struct MediaTabRig {
    // Without an argument the search knows of no desktop folder, which is the case where the view
    // has nothing to offer.
    explicit MediaTabRig(std::optional<QString> desktop = std::nullopt) {
        search = std::make_shared<LumoraMediaSearch>(temp.path() + "/Index", std::make_unique<MemoryMediaFolderSettings>(), nullptr,
                                                     nullptr, false, desktop);
        q.store->setMediaSearch(search);
        QDir().mkpath(temp.path() + "/Loops");
        QDir().mkpath(temp.path() + "/Stills");
    }
    // The store shares ownership of the search, so letting go of the pointer here would not be
    // enough to end it. It is stopped first and its index closed next, both before the directory
    // holding the index disappears.
    ~MediaTabRig() {
        search->stop();
        search->closeIndex();
    }
    QTemporaryDir temp;
    test::QuietStore q;
    std::shared_ptr<LumoraMediaSearch> search;
};

TEST(MediaSettingsView, WithoutMediaSearchItSaysSo) {
    // A bare store without the rig, so setMediaSearch is not called and the view has only its
    // sentence to show, with no Add button.
    test::QuietStore q;
    MediaSettingsView view(q.store.get(), [](QWidget*) { return QStringList(); });
    EXPECT_EQ(view.texts(), QStringList{"Media search isn't set up in this Lumora."});
    EXPECT_EQ(view.addButton(), nullptr);
}

TEST(MediaSettingsView, AddsAndRemovesFoldersAndIndexesNow) {
    MediaTabRig rig;
    QStringList answer;
    int asked = 0;
    // The picker returns answer as it stands at the click, so setting it beforehand plays the
    // user's choice. The counter shows that a cancelled pick did ask.
    MediaSettingsView view(rig.q.store.get(), [&](QWidget*) {
        ++asked;
        return answer;
    });
    EXPECT_TRUE(view.texts().contains("No folders yet."));

    view.addButton()->click();  // cancelled: nothing changes
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(rig.search->folders().empty());

    answer = {rig.temp.path() + "/Loops", rig.temp.path() + "/Stills"};
    view.addButton()->click();
    ASSERT_EQ(rig.search->folders().size(), 2u);
    EXPECT_FALSE(view.texts().contains("No folders yet."));
    EXPECT_TRUE(view.texts().contains("Loops"));
    ASSERT_EQ(view.removeButtons().size(), 2);

    // Picking a listed folder again adds no second entry, so the count stays at 2.
    answer = {rig.temp.path() + "/Loops"};  // already listed
    view.addButton()->click();
    EXPECT_EQ(rig.search->folders().size(), 2u);

    // The buttons are fetched anew for each click, because a removal changes the rows. The first
    // belongs to Loops, added first, which leaves Stills.
    view.removeButtons().front()->click();
    ASSERT_EQ(rig.search->folders().size(), 1u);
    EXPECT_EQ(rig.search->folders().front().name, "Stills");
    view.removeButtons().front()->click();
    EXPECT_TRUE(rig.search->folders().empty());
    EXPECT_TRUE(view.texts().contains("No folders yet."));

    // Compared with the search's own status instead of a fixed value, so the check holds whether
    // or not indexing is running at this moment. If it is, the click below does nothing, as Qt
    // ignores click() on a disabled button.
    EXPECT_EQ(view.indexNowButton()->isEnabled(), !rig.search->status().indexing);
    view.indexNowButton()->click();
    EXPECT_TRUE(view.texts().contains("Kept on this computer in " + rig.search->indexFolder()));
}

// The full Subscriptions button sits between "Add Folder…" and "Index Now", and opens the window.
TEST(MediaSettingsView, TheSubscriptionsButtonSitsBetweenAddFolderAndIndexNow) {
    MediaTabRig rig;
    QStringList opened;
    MediaSettingsView view(rig.q.store.get(), [](QWidget*) { return QStringList(); }, nullptr, nullptr, {},
                           [&](const QString& id) { opened << id; });
    // Sized and shown first, because the positions compared below exist only once the layout has
    // run.
    view.resize(640, 560);
    view.show();
    auto* button = view.findChild<SubscriptionsButton*>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "Subscriptions…");
    EXPECT_EQ(button->iconSize(), QSize(16, 16)) << "its full form";
    // Positions are mapped into the view, so buttons with different parents can be compared.
    // Vertically it is the centres that must match, which allows for different heights.
    const int y = view.addButton()->mapTo(&view, QPoint()).y();
    EXPECT_EQ(button->mapTo(&view, QPoint()).y() + button->height() / 2, y + view.addButton()->height() / 2);
    EXPECT_LT(view.addButton()->mapTo(&view, QPoint()).x(), button->mapTo(&view, QPoint()).x());
    EXPECT_LT(button->mapTo(&view, QPoint()).x(), view.indexNowButton()->mapTo(&view, QPoint()).x());
    button->click();
    EXPECT_EQ(opened, QStringList{"subscriptions"});
    EXPECT_TRUE(view.grab().save(uitest::keptPictures(rig.temp) + "/settings-media-subscriptions.png"));
}

// A temporary directory plays the desktop. The view is not shown in this test, so the checks use
// isHidden() and isVisibleTo(), which tell whether the button itself is hidden; isVisible() would
// be false in either case.
TEST(MediaSettingsView, OffersTheDesktopOnlyWhileThereAreNoFolders) {
    QTemporaryDir desktop;
    MediaTabRig rig(desktop.path());
    MediaSettingsView view(rig.q.store.get(), [](QWidget*) { return QStringList(); });
    auto* offer = view.findChild<QPushButton*>("addDesktop");
    ASSERT_NE(offer, nullptr);
    EXPECT_FALSE(offer->isHidden());
    EXPECT_EQ(offer->toolTip(), "Search the Desktop for backdrops. ZivEredida and Sermon Spice downloads usually land there.");
    offer->click();
    ASSERT_EQ(rig.search->folders().size(), 1u);
    EXPECT_EQ(rig.search->folders().front().path, QDir(desktop.path()).absolutePath());
    // Looked up again because the view may have rebuilt its rows. A missing button and a hidden
    // one both count as no offer.
    auto* again = view.findChild<QPushButton*>("addDesktop");
    EXPECT_TRUE(!again || !again->isVisibleTo(&view));

    MediaTabRig without;
    MediaSettingsView plain(without.q.store.get(), [](QWidget*) { return QStringList(); });
    auto* none = plain.findChild<QPushButton*>("addDesktop");
    EXPECT_TRUE(!none || !none->isVisibleTo(&plain));
}

}  // namespace lumora::mediasettings
