#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDialog>

#include "model/media/MediaItem.h"
#include "ui/media/ClipEditor.h"

class QLabel;
class QStackedWidget;

namespace lumora {

class ClipFrames;
class ShowStore;
class VistrelLink;

// The trim-and-crop sheet of one show media item, given only its hash: it hosts the clip editor,
// follows the item to a newer version of its file while open, and on Save writes the trim, the
// crop and a refusal of found bars through the store.
class MediaClipSheet : public QDialog {
    Q_OBJECT
public:
    // The frames of an item's file (none: the file isn't on this computer).
    using FramesMaker = std::function<ClipFrames*(const MediaItem& item, const std::optional<QString>& path)>;
    // The real frames: a video decoded, a picture read upright at most 1600 pixels on its longer side.
    static FramesMaker systemFrames();

    MediaClipSheet(ShowStore& store, VistrelLink* screens, const QString& sha256, ClipEditor::Services services,
                   FramesMaker makeFrames, QWidget* parent = nullptr);
    ~MediaClipSheet() override;

    ClipEditor* editor() const { return clipEditor; }
    ClipFrames* frames() const { return clipFrames.get(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<MediaItem> shownItem() const;
    void refresh();
    void follow(const MediaItem& item);
    void saveClip(const ClipEditResult& result);
    QStringList notesFor(const MediaItem& item) const;

    ShowStore& store;
    VistrelLink* screens;
    QString sha256;
    ClipEditor::Services services;
    FramesMaker makeFrames;
    std::optional<MediaItem> opened;
    std::unique_ptr<ClipFrames> clipFrames;
    std::optional<QString> framesOf;
    ClipEditor* clipEditor = nullptr;
    QStackedWidget* pages = nullptr;
    QWidget* editorPage = nullptr;
    QWidget* gonePage = nullptr;
};

}  // namespace lumora
