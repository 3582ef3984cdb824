/*
 * Hosts the clip editor for one media item in a window-modal dialog and keeps it in step with the
 * show. The item found at the first showing is remembered, and the store is asked for its current
 * version from there. Each refresh then shows the page for a lost item, builds a new editor when
 * the file has changed, or only renews the notes. The editor borrows its frames from the sheet, so
 * it must be deleted before they are.
 */
#include "ui/media/MediaClipSheet.h"

#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "media/clips/ClipFrames.h"
#include "model/screens/Backdrop.h"
#include "screens/VistrelLink.h"
#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/media/MediaClipTexts.h"

namespace lumora {

MediaClipSheet::FramesMaker MediaClipSheet::systemFrames() {
    // A missing file still gives frames, which carry the problem to the editor. A video is opened
    // by ClipFrames from its path; a still is decoded here.
    return [](const MediaItem& item, const std::optional<QString>& path) -> ClipFrames* {
        if (!path) return ClipFrames::withProblem(mediaclip::fileMissing());
        if (item.kind == MediaItem::Kind::video) return new ClipFrames(*path);
        QImageReader reader(*path);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        constexpr int longest = 1600;
        // Set before reading, so a large picture is decoded smaller: 4000 by 3000 becomes 1600 by
        // 1200. Smaller pictures aren't enlarged, and one whose size the reader can't tell is read
        // in full.
        if (size.isValid() && std::max(size.width(), size.height()) > longest)
            reader.setScaledSize(size.scaled(longest, longest, Qt::KeepAspectRatio));
        return ClipFrames::still(reader.read(), path);
    };
}

// No editor is made yet; that waits for the first showing. Without a link to the screens the notes
// go without their health.
MediaClipSheet::MediaClipSheet(ShowStore& store, VistrelLink* screens, const QString& sha256,
                               ClipEditor::Services services, FramesMaker makeFrames, QWidget* parent)
    : QDialog(parent), store(store), screens(screens), sha256(sha256), services(std::move(services)),
      makeFrames(std::move(makeFrames)) {
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    pages = new QStackedWidget;
    editorPage = new QWidget;
    auto* editorColumn = new QVBoxLayout(editorPage);
    editorColumn->setContentsMargins(0, 0, 0, 0);
    pages->addWidget(editorPage);

    gonePage = new QWidget;
    auto* gone = new QVBoxLayout(gonePage);
    gone->setContentsMargins(40, 40, 40, 40);
    gone->setSpacing(16);
    gone->addStretch(1);
    auto* sentence = new QLabel(mediaclip::itemGone());
    sentence->setFont(Fonts::system(15));
    sentence->setAlignment(Qt::AlignCenter);
    gone->addWidget(sentence);
    auto* close = new QPushButton(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    gone->addWidget(close, 0, Qt::AlignCenter);
    gone->addStretch(1);
    pages->addWidget(gonePage);
    column->addWidget(pages);

    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field field) {
        if (field == ShowStore::Field::show) refresh();
    });
    if (screens) connect(screens, &VistrelLink::healthChanged, this, &MediaClipSheet::refresh);
}

// Members are destroyed before the base class deletes child widgets, so an editor left to its
// parent would outlive its frames.
MediaClipSheet::~MediaClipSheet() {
    // The editor reads the frames until it goes.
    delete clipEditor;
}

void MediaClipSheet::showEvent(QShowEvent* event) {
    // Taken once, so showing the sheet again still follows the item it first opened with.
    if (!opened) opened = store.mediaItem(sha256);
    refresh();
    QDialog::showEvent(event);
}

std::optional<MediaItem> MediaClipSheet::shownItem() const {
    return opened ? store.currentVersion(*opened) : store.mediaItem(sha256);
}

// A hash other than the one first opened means that the file has been replaced by a newer version
// since.
QStringList MediaClipSheet::notesFor(const MediaItem& item) const {
    mediaclip::NoteFacts facts;
    facts.onScreensNow = Backdrop::usesAsset(store.show().live.backdrops, item.sha256);
    facts.newerVersion = opened && opened->sha256 != item.sha256;
    facts.isVideo = item.kind == MediaItem::Kind::video;
    if (screens) facts.health = screens->health();
    return mediaclip::notes(facts);
}

void MediaClipSheet::refresh() {
    const std::optional<MediaItem> item = shownItem();
    if (!item) {
        // The unsaved changes go with the editor.
        delete clipEditor;
        clipEditor = nullptr;
        pages->setCurrentWidget(gonePage);
        return;
    }
    pages->setCurrentWidget(editorPage);
    // Before the first showing a change in the show only chooses the page.
    if (!opened) return;
    // While the file stays the same only the notes are renewed, so a trim or crop changed
    // elsewhere doesn't replace the edits under way.
    if (framesOf != item->sha256 || !clipEditor) follow(*item);
    else clipEditor->setNotes(notesFor(*item));
}

void MediaClipSheet::follow(const MediaItem& item) {
    // The operator's edits stay as they were; the item, its frames, bars and notes are the new file's.
    const ClipEditItem described{item.name, item.kind == MediaItem::Kind::video, item.width, item.height};
    // Starts from the item's saved trim and crop. These stand when there is no editor to take
    // edits from: at the first showing, or when an item that was gone comes back.
    ClipEditState state(described, item.trim, item.crop);
    if (clipEditor) {
        // This refers into the old editor, so everything wanted from it is copied before the
        // delete below.
        const ClipEditState& was = clipEditor->state();
        state.trim = was.trim;
        state.crop = was.crop;
        // A still has nothing to trim, so it always opens in crop mode.
        state.mode = described.isVideo ? was.mode : ClipEditMode::crop;
        state.playhead = was.playhead;
        state.setAside = was.setAside;
    }
    delete clipEditor;
    clipEditor = nullptr;
    // Frees the old frames, which is why the editor reading them went first.
    clipFrames.reset(makeFrames(item, store.mediaFileURL(item)));
    framesOf = item.sha256;
    clipEditor = new ClipEditor(clipFrames.get(), state, mediaclip::offeredBars(item), notesFor(item), services);
    editorPage->layout()->addWidget(clipEditor);
    connect(clipEditor, &ClipEditor::saved, this, &MediaClipSheet::saveClip);
    connect(clipEditor, &ClipEditor::cancelled, this, &QDialog::reject);
    // On a visible sheet the new editor is shown at once; otherwise it appears together with the
    // sheet.
    if (isVisible()) clipEditor->show();
}

// The current version is looked up again at the moment of saving, and the result goes to its hash.
// If the item is gone by then nothing is written, and the sheet closes all the same.
void MediaClipSheet::saveClip(const ClipEditResult& result) {
    if (opened) {
        if (const std::optional<MediaItem> current = store.currentVersion(*opened))
            store.setClip(result.trim, result.crop, result.setAside, current->sha256);
    }
    accept();
}

}  // namespace lumora
