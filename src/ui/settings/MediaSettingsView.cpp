/*
 * Shows the media settings as a scrolling column that is thrown away and built anew whenever the
 * search or the hot-media service reports a change. The constructor finds both services through
 * the store, ties their signals to rebuild and calls it once itself. The add, remove and Index Now
 * clicks don't touch the widgets: they call the search service, and its change signal brings the
 * new picture. Without a search service the tab holds one notice and no buttons. A button taken
 * from an accessor belongs to the current build, so it must be fetched again after a change.
 */
#include "ui/settings/MediaSettingsView.h"

#include <algorithm>

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "media/copies/LumoraHotMedia.h"
#include "media/copies/MediaHotCache.h"
#include "media/search/LumoraMediaSearch.h"
#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"
#include "ui/kit/Spinner.h"
#include "ui/media/DesktopOffer.h"
#include "ui/media/SubscriptionsButton.h"
#include "ui/subscriptions/folders/SubscriptionDownloadFolderSetting.h"

namespace lumora {

namespace {

QColor mediaAmber() { return Color::fromHex(0xFBBF24); }

// Plain text is forced because folder names, paths and problem messages pass through here; a label
// left to detect the format could read a name with tags in it as markup. Pass wraps as false for
// text that should stay on one line, such as a heading or a shortened path.
QLabel* mediaText(const QString& text, double size, QColor colour, QWidget* parent, bool wraps = true, QFont::Weight weight = QFont::Normal) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(Fonts::system(size, weight));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    l->setWordWrap(wraps);
    return l;
}

// Returns the section's box and hands its layout back through inner. Callers get the box again
// with inner->parentWidget() and use it as the parent of what they add, so the whole section is
// deleted with the box. An empty header adds no label.
QWidget* mediaSection(const QString& header, QWidget* parent, QVBoxLayout*& inner) {
    auto* box = new QWidget(parent);
    inner = new QVBoxLayout(box);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(6);
    if (!header.isEmpty()) inner->addWidget(mediaText(header, 13.75, Color::textSecondary(), box, false, QFont::DemiBold));
    return box;
}

}  // namespace

// An empty chooser is replaced by the standard dialog, so chooseFolders can be called without a
// check. The other two callbacks may stay empty: openWindow is tested where it is used, and
// chooseDownloadFolder is handed on as it is.
MediaSettingsView::MediaSettingsView(ShowStore* store, FolderChooser chooser, QWidget* parent,
                                     SubscriptionBrowser* subscriptions, DownloadFolderChooser chooseDownloadFolder,
                                     std::function<void(const QString& id)> openWindow)
    : QWidget(parent),
      store(store),
      chooseFolders(chooser ? std::move(chooser) : &MediaSettingsView::chooseFoldersWithDialog),
      subscriptions(subscriptions),
      chooseDownloadFolder(std::move(chooseDownloadFolder)),
      openWindow(std::move(openWindow)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    body = new QVBoxLayout(content);
    body->setContentsMargins(20, 16, 20, 16);
    body->setSpacing(16);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // The casts give null when the store holds some other implementation, or none. Both pointers
    // then keep that meaning for rebuild: no search leaves just the notice, no hot media leaves
    // out the section on copies.
    if (store) {
        search = dynamic_cast<LumoraMediaSearch*>(store->mediaSearch().get());
        hot = dynamic_cast<LumoraHotMedia*>(store->hotMedia().get());
    }
    // With this as the context object the connections end with the view, so a service that
    // outlives it cannot call into a deleted widget.
    if (search) connect(search, &LumoraMediaSearch::changed, this, [this] { rebuild(); });
    if (hot) connect(hot, &LumoraHotMedia::summaryChanged, this, [this] { rebuild(); });
    rebuild();
}

QStringList MediaSettingsView::chooseFoldersWithDialog(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Folders of pictures and videos to search when picking a backdrop"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
    // A cancelled dialog gives an empty list, which the Add Folder handler takes as nothing to
    // add.
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

// Clears the column and fills it again from what the services say now. It can run in the middle of
// a click on one of its own buttons, as when removing a folder makes the search report a change,
// so the old widgets must survive until that click has returned.
void MediaSettingsView::rebuild() {
    while (QLayoutItem* item = body->takeAt(0)) {
        // Later: a trash button may be the one clicked.
        if (QWidget* w = item->widget()) {
            // Hidden at once because the deletion waits for the event loop; until then the old
            // section is still a child of the content and would be drawn among the new ones.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the layout item over to the caller, and deleting the item does not delete
        // its widget. The stretch at the end has no widget, so for it this is all there is to do.
        delete item;
    }
    QWidget* content = body->parentWidget();
    // Reset before the early return below, so that the accessors give null or an empty list, not
    // buttons about to be deleted, when no search is set up.
    add = nullptr;
    indexNow = nullptr;
    downloadFolder = nullptr;
    removes.clear();
    if (!search) {
        body->addWidget(mediaText(QStringLiteral("Media search isn't set up in this Lumora."), 13.75, Color::textSecondary(), content));
        body->addStretch(1);
        return;
    }

    QVBoxLayout* folders = nullptr;
    body->addWidget(mediaSection({}, content, folders));
    // The parent of everything in this section, down to the row of buttons.
    QWidget* box = folders->parentWidget();
    folders->addWidget(mediaText(QStringLiteral("Media folders"), 16.25, Color::textPrimary(), box, false, QFont::DemiBold));
    folders->addWidget(mediaText(
        QStringLiteral("Where your motion backgrounds and loops live: ZivEredida and Sermon Spice downloads, a folder on the church's NAS. "
                       "They're searched when you pick a backdrop. Nothing is copied until you pick one; then it comes into the show "
                       "(from a share, linked, with a copy on this computer while the show uses it)."),
        12.5, Color::textSecondary(), box));
    if (search->folders().empty()) {
        folders->addWidget(mediaText(QStringLiteral("No folders yet."), 13.75, Color::textSecondary(), box));
        folders->addWidget(new DesktopOffer(search, false, box));
    }
    for (const MediaFolder& folder : search->folders()) {
        auto* row = new QWidget(box);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        // The search service tells which folders lie on a share; it changes nothing here but the
        // symbol.
        const bool network = search->onNetwork().contains(folder.id);
        auto* symbol = new QLabel(row);
        symbol->setPixmap(Icons::pixmap(network ? QStringLiteral("externaldrive.connected.to.line.below") : QStringLiteral("folder"),
                                        Color::accent(), 18));
        symbol->setFixedSize(18, 18);
        line->addWidget(symbol);
        auto* words = new QVBoxLayout;
        words->setSpacing(1);
        words->addWidget(mediaText(folder.name, 13.75, Color::textPrimary(), row, false, QFont::DemiBold));
        QLabel* path = mediaText(folder.path, 11.25, Color::textSecondary(), row, false);
        // The path is cut in the middle to 420 pixels, which keeps both its start and the folder's
        // own name in view. The tooltip carries it in full.
        path->setText(path->fontMetrics().elidedText(folder.path, Qt::ElideMiddle, 420));
        path->setToolTip(plainToolTip(folder.path));
        words->addWidget(path);
        // A folder out of reach keeps its row and its trash button, so it can still be removed
        // while its share is away.
        if (search->away().contains(folder.id))
            words->addWidget(mediaText(QStringLiteral("Not reachable now. What was found there is kept until it's back."), 11.25, mediaAmber(), row));
        line->addLayout(words, 1);
        auto* trash = new QPushButton(row);
        trash->setFlat(true);
        trash->setIcon(Icons::pixmap(QStringLiteral("trash"), Color::alert(), 16));
        trash->setToolTip(QStringLiteral("Stop searching this folder. Nothing in it is deleted, and what's already in the show stays."));
        trash->setObjectName(QStringLiteral("removeFolder"));
        // The id is copied into the handler because the click comes long after the loop's
        // reference to the folder has ended.
        connect(trash, &QPushButton::clicked, this, [this, id = folder.id] { search->removeFolder(id); });
        line->addWidget(trash);
        // Added in the loop's order, which is what lets removeButtons promise the folders' order.
        removes << trash;
        folders->addWidget(row);
    }
    auto* buttons = new QHBoxLayout;
    add = new QPushButton(QStringLiteral("Add Folder…"), box);
    // The chooser is run at the click and may block in a dialog. The list of folders is left as it
    // is here; the new rows come with the rebuild that the search's change signal starts.
    connect(add, &QPushButton::clicked, this, [this] {
        const QStringList chosen = chooseFolders(this);
        if (!chosen.isEmpty()) search->addFolders(chosen);
    });
    buttons->addWidget(add);
    buttons->addWidget(openWindow ? new SubscriptionsButton(openWindow, QStringLiteral("Subscriptions…"), false, box)
                                  : new SubscriptionsButton(QStringLiteral("Subscriptions…"), false, box));
    buttons->addStretch(1);
    indexNow = new QPushButton(QStringLiteral("Index Now"), box);
    indexNow->setToolTip(QStringLiteral("Look through every folder again now"));
    // Read once per build: the button comes back to life when a change signal after indexing
    // rebuilds the tab.
    indexNow->setEnabled(!search->status().indexing);
    connect(indexNow, &QPushButton::clicked, this, [this] { search->reindex(); });
    buttons->addWidget(indexNow);
    folders->addLayout(buttons);

    // Without a subscription browser the section is left out and downloadFolderSetting gives null.
    if (subscriptions) {
        downloadFolder = new SubscriptionDownloadFolderSetting(*subscriptions, chooseDownloadFolder, content);
        body->addWidget(downloadFolder);
    }

    if (hot) {
        QVBoxLayout* copies = nullptr;
        body->addWidget(mediaSection(QStringLiteral("Copies on this computer"), content, copies));
        QWidget* b = copies->parentWidget();
        copies->addWidget(mediaText(hot->summary(), 13.75, Color::textPrimary(), b));
        copies->addWidget(mediaText(
            QStringLiteral("A picture or video picked from a folder on a share (the NAS) is linked into the show, not copied in for good. "
                           "While a scene, a preset or the live look uses it, a copy is kept on this computer and that's what plays and goes "
                           "to Vistrel, so it plays when the share is away. What nothing has used for two weeks goes, and past 100 GB what's "
                           "least recently used goes first. Anything picked from this computer's own disk is copied into the show as before."),
            12.5, Color::textSecondary(), b));
        // The cache can be absent even when the service is there, so the summary above stands
        // without a folder line.
        if (hot->cache()) {
            QLabel* kept = mediaText(QStringLiteral("Kept in ") + hot->cache()->folder(), 12.5, Color::textSecondary(), b);
            kept->setTextInteractionFlags(Qt::TextSelectableByMouse);
            copies->addWidget(kept);
        }
        if (hot->problem()) copies->addWidget(mediaText(*hot->problem(), 12.5, mediaAmber(), b));
    }

    QVBoxLayout* index = nullptr;
    body->addWidget(mediaSection(QStringLiteral("Index"), content, index));
    QWidget* b = index->parentWidget();
    auto* status = new QHBoxLayout;
    status->setSpacing(8);
    // A known fraction gets a bar and an unknown one a spinner; when no indexing runs, the status
    // line stands alone.
    if (search->status().indexing) {
        if (const auto f = search->status().fraction) {
            auto* bar = new QProgressBar(b);
            bar->setTextVisible(false);
            bar->setFixedWidth(80);
            bar->setRange(0, 1000);
            // The bar counts in thousandths and the cast drops the rest, so 0.3337 becomes 333.
            // Clamping first keeps a fraction slightly over 1 inside the bar's range, since a
            // value outside it would be ignored.
            bar->setValue(int(std::clamp(*f, 0.0, 1.0) * 1000));
            status->addWidget(bar, 0, Qt::AlignTop);
        } else {
            status->addWidget(new Spinner(Spinner::small, b), 0, Qt::AlignTop);
        }
    }
    status->addWidget(mediaText(search->status().line, 13.75, Color::textPrimary(), b), 1);
    index->addLayout(status);
    index->addWidget(mediaText(
        QStringLiteral("The show's own media library is indexed too, under the names it has in the show. Folders are watched for changes; "
                       "folders on a share are looked through again every 10 minutes, since changes made from another computer don't "
                       "show up by themselves."),
        12.5, Color::textSecondary(), b));
    QLabel* where = mediaText(QStringLiteral("Kept on this computer in ") + search->indexFolder(), 12.5, Color::textSecondary(), b);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    index->addWidget(where);
    // Takes up the spare height, so the sections stay together at the top of a tall window.
    body->addStretch(1);
}

// The guarded pointers turn null when a button is deleted, and those are skipped rather than
// returned.
QList<QPushButton*> MediaSettingsView::removeButtons() const {
    QList<QPushButton*> out;
    for (const QPointer<QPushButton>& b : removes)
        if (b) out << b.data();
    return out;
}

// Walks the layout rather than the content's children, because sections taken out by a rebuild
// stay children until they are deleted and their old texts would be counted too. A shortened path
// is returned as shown, not in full.
QStringList MediaSettingsView::texts() const {
    QStringList out;
    for (int i = 0; i < body->count(); ++i)
        if (QWidget* w = body->itemAt(i)->widget()) {
            // findChildren leaves out the widget itself, so a label placed directly in the column,
            // like the notice without a search, is read here.
            if (auto* own = qobject_cast<QLabel*>(w); own && !own->text().isEmpty()) out << own->text();
            for (QLabel* l : w->findChildren<QLabel*>())
                if (!l->text().isEmpty()) out << l->text();
        }
    return out;
}

}  // namespace lumora
