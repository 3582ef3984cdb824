#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "model/media/MediaItem.h"

class QLabel;
class QPushButton;

namespace lumora {

class MediaClipSheet;
class ShowStore;

// How one show media item plays and what is cropped off it, the button that opens its
// trim-and-crop sheet, and the offer of black bars found in its file.
class MediaClipRow : public QWidget {
    Q_OBJECT
public:
    // Makes the sheet for a hash; the row presents it and forgets it when it closes.
    using SheetMaker = std::function<MediaClipSheet*(const QString& sha256, QWidget* parent)>;

    MediaClipRow(ShowStore& store, const MediaItem& item, SheetMaker makeSheet, QWidget* parent = nullptr);

    void setItem(const MediaItem& item);
    QString summary() const;
    QPushButton* editButton() const { return edit; }
    // None while no bars are offered.
    QWidget* offer() const;
    QPushButton* cropThemButton() const { return cropThem; }
    QPushButton* notNowButton() const { return notNow; }
    bool isEditing() const { return sheet != nullptr; }

private:
    void openSheet();

    ShowStore& store;
    MediaItem item;
    SheetMaker makeSheet;
    QLabel* summaryLabel;
    QPushButton* edit;
    QWidget* offerBox;
    QLabel* offerLabel;
    QPushButton* cropThem;
    QPushButton* notNow;
    QPointer<MediaClipSheet> sheet;
};

}  // namespace lumora
