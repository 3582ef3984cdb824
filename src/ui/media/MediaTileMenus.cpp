/*
 * Fills the menus of media tiles and builds the hooks that open their dialogs. Each menu function
 * appends to a menu the caller passes in: the show tile's menu is the item menu plus one entry,
 * and the item menu reuses the canvas and area list for its submenu. Entries run after the
 * building function has returned, so they hold copies of hashes, names and callbacks. The store is
 * held by plain pointer and must outlive the menu.
 */
#include "ui/media/MediaTileMenus.h"

#include <QDialog>
#include <QMenu>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QUuid>

#include "store/ShowStore.h"
#include "ui/kit/PlainText.h"
#include "ui/media/DrawerTexts.h"

namespace lumora {

// The hooks hold the owner through a QPointer, so a copy called after the owner is destroyed does
// nothing instead of touching a dead widget.
MediaItemMenuHooks mediaItemSheets(QWidget* owner, ClipSheetMaker makeClipSheet) {
    QPointer<QWidget> guard(owner);
    MediaItemMenuHooks hooks;
    hooks.clip = [guard, makeClipSheet](const QString& sha256) {
        if (!guard || !makeClipSheet) return;
        QDialog* sheet = makeClipSheet(sha256, guard->window());
        if (!sheet) return;
        // open() returns at once and nothing here keeps the pointer, so the sheet has to delete
        // itself when closed. Otherwise each one would stay until its parent window goes.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    };
    hooks.name = [guard](NameRequest request) {
        if (!guard) return;
        auto* sheet = new NameSheet(std::move(request), guard->window());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    };
    hooks.inUse = [guard](const QString& name, const QStringList& uses) {
        if (!guard) return;
        auto* alert = new QMessageBox(QMessageBox::Warning, DrawerTexts::inUseTitle(name), DrawerTexts::inUseTitle(name),
                                      QMessageBox::Ok, guard->window());
        alert->setObjectName(QStringLiteral("inUseAlert"));
        // The title contains the item's name. As plain text, a name with angle brackets shows as
        // typed and isn't read as markup.
        alert->setTextFormat(Qt::PlainText);
        // Setting this text creates the label that is looked up by name below, so it has to come
        // first.
        alert->setInformativeText(DrawerTexts::inUseMessage(uses));
        // Left to itself the box sizes to its title, and the sentence wraps every few words.
        if (auto* words = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) words->setMinimumWidth(360);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->open();
    };
    return hooks;
}

void addBackdropTargets(QMenu& menu, const std::vector<ScreenCanvas>& canvases,
                        const std::function<void(const BackdropTarget& target)>& pick) {
    // `pick` is copied into each action, since the caller's function object may be gone by the
    // time an entry is chosen.
    const auto add = [&](const QString& title, const BackdropTarget& target) {
        menu.addAction(menuText(title), &menu, [pick, target] { pick(target); });
    };
    // A canvas with two areas gives three entries: the canvas itself, whose target has no area,
    // then one for each area.
    for (const ScreenCanvas& canvas : canvases) {
        add(canvas.name, BackdropTarget{canvas.id, std::nullopt});
        for (const ScreenArea& area : canvas.areas) add(canvas.name + QStringLiteral(" · ") + area.name, BackdropTarget{canvas.id, area.id});
    }
}

void addMediaItemMenu(QMenu& menu, ShowStore& store, const MediaItem& item, const MediaItemMenuHooks& hooks) {
    // The lambdas copy this pointer; capturing the reference parameter by value would copy the
    // store itself.
    ShowStore* s = &store;
    const QString sha256 = item.sha256;
    const std::vector<ScreenCanvas> canvases = store.backdropCanvases();

    QMenu* putOn = menu.addMenu(QStringLiteral("Put On"));
    putOn->setObjectName(QStringLiteral("putOn"));
    addBackdropTargets(*putOn, canvases, [s, sha256](const BackdropTarget& target) {
        // The item as it is now: a rename or trim since the menu opened is kept.
        if (const auto now = s->mediaItem(sha256)) s->putMedia(*now, target);
    });

    // Only the first canvas gets a Blind entry, as a target without an area. The check also guards
    // front(), which is undefined on an empty list.
    if (!canvases.empty()) {
        const QString canvasID = canvases.front().id;
        // The show's own name for the canvas is used when it has one; otherwise the entry shows
        // the bare id.
        const ScreenCanvas* named = store.show().screens.canvas(canvasID);
        const QString name = named ? named->name : canvasID;
        const BackdropTarget first{canvasID, std::nullopt};
        QAction* blind = menu.addAction(menuText(QStringLiteral("Set as the ") + name + QStringLiteral("’s Backdrop in Blind")), &menu,
                                        [s, sha256, first] {
                                            if (const auto now = s->mediaItem(sha256)) s->setBackdropInBlind(*now, first);
                                        });
        // The store would refuse it (a locked console): offered but not taken.
        if (const auto refusal = store.backdropRefusal(first)) {
            blind->setEnabled(false);
            blind->setToolTip(*refusal);
        }
    }

    // The id is made when the entry is chosen, so choosing it twice gives two distinct requests.
    // The name is the one the item had when the menu was built.
    menu.addAction(QStringLiteral("Colour the Lights from This…"), &menu, [s, name = item.name, sha256] {
        s->setPaletteRequest(PaletteRequest{QUuid::createUuid(), name, sha256, PaletteTarget{}});
    });
    menu.addSeparator();

    const bool video = item.kind == MediaItem::Kind::video;
    menu.addAction(video ? QStringLiteral("Trim and Crop…") : QStringLiteral("Crop…"), &menu, [clip = hooks.clip, sha256] {
        if (clip) clip(sha256);
    });
    // Bars count only if they were found in this very file, which the matching hash shows, and if
    // they are still worth offering given the item's present crop.
    if (item.bars && item.bars->sha256 == item.sha256 && item.bars->shouldOffer(item.crop))
        menu.addAction(QStringLiteral("Crop the Black Bars"), &menu, [s, sha256] { s->cropFoundBars(sha256); });
    menu.addSeparator();

    // The item is captured whole, so the title and the suggested name are those from when the menu
    // was built. The typed name is applied by hash once the name sheet calls `done`, long after
    // this lambda has returned.
    menu.addAction(QStringLiteral("Rename…"), &menu, [s, name = hooks.name, item] {
        if (!name) return;
        NameRequest request;
        request.title = QStringLiteral("Rename “") + item.name + QStringLiteral("”");
        request.name = item.name;
        request.action = QStringLiteral("Rename");
        request.done = [s, sha256 = item.sha256](const QString& typed) { s->renameMedia(sha256, typed); };
        name(std::move(request));
    });
    menu.addSeparator();

    // An empty list from the store means there is nothing to report. Otherwise the list and the
    // captured name go to the in-use hook, if there is one.
    QAction* remove = menu.addAction(QStringLiteral("Delete"), &menu, [s, inUse = hooks.inUse, sha256, name = item.name] {
        const QStringList uses = s->removeMedia(sha256);
        if (!uses.isEmpty() && inUse) inUse(name, uses);
    });
    remove->setObjectName(QStringLiteral("delete"));
}

// Without an index record or a callback the menu ends with the item's own entries, and no stray
// separator is added.
void addShowTileMenu(QMenu& menu, ShowStore& store, const MediaItem& item, const MediaItemMenuHooks& hooks,
                     const std::optional<IndexedMedia>& indexed, const std::function<void(const IndexedMedia&)>& moreLike) {
    addMediaItemMenu(menu, store, item, hooks);
    if (!indexed || !moreLike) return;
    menu.addSeparator();
    menu.addAction(QStringLiteral("More Like This"), &menu, [moreLike, record = *indexed] { moreLike(record); });
}

void addFolderTileMenu(QMenu& menu, ShowStore& store, const IndexedMedia& item, const FolderTileActions& actions) {
    // Wraps an action so that one left unset makes its entry do nothing. Calling an empty
    // std::function would throw.
    const auto call = [](const std::function<void()>& f) {
        return [f] {
            if (f) f();
        };
    };
    if (actions.targetTitle) menu.addAction(menuText(QStringLiteral("Put on ") + *actions.targetTitle), &menu, call(actions.putUp));
    if (actions.blindTitle)
        menu.addAction(menuText(QStringLiteral("Set as the ") + *actions.blindTitle + QStringLiteral("’s Backdrop in Blind")), &menu,
                       call(actions.putUpInBlind));
    ShowStore* s = &store;
    menu.addAction(QStringLiteral("Colour the Lights from This…"), &menu, [s, name = item.name, sha256 = item.sha256] {
        s->setPaletteRequest(PaletteRequest{QUuid::createUuid(), name, sha256, PaletteTarget{}});
    });
    if (actions.inShow)
        menu.addAction(QStringLiteral("In the Show's Library"))->setEnabled(false);
    else
        menu.addAction(QStringLiteral("Copy into the Show Only"), &menu, call(actions.copyIntoShow));
    menu.addAction(QStringLiteral("More Like This"), &menu, call(actions.moreLike));
    menu.addSeparator();
    // The path is read while the menu is built and copied into the entry. An item without a path
    // gets no entry, even when a reveal action is set.
    if (const auto file = item.filePath(); file && actions.reveal)
        menu.addAction(QStringLiteral("Show in File Manager"), &menu, [reveal = actions.reveal, path = *file] { reveal(path); });
}

}  // namespace lumora
