/*
 * Follows a media item from the show's store into the clip sheet or row and back. The first test
 * covers the plain text functions. The others use a ClipSheetRig, a store in a temporary folder
 * with one picture that has a file and one video that has none there. They act on the sheet's
 * editor or the row's buttons and then mostly read the item back from the store by its hash, since
 * that is where an edit has to end up. Each test builds its own rig, so no change carries over.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "UiTestSupport.h"
#include "media/clips/ClipFrames.h"
#include "store/ShowStore.h"
#include "support/QuietStore.h"
#include "ui/media/MediaClipRow.h"
#include "ui/media/MediaClipSheet.h"
#include "ui/media/MediaClipTexts.h"

namespace lumora {
namespace {

// One digit repeated to the 64 characters of a SHA-256 in hex. Another digit stands for another
// file.
QString clipSheetHash(char digit) { return QString(64, QLatin1Char(digit)); }

// Builds an item with no trim, crop or found bars set. Only a video gets a duration, and the
// stored file's name comes from the hash, not from the item's name.
MediaItem clipSheetItem(char digit, MediaItem::Kind kind) {
    MediaItem item;
    item.sha256 = clipSheetHash(digit);
    item.name = kind == MediaItem::Kind::video ? QStringLiteral("Sunrise") : QStringLiteral("Cross");
    item.kind = kind;
    item.fileName = item.sha256 + (kind == MediaItem::Kind::video ? QStringLiteral(".mp4") : QStringLiteral(".png"));
    item.width = 1920;
    item.height = 1080;
    if (kind == MediaItem::Kind::video) item.duration = 60;
    return item;
}

// Covers three things in turn: the summary line, whether found bars are offered, and the notes.
// Pixel counts come from shares of 1920 by 1080: 0.1 of the height is 108, and 0.125 of the width
// is 240.
TEST(MediaClipTexts, SummaryOfferAndNotes) {
    MediaItem video = clipSheetItem('a', MediaItem::Kind::video);
    MediaItem picture = clipSheetItem('b', MediaItem::Kind::image);
    struct Case {
        const char* what;
        MediaItem item;
        QString summary;
    };
    MediaItem trimmed = video;
    trimmed.trim = ScreenVideoTrim{5, 20, 0, 0};
    trimmed.crop = CropEdges{0, 0.1, 0, 0.1};
    MediaItem croppedPicture = picture;
    croppedPicture.crop = CropEdges{0.125, 0, 0.125, 0};
    const Case cases[] = {
        {"a video as it is", video, QStringLiteral("Plays the whole file · Cropped: none")},
        {"a trimmed, cropped video", trimmed, QStringLiteral("Plays 0:05.0 to 0:20.0 (15 s) · Cropped: top and bottom 108 px")},
        {"a picture", picture, QStringLiteral("Cropped: none")},
        {"a cropped picture", croppedPicture, QStringLiteral("Cropped: sides 240 px")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mediaclip::summary(c.item), c.summary);
    }

    // Bars are offered when they carry the item's own hash, aren't dismissed, aren't all zero and
    // aren't already cropped away.
    struct Offer {
        const char* what;
        FoundBars bars;
        std::optional<CropEdges> crop;
        bool offered;
    };
    const CropEdges bars{0, 0.1, 0, 0.1};
    // The last row differs from the bars by 0.003 on each edge, which still counts as a match.
    const Offer offers[] = {
        {"bars of this file", {bars, video.sha256, false}, std::nullopt, true},
        {"bars of an earlier version", {bars, clipSheetHash('c'), false}, std::nullopt, false},
        {"dismissed", {bars, video.sha256, true}, std::nullopt, false},
        {"all zero", {CropEdges{}, video.sha256, false}, std::nullopt, false},
        {"the crop already matches", {bars, video.sha256, false}, CropEdges{0, 0.103, 0, 0.097}, false},
    };
    for (const Offer& o : offers) {
        SCOPED_TRACE(o.what);
        // A fresh copy for each row, so that one row's bars and crop don't reach the next.
        MediaItem item = video;
        item.bars = o.bars;
        item.crop = o.crop;
        EXPECT_EQ(mediaclip::offeredBars(item).has_value(), o.offered);
    }
    video.bars = FoundBars{bars, video.sha256, false};
    EXPECT_EQ(mediaclip::offerText(video), QStringLiteral("Black bars in the file: top and bottom 108 px."));

    const QString onScreens =
        QStringLiteral("It’s on the screens now: saved, the backdrop goes over to its new points and crop in a second.");
    const QString newer = QStringLiteral(
        "A new version came from the share while this was open: your changes are kept, and fitted to its length when saved.");
    const QString old = QStringLiteral(
        "This Vistrel is from before trimming: it plays the whole file, with no fades. The crop works. Update it to trim.");
    VistrelHealth trimming;
    trimming.trims = true;
    // trims is left unset here, which is not the same as false, though for a video both lead to
    // the note about an old app.
    VistrelHealth unsaid;
    VistrelHealth refusing;
    refusing.trims = false;
    struct Notes {
        const char* what;
        mediaclip::NoteFacts facts;
        QStringList notes;
    };
    // The third flag says whether the item can be trimmed, and the last field is what the screens
    // app reported. No report at all gives no note, but a report that leaves trims unset counts as
    // an app that can't trim.
    const Notes notes[] = {
        {"nothing to say", {false, false, true, std::nullopt}, {}},
        {"all three, in order", {true, true, true, unsaid}, {onScreens, newer, old}},
        {"a screens app that trims", {false, false, true, trimming}, {}},
        {"one that says it doesn't", {false, false, true, refusing}, {old}},
        {"a picture is never trimmed", {false, false, false, unsaid}, {}},
    };
    for (const Notes& n : notes) {
        SCOPED_TRACE(n.what);
        EXPECT_EQ(mediaclip::notes(n.facts), n.notes);
    }
}

// A show with a real picture in its media folder and a video whose file is elsewhere.
struct ClipSheetRig {
    // Writes the picture's file before adding the items, so a sheet opened on it finds something
    // to read. The video's file isn't written, which makes it the item that is missing on this
    // computer.
    ClipSheetRig() : quiet(temp.path() + QStringLiteral("/show.json")) {
        ShowStore& store = *quiet.store;
        // QImage::save() doesn't create folders, so the media folder has to exist first.
        QDir().mkpath(store.mediaFolder());
        picture = clipSheetItem('b', MediaItem::Kind::image);
        QImage drawn(192, 108, QImage::Format_RGB32);
        drawn.fill(QColor(200, 120, 60));
        // EXPECT rather than ASSERT, because the ASSERT macros return from the function and can't
        // be used in a constructor.
        EXPECT_TRUE(drawn.save(QDir(store.mediaFolder()).filePath(picture.fileName)));
        video = clipSheetItem('a', MediaItem::Kind::video);
        video.origin = QStringList{QStringLiteral("smb://church/media/sunrise.mp4")};
        // The bars carry the video's own hash, without which they wouldn't be offered.
        video.bars = FoundBars{{0, 0.1, 0, 0.1}, video.sha256, false};
        store.addMediaIfNew(picture);
        store.addMediaIfNew(video);
    }

    // The services stay empty because the tests that use this neither play a clip nor search for
    // bars. The sheet refers to the rig's store, so it must not outlive the rig.
    std::unique_ptr<MediaClipSheet> sheet(const QString& sha256) {
        ClipEditor::Services services;
        return std::make_unique<MediaClipSheet>(*quiet.store, nullptr, sha256, services, MediaClipSheet::systemFrames());
    }

    // Has to stay above quiet, whose path is built from it: members are initialised in the order
    // they are declared and destroyed in reverse.
    QTemporaryDir temp;
    test::QuietStore quiet;
    MediaItem picture;
    MediaItem video;
};

// Half off the top and half off the bottom would leave nothing. The store ends up with a crop that
// keeps a tenth of the height, and with no trim for a picture.
TEST(MediaClipSheetWidget, APictureOpensInCropAndSaveWritesOneClampedCrop) {
    ClipSheetRig rig;
    auto sheet = rig.sheet(rig.picture.sha256);
    sheet->show();
    ASSERT_TRUE(sheet->editor());
    EXPECT_EQ(sheet->editor()->state().mode, ClipEditMode::crop);
    EXPECT_FALSE(sheet->frames()->picture().isNull()) << "the picture read from the show's media folder";
    sheet->editor()->setCrop(CropEdges{0, 0.5, 0, 0.5});
    sheet->editor()->save();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    const std::optional<MediaItem> stored = rig.quiet.store->mediaItem(rig.picture.sha256);
    ASSERT_TRUE(stored && stored->crop);
    EXPECT_NEAR(stored->crop->keptHeight(), 0.1, 1e-9);
    EXPECT_FALSE(stored->trim);
}

// The editor still opens in trim mode, and cropping and the banner work without the file.
TEST(MediaClipSheetWidget, AVideoNotOnThisComputerSaysSoAndCancelWritesNothing) {
    ClipSheetRig rig;
    auto sheet = rig.sheet(rig.video.sha256);
    sheet->show();
    ASSERT_TRUE(sheet->editor());
    EXPECT_EQ(sheet->frames()->problem(), mediaclip::fileMissing());
    EXPECT_EQ(sheet->editor()->state().mode, ClipEditMode::trim);
    sheet->editor()->setMode(ClipEditMode::crop);
    ASSERT_TRUE(sheet->editor()->banner()) << "the bars found in this file are offered";
    // Changes something first, so that Cancel has an edit to throw away.
    sheet->editor()->setCrop(CropEdges{0.2, 0, 0, 0});
    sheet->editor()->cancel();
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    // Compares the whole item, so a change to any compared field would show, not just one to the
    // crop.
    EXPECT_EQ(rig.quiet.store->mediaItem(rig.video.sha256), rig.video);
}

// The item is replaced in the store while its sheet is open. The sheet goes over to the new hash,
// keeps the crop and drops the old file's bars. The test asks for editor() again after the
// replacement instead of holding the pointer, since the sheet may have made a new one.
TEST(MediaClipSheetWidget, FollowsANewerVersionKeepingTheEditsAndSavesOnIt) {
    ClipSheetRig rig;
    auto sheet = rig.sheet(rig.video.sha256);
    sheet->show();
    sheet->editor()->setCrop(CropEdges{0.05, 0, 0.05, 0});
    // Has another hash, half the length and no found bars. The origin is the same as the old
    // item's.
    MediaItem newer = clipSheetItem('d', MediaItem::Kind::video);
    newer.origin = rig.video.origin;
    newer.duration = 30;
    rig.quiet.store->replaceMedia(rig.video, newer);
    ASSERT_TRUE(sheet->editor());
    EXPECT_EQ(sheet->editor()->state().crop, (CropEdges{0.05, 0, 0.05, 0})) << "the operator's edits stay";
    EXPECT_TRUE(sheet->editor()->notes().contains(QStringLiteral(
        "A new version came from the share while this was open: your changes are kept, and fitted to its length when saved.")));
    EXPECT_FALSE(sheet->editor()->banner()) << "the old file's bars are not the new one's";
    sheet->editor()->save();
    // Read under the new hash: saving has to write to the item that is now in the show.
    const std::optional<MediaItem> stored = rig.quiet.store->mediaItem(newer.sha256);
    ASSERT_TRUE(stored && stored->crop);
    EXPECT_EQ(*stored->crop, (CropEdges{0.05, 0, 0.05, 0}));
}

// The hash was never added to the store, so there is no editor to show. The sheet has to say so in
// a visible label, and Escape must still close it as rejected.
TEST(MediaClipSheetWidget, AHashNotInTheShowOffersOnlyClose) {
    ClipSheetRig rig;
    auto sheet = rig.sheet(clipSheetHash('e'));
    sheet->show();
    EXPECT_FALSE(sheet->editor());
    bool said = false;
    for (auto* l : sheet->findChildren<QLabel*>())
        if (l->text() == mediaclip::itemGone() && l->isVisibleTo(sheet.get())) said = true;
    EXPECT_TRUE(said);
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    EXPECT_FALSE(sheet->isVisible());
}

// Both answers make the offer go away, but they store different things: one sets the crop to the
// found edges, the other marks the bars as dismissed. A new rig for each pass keeps the first
// answer out of the second.
TEST(MediaClipRowWidget, AnswersTheFoundBarsThroughTheShow) {
    for (bool crop : {true, false}) {
        SCOPED_TRACE(crop ? "Crop Them" : "Not Now");
        ClipSheetRig rig;
        MediaClipRow row(*rig.quiet.store, rig.video, {});
        EXPECT_EQ(row.editButton()->text(), QStringLiteral("Trim and Crop…"));
        ASSERT_TRUE(row.offer());
        (crop ? row.cropThemButton() : row.notNowButton())->click();
        EXPECT_FALSE(row.offer());
        const std::optional<MediaItem> stored = rig.quiet.store->mediaItem(rig.video.sha256);
        ASSERT_TRUE(stored);
        if (crop) {
            EXPECT_EQ(stored->crop, rig.video.bars->edges);
            // The row's own text has to follow the store without being built again.
            EXPECT_EQ(row.summary(), QStringLiteral("Plays the whole file · Cropped: top and bottom 108 px"));
        } else {
            EXPECT_TRUE(stored->bars->dismissed);
        }
    }
}

// The factory counts its calls, so the second click shows that an open sheet isn't made twice. The
// sheet gets the row as its parent, which is how findChild() reaches it below.
TEST(MediaClipRowWidget, OpensItsSheetOnceAndForgetsItWhenItCloses) {
    ClipSheetRig rig;
    int made = 0;
    MediaClipRow row(*rig.quiet.store, rig.picture, [&](const QString& sha256, QWidget* parent) {
        ++made;
        return new MediaClipSheet(*rig.quiet.store, nullptr, sha256, {}, MediaClipSheet::systemFrames(), parent);
    });
    EXPECT_EQ(row.editButton()->text(), QStringLiteral("Crop…"));
    EXPECT_EQ(row.editButton()->toolTip(), QStringLiteral("What’s cropped off its edges"));
    row.show();
    row.editButton()->click();
    row.editButton()->click();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(row.isEditing());
    auto* sheet = row.findChild<MediaClipSheet*>();
    ASSERT_TRUE(sheet);
    sheet->editor()->cancel();
    // The closed sheet is deleted later, not at once. No event loop runs here, so deferred deletes
    // have to be asked for by type; until then the sheet still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(row.isEditing());
}

// Draws two rows below each other, one with an offer and one without, and saves the picture to
// look at. Only the saving is checked.
TEST(MediaClipRowSnapshot, AVideoWithFoundBarsAndACroppedPicture) {
    ClipSheetRig rig;
    // Declared after the rig, so it is destroyed first and takes its rows with it while the store
    // they refer to still exists.
    QWidget host;
    host.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(16);
    // The crop is set on a copy; the picture in the store stays uncropped.
    MediaItem picture = rig.picture;
    picture.crop = CropEdges{0.125, 0, 0.125, 0};
    column->addWidget(new MediaClipRow(*rig.quiet.store, rig.video, {}));
    column->addWidget(new MediaClipRow(*rig.quiet.store, picture, {}));
    host.setFixedWidth(380);
    host.adjustSize();
    QTemporaryDir temp;
    EXPECT_TRUE(host.grab().save(uitest::keptPictures(temp) + QStringLiteral("/media-clip-rows.png")));
}

}  // namespace
}  // namespace lumora
