#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "model/media/IndexedMedia.h"
#include "model/media/MediaItem.h"
#include "model/screens/Backdrop.h"
#include "model/screens/ScreenLayout.h"
#include "ui/kit/NameSheet.h"

class QDialog;
class QMenu;
class QWidget;

namespace lumora {

class ShowStore;

// What a show item's menu hands back to the view that owns it.
struct MediaItemMenuHooks {
    // Opens the trim-and-crop sheet of the item with this hash.
    std::function<void(const QString& sha256)> clip;
    // Asks for a name.
    std::function<void(NameRequest request)> name;
    // A delete was refused: the item's name and where it is in use.
    std::function<void(const QString& name, const QStringList& uses)> inUse;
};

// The trim-and-crop sheet of one item, made for a parent.
using ClipSheetMaker = std::function<QDialog*(const QString& sha256, QWidget* parent)>;

// Hooks that show the sheets and the alert as windows of `owner`'s window, so that they outlive a
// rebuild of the view that asked.
MediaItemMenuHooks mediaItemSheets(QWidget* owner, ClipSheetMaker makeClipSheet);

// One entry per canvas, then one per area under it ("Wall · Left"): the screens a backdrop can go on.
void addBackdropTargets(QMenu& menu, const std::vector<ScreenCanvas>& canvases,
                        const std::function<void(const BackdropTarget& target)>& pick);

// The show item's menu: Put On, Blind, colouring the lights, trim and crop, black bars, rename and
// delete.
void addMediaItemMenu(QMenu& menu, ShowStore& store, const MediaItem& item, const MediaItemMenuHooks& hooks);

// A show tile of the drawer or the search panel: the item's menu, and More Like This when the
// media index knows the item.
void addShowTileMenu(QMenu& menu, ShowStore& store, const MediaItem& item, const MediaItemMenuHooks& hooks,
                     const std::optional<IndexedMedia>& indexed, const std::function<void(const IndexedMedia&)>& moreLike);

// What a folder tile's menu does; the view that owns the tile gives it.
struct FolderTileActions {
    std::optional<QString> targetTitle;  // none: no screen to put it on
    std::function<void()> putUp;
    // The screen the Blind entry names; none: no Blind entry.
    std::optional<QString> blindTitle;
    std::function<void()> putUpInBlind;
    std::function<void()> copyIntoShow;
    std::function<void()> moreLike;
    // The show already holds the file: copying is offered greyed out.
    bool inShow = false;
    // Shows a file in the desktop's file manager; none: no such entry.
    std::function<void(const QString& path)> reveal;
};

// A folder tile: put it up, in Blind, colour the lights, copy only (or a greyed "in the show"),
// More Like This, and show it in the file manager.
void addFolderTileMenu(QMenu& menu, ShowStore& store, const IndexedMedia& item, const FolderTileActions& actions);

}  // namespace lumora
