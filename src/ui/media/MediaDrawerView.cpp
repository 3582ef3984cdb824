/*
 * Shows the media library drawer: a bar of search field, kind chips and target menu, the scrolled
 * tiles, and a footer. The text, kind, lit tile and target live in the store's MediaDrawer: the
 * widgets write there and the view redraws from its changed signal. A search goes out through
 * requestSearch with a key, and takeAnswer accepts the answer only while that key is still
 * current, then rebuilds the tiles. Return, double-click and the menus meet in putUp, putUpInBlind
 * and copyIntoShow, which use a show item directly and send a file found in a folder through
 * copyFound first.
 */
#include "ui/media/MediaDrawerView.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "media/FileManagerReveal.h"
#include "media/index/MediaIndexer.h"
#include "media/search/LumoraMediaSearch.h"
#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PictureCache.h"
#include "ui/kit/PlainText.h"
#include "ui/kit/ScrollEase.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/WidgetKit.h"
#include "ui/media/BrowseTile.h"
#include "ui/media/DrawerTexts.h"
#include "ui/media/MediaClipSheet.h"
#include "ui/media/MediaImportChooser.h"
#include "ui/media/MediaTileMenus.h"
#include "ui/media/SubscriptionsButton.h"

namespace lumora {

namespace {

constexpr MediaDrawerKind drawerKinds[] = {MediaDrawerKind::all, MediaDrawerKind::pictures, MediaDrawerKind::videos,
                                            MediaDrawerKind::loops};

QFrame* drawerDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(Color::hairline().name()));
    return line;
}

// %1 and %2 dress an idle chip, %3 and %4 the checked one. The stylesheet can't recolour the
// chip's icon, which is a ready pixmap, so refreshBar swaps that itself.
QString chipStyle() {
    return QStringLiteral("QPushButton { border: none; border-radius: 12px; padding: 4px 9px; background: %1; color: %2; font-size: 14px; }"
                          "QPushButton:checked { background: %3; color: %4; font-weight: 600; }")
        .arg(Color::raised().name(), Color::textPrimary().name(), Color::accent().name(), Color::appBackground().name());
}

}  // namespace

// Without a scheduler of its own the searcher runs on the store's. The widgets are made first,
// then the signals are connected, because the handlers reach into the widgets. The first drawing
// and the first search come last.
MediaDrawerView::MediaDrawerView(ShowStore& showStore, QWidget* parent, TaskScheduler* tasks, DrawerSearcher::Worker worker)
    : QWidget(parent), store(showStore),
      searcher(std::make_unique<DrawerSearcher>(tasks ? *tasks : showStore.tasks(), std::move(worker))),
      reveal([](const QString& path) { revealInFileManager({path}); }) {
    ShowStore* s = &store;
    // The factory keeps the store's address, so the store has to outlive the hooks. The nullptr is
    // the sheet's VistrelLink: a sheet opened from the drawer has no link to the screens.
    itemHooks = mediaItemSheets(this, [s](const QString& sha256, QWidget* parent) -> QDialog* {
        return new MediaClipSheet(*s, nullptr, sha256, ClipEditor::systemServices(), MediaClipSheet::systemFrames(), parent);
    });
    // Without this a child widget doesn't paint its Window colour, and the panel colour set below
    // wouldn't show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Color::panel());
    setPalette(pal);
    MediaDrawer& drawer = store.drawer();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Both lambdas hold a reference to the store's own MediaDrawer, not to something local, so
    // they stay valid after the constructor. The height lives there too, and the view keeps no
    // copy.
    outer->addWidget(new DrawerResizeBar([&drawer] { return drawer.height(); }, [&drawer](double h) { drawer.setHeight(h); },
                                         minHeight, maxHeight, this));

    // The bar.
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 8);
    row->setSpacing(10);
    const BrowseSearchBox searchBox = makeBrowseSearchBox(bar, 13, 14, 5);
    QFrame* box = searchBox.box;
    QHBoxLayout* boxRow = searchBox.row;
    field = searchBox.field;
    field->setPlaceholderText(QStringLiteral("Find media: slow blue loops"));
    field->setText(drawer.text());
    field->setToolTip(DrawerTexts::fieldHelp(mediaSearch() != nullptr));
    field->setKeyHandler([this](const BrowseKey& k) { return handleKey(k); });
    // Focus requests are numbered. If the drawer wants the keyboard at 5, request 4 is marked as
    // seen, so the requestFocus(5) at the end of the constructor is a new one. Otherwise 5 itself
    // is marked as seen and an old request isn't answered again.
    field->setFocusRequestSeen(drawer.wantsKeyboard() ? drawer.focus() - 1 : drawer.focus());
    auto* clear = new QToolButton(box);
    clear->setAutoRaise(true);
    clear->setIcon(Icons::pixmap(QStringLiteral("xmark.circle.fill"), Color::textSecondary(), 14));
    clear->setToolTip(QStringLiteral("Clear the search"));
    clear->setVisible(!drawer.text().isEmpty());
    boxRow->addWidget(clear);
    box->setMinimumWidth(150);
    box->setMaximumWidth(300);
    box->resize(260, box->sizeHint().height());
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    box->setFixedWidth(260);
    row->addWidget(box);
    // Only the drawer is written to. Its changed signal then empties the field and hides this
    // button.
    connect(clear, &QToolButton::clicked, this, [this] { store.drawer().setText({}); });
    // textEdited fires for the user's own edits and not for setText, so a text coming from the
    // drawer isn't sent back to it.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& t) { store.drawer().setText(t); });

    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(4);
    for (MediaDrawerKind kind : drawerKinds) {
        auto* chip = new QPushButton(DrawerTexts::kindLabel(kind), bar);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(chipStyle());
        if (const QString s = DrawerTexts::kindSymbol(kind); !s.isEmpty())
            chip->setIcon(Icons::pixmap(s, kind == drawer.kind() ? Color::appBackground() : Color::textPrimary(), 13));
        // refreshBar reads this back to learn which kind the chip stands for.
        chip->setProperty("kind", rawText(kind));
        // A click flips a checkable button, so clicking the current chip would switch it off.
        // refreshBar sets the checks from the drawer's kind again, even if setKind had nothing to
        // change.
        connect(chip, &QPushButton::clicked, this, [this, kind] {
            store.drawer().setKind(kind);
            refreshBar();
        });
        chipRow->addWidget(chip);
        chips.push_back(chip);
    }
    row->addLayout(chipRow);
    row->addStretch(1);

    targetRow = new QWidget(bar);
    auto* targetLayout = new QHBoxLayout(targetRow);
    targetLayout->setContentsMargins(0, 0, 0, 0);
    targetLayout->setSpacing(4);
    targetLayout->addWidget(Kit::text(QStringLiteral("On"), Fonts::system(13.75), Color::textSecondary(), targetRow));
    targetMenu = new QToolButton(targetRow);
    targetMenu->setPopupMode(QToolButton::InstantPopup);
    targetMenu->setAutoRaise(true);
    targetMenu->setFont(Fonts::system(13.75));
    targetMenu->setMenu(new QMenu(targetMenu));
    targetLayout->addWidget(targetMenu);
    targetRow->setToolTip(QStringLiteral("The screen a double-click or Return puts a picture or video on"));
    row->addWidget(targetRow);
    // Filled afresh at each opening, so the menu lists the canvases the show has at that moment.
    connect(targetMenu->menu(), &QMenu::aboutToShow, this, [this] {
        QMenu* menu = targetMenu->menu();
        menu->clear();
        addBackdropTargets(*menu, this->store.backdropCanvases(), [this](const BackdropTarget& t) { store.drawer().setTarget(t); });
    });

    importSpinner = new QWidget(bar);
    auto* importingRow = new QHBoxLayout(importSpinner);
    importingRow->setContentsMargins(0, 0, 0, 0);
    importingRow->setSpacing(6);
    importingRow->addWidget(new Spinner(Spinner::small, importSpinner));
    importingRow->addWidget(Kit::text(QStringLiteral("Importing…"), Fonts::system(12.5), Color::textSecondary(), importSpinner));
    importSpinner->hide();
    row->addWidget(importSpinner);
    auto* import = new QToolButton(bar);
    import->setAutoRaise(true);
    import->setIcon(Icons::pixmap(QStringLiteral("square.and.arrow.down"), Color::textSecondary(), 16));
    import->setToolTip(QStringLiteral("Import…: copy pictures and videos into the show"));
    connect(import, &QToolButton::clicked, this, [this] {
        // A chooseFiles function, when set, takes the place of the usual file dialog. An empty
        // list starts no import.
        const QStringList files = chooseFiles ? chooseFiles(this) : MediaImport::choosePictures(this);
        if (!files.isEmpty()) importFiles(files);
    });
    row->addWidget(import);

    auto* hide = new QToolButton(bar);
    hide->setAutoRaise(true);
    hide->setIcon(Icons::pixmap(QStringLiteral("chevron.down"), Color::textSecondary(), 14));
    hide->setToolTip(Kit::titleWithKeys(nullptr, QStringLiteral("Hide the library"), QStringLiteral("view.libraryDrawer")));
    connect(hide, &QToolButton::clicked, this, [this] { store.drawer().toggle(); });
    row->addWidget(hide);
    outer->addWidget(bar);
    outer->addWidget(drawerDivider(this));

    // The results.
    scroll = new QScrollArea(this);
    scrollEase = new ScrollEase(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    // The column follows the viewport's width. With the horizontal bar switched off, anything
    // wider would be cut off out of reach.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column = new QWidget;
    columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(10, 10, 10, 10);
    columnLayout->setSpacing(6);
    scroll->setWidget(column);
    outer->addWidget(scroll, 1);
    outer->addWidget(drawerDivider(this));

    // The footer.
    auto* footer = new QWidget(this);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(12, 6, 12, 6);
    footerRow->setSpacing(14);
    // The hints and the problem text have a widget of their own, so refreshFooter can throw them
    // out without touching the spinner, status line and button beside them.
    footerLeft = new QWidget(footer);
    auto* leftRow = new QHBoxLayout(footerLeft);
    leftRow->setContentsMargins(0, 0, 0, 0);
    leftRow->setSpacing(14);
    footerRow->addWidget(footerLeft);
    footerRow->addSpacing(8);
    indexingSpinner = new Spinner(Spinner::mini, footer);
    indexingSpinner->setObjectName(QStringLiteral("indexing"));
    indexingSpinner->hide();
    footerRow->addWidget(indexingSpinner);
    statusLine = new MiddleElidedLabel(footer);
    statusLine->setFont(Fonts::system(13.75));
    Kit::setTextColor(statusLine, Color::textSecondary());
    statusLine->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footerRow->addWidget(statusLine, 1);
    // openWindow is read at the click, not here, so it can be set after construction. The button
    // stays hidden until refreshFooter finds one.
    subscriptions = new SubscriptionsButton([this](const QString& id) { if (openWindow) openWindow(id); },
                                            QStringLiteral("Subscriptions…"), true, footer);
    subscriptions->hide();
    footerRow->addWidget(subscriptions);
    outer->addWidget(footer);

    connect(&drawer, &MediaDrawer::changed, this, [this](MediaDrawer::Field f) {
        using F = MediaDrawer::Field;
        MediaDrawer& d = this->store.drawer();
        switch (f) {
        case F::text:
            // setText puts the cursor at the end, so it's skipped when the change came from typing
            // here. Otherwise an edit in the middle of the text would throw the cursor out of
            // place.
            if (field->text() != d.text()) field->setText(d.text());
            // The clear button isn't a member: it's the first QToolButton found under the field's
            // parent. Another one added ahead of it there would be found in its place.
            field->parentWidget()->findChild<QToolButton*>()->setVisible(!d.text().isEmpty());
            requestSearch();
            break;
        case F::kind:
            refreshBar();
            requestSearch();
            break;
        case F::lit:
            // Moving the light changes only how the present tiles look, so they're updated in
            // place and not rebuilt.
            refreshPicked();
            scrollToLit();
            break;
        case F::target:
            refreshBar();
            refreshFooter();
            break;
        case F::focus: field->requestFocus(d.focus()); break;
        default: break;
        }
    });
    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        // A show change can alter tiles and leave the search key as it was, for example when a
        // backdrop goes up. requestSearch then does nothing, so the results are rebuilt in any
        // case.
        if (f == ShowStore::Field::show) {
            refreshBar();
            refreshFooter();
            requestSearch();
            rebuildResults();
        }
    });
    if (LumoraMediaSearch* search = mediaSearch())
        connect(search, &LumoraMediaSearch::changed, this, [this](LumoraMediaSearch::Field f) {
            // The revision is part of the search key, so a new one makes requestSearch ask again.
            if (f == LumoraMediaSearch::Field::revision) requestSearch();
            if (f == LumoraMediaSearch::Field::status || f == LumoraMediaSearch::Field::itemCount) {
                refreshFooter();
                // With no tiles found, the folder section shows a message picked by status and
                // item count, and has to follow them. Once there are tiles, a status change leaves
                // them alone.
                if (!isSearching() && answer.found.empty()) rebuildResults();
            }
        });
    connect(searcher.get(), &DrawerSearcher::answered, this, &MediaDrawerView::takeAnswer);

    // The first drawing works from an empty answer. requestSearch follows, and takeAnswer draws
    // again when its result arrives.
    refreshBar();
    refreshFooter();
    rebuildResults();
    requestSearch();
    if (drawer.wantsKeyboard()) field->requestFocus(drawer.focus());
}

// The callbacks of a running copy or import hold this flag too. Finding it false, they return
// before they touch the destroyed view.
MediaDrawerView::~MediaDrawerView() { *alive = false; }

// Null when the store has no search or one of another class. Callers have to check, and the drawer
// then shows the show's own media without the folders.
LumoraMediaSearch* MediaDrawerView::mediaSearch() const { return dynamic_cast<LumoraMediaSearch*>(store.mediaSearch().get()); }

// "More like this" counts as a search even with an empty field.
bool MediaDrawerView::isSearching() const { return like_.has_value() || store.drawer().hasQuery(); }

// The index facts of the last answer go along, as a show item's loops mark is found there and not
// in the item.
std::vector<MediaItem> MediaDrawerView::showMedia(MediaDrawerKind kind) const {
    return DrawerSearch::showMedia(store.show().media, kind, answer.showIndexed);
}

// The ids that the arrow keys step through and that Return takes its first from. While searching,
// the show's list goes in empty, because the tiles then come from answer.found alone.
QStringList MediaDrawerView::tileIDs() const {
    const bool searching = isSearching();
    return DrawerSearch::tileIDs(searching, searching ? std::vector<MediaItem>{} : showMedia(store.drawer().kind()), answer.found);
}

// The chosen target counts while the store still knows it. If its canvas was removed and A and B
// remain, A is used without touching the stored choice. Nothing comes back only when the show has
// no backdrop canvas, and putUp then merely copies.
std::optional<BackdropTarget> MediaDrawerView::putUpTarget() const {
    if (const auto& t = store.drawer().target(); t && store.isKnownTarget(*t)) return t;
    const auto canvases = store.backdropCanvases();
    if (canvases.empty()) return std::nullopt;
    return BackdropTarget{canvases.front().id, std::nullopt};
}

std::optional<QString> MediaDrawerView::targetTitle(const std::optional<BackdropTarget>& target) const {
    if (!target) return std::nullopt;
    return BackdropSearch::title(*target, store.show().screens);
}

// Holds what an answer depends on, and is compared both before asking and when an answer arrives.
// The library part is the number of show items: importing one into a show of 12 makes it 13, and
// the search runs again. Anything new that should change the results has to enter this key.
DrawerSearchKey MediaDrawerView::searchKey() const {
    const MediaDrawer& d = store.drawer();
    LumoraMediaSearch* search = mediaSearch();
    DrawerSearchKey key;
    key.text = d.text();
    key.kind = d.kind();
    if (like_) key.like = like_->sha256;
    key.revision = search ? search->revision() : 0;
    key.library = int(store.show().media.size());
    return key;
}

// May be called on any change, as an unchanged key ends it before the rest of the input is
// gathered. The show's hashes, the indexer and the source names travel with the request. Without a
// media search the last two stay at their defaults and the request still goes out.
void MediaDrawerView::requestSearch() {
    DrawerSearchInput input;
    input.key = searchKey();
    if (searcher->key() == input.key) return;
    if (LumoraMediaSearch* search = mediaSearch()) {
        input.indexer = search->sharedIndexer();
        input.sourceNames = search->sourceNames();
    }
    for (const MediaItem& item : store.show().media) input.showHashes << item.sha256;
    searcher->request(std::move(input));
}

void MediaDrawerView::takeAnswer(const DrawerSearchKey& key, const DrawerSearchAnswer& found) {
    if (key != searchKey()) return;  // the field moved on while this ran
    QElapsedTimer took;
    took.start();
    // Has to be stored before tileIDs runs, which reads it.
    answer = found;
    const QStringList ids = tileIDs();
    // A lit tile missing from the new results is let go, or Return would act on something no
    // longer on view.
    if (const auto& lit = store.drawer().lit(); lit && !ids.contains(*lit)) store.drawer().setLit(std::nullopt);
    rebuildResults();
    // Times only the work of taking the answer in and drawing it, not the search: 12,000,000 ns
    // become 0.012.
    answerSeconds = double(took.nsecsElapsed()) / 1e9;
    emit searched();
}

// Notes the text for messages() and returns the label, which the caller adds to the column. Plain
// text matters because the words can include what the user typed: a search for "<b>" has to show
// as just that.
QWidget* MediaDrawerView::message(const QString& text) {
    shownMessages << text;
    QLabel* label = Kit::text(text, Fonts::system(13.75), Color::textSecondary(), column);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setContentsMargins(0, 4, 0, 4);
    return label;
}

// Without a count the number is left out, as for the media folders.
QWidget* MediaDrawerView::sectionHeader(const QString& title, std::optional<int> count) {
    auto* header = new QWidget(column);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(6);
    QFont f = Fonts::system(12.5, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    row->addWidget(Kit::text(title.toUpper(), f, Color::accent(), header));
    if (count) row->addWidget(Kit::text(QString::number(*count), Fonts::monospacedDigits(12.5), Color::textSecondary(), header));
    row->addStretch(1);
    return header;
}

BrowseTileView* MediaDrawerView::showTileView(const MediaItem& item, const QStringList& reasons) {
    BrowseTile t;
    t.title = item.name;
    // One detail wins: the store's held notice first, then the reasons the search found it, then
    // the item's own description.
    if (const auto held = store.heldNotice(item)) t.detail = *held;
    else if (!reasons.isEmpty()) t.detail = reasons.join(QStringLiteral(" · "));
    else t.detail = item.detailText();
    t.symbol = item.kind == MediaItem::Kind::video ? QStringLiteral("film") : QStringLiteral("photo");
    t.color = Color::textSecondary();
    t.thumbnail = cachedImage(store.thumbnailPath(item.sha256));
    // Marked as up when a backdrop of the live look uses this hash. What is set in blind doesn't
    // count here.
    t.isUp = Backdrop::usesAsset(store.show().live.backdrops, item.sha256);
    t.picked = store.drawer().lit() == item.sha256;
    t.width = BrowseTileView::tileWidth;
    t.fitsPicture = true;
    t.detailLines = reasons.isEmpty() ? 1 : 2;
    if (item.kind == MediaItem::Kind::video)
        if (const auto length = DrawerTexts::playedLength(item)) t.durationBadge = mediaDurationText(*length);
    // An item missing from the last answer keeps the tile's default for loops until an answer
    // brings it.
    if (const auto it = answer.showIndexed.find(item.sha256); it != answer.showIndexed.end()) t.loops = it->second.loops;
    if (item.origin) t.hotBadge = hotStateBadgeLook(store.hotState(item), true);
    auto* view = new BrowseTileView(item.sha256, column);
    view->setTile(t);
    view->setToolTip(plainToolTip(DrawerTexts::showHelp(item, DrawerTexts::putUpHelp(targetTitle(putUpTarget())))));
    // The dragged text names a show item by its hash. folderTileView sets none, since its file
    // isn't in the show yet.
    view->setDragText(QStringLiteral("lumora-media:") + item.sha256);
    return view;
}

BrowseTileView* MediaDrawerView::folderTileView(const MediaSearchResult& result, const QStringList& reasons) {
    const IndexedMedia& item = result.item;
    LumoraMediaSearch* search = mediaSearch();
    const QString detail = DrawerTexts::folderDetail(item, search ? search->sourceText(item) : QString());
    // The last argument marks the file being copied right now. refreshPicked keeps that mark up to
    // date on tiles already drawn.
    BrowseTile t = foundFileTile(item, detail, reasons, search ? search->thumbnailURL(item) : std::nullopt,
                                 store.drawer().lit() == item.sha256, picking_ == item.sha256);
    t.width = BrowseTileView::tileWidth;
    t.hotBadge = hotStateBadgeLook(store.hotState(item), true);
    auto* view = new BrowseTileView(item.sha256, column);
    view->setTile(t);
    view->setToolTip(plainToolTip(DrawerTexts::folderHelp(item, detail, reasons, DrawerTexts::putUpHelp(targetTitle(putUpTarget())))));
    return view;
}

// Throws out the whole column and draws it again from the show, the drawer and the last answer.
// The tile map is emptied first, so no lookup returns a widget on its way out.
void MediaDrawerView::rebuildResults() {
    tiles.clear();
    shownMessages.clear();
    while (QLayoutItem* item = columnLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater leaves the widget alive until control is back in the event loop, which
            // is needed when one of its own signals led here. Until then it's still a child of the
            // column, so it's hidden at once.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the layout item over to the caller. The stretch at the end is an item
        // without a widget, and only this frees it.
        delete item;
    }
    const MediaDrawer& d = store.drawer();
    LumoraMediaSearch* search = mediaSearch();
    auto grid = [this](std::vector<QWidget*> views) {
        auto* g = new BrowseGrid(column);
        g->setTiles(views);
        columnLayout->addWidget(g);
    };
    // Registers a tile for lookup by hash and connects it. A tile that skips this would get no
    // light, no Return and no menu.
    auto wire = [this](BrowseTileView* v) {
        tiles[v->id()] = v;
        // A clicked tile keeps the keyboard, so Return still reaches the drawer.
        v->setFocusPolicy(Qt::ClickFocus);
        v->installEventFilter(this);
        connect(v, &BrowseTileView::clicked, this, [this](const QString& id) { store.drawer().setLit(id); });
        connect(v, &BrowseTileView::doubleClicked, this, [this](const QString& id) { putUp(id); });
        connect(v, &BrowseTileView::menuAsked, this, &MediaDrawerView::showMenu);
        return static_cast<QWidget*>(v);
    };
    auto foundViews = [&] {
        std::vector<QWidget*> views;
        for (const MediaSearchResult& r : answer.found) {
            const QStringList reasons = BackdropSearch::reasons(r, answer.used, std::nullopt, std::nullopt);
            // A found file that the show already has is drawn as the show's own tile, with its
            // drag text and live mark. Its reasons for being found stay.
            if (const auto item = store.mediaItem(r.item.sha256))
                views.push_back(wire(showTileView(*item, reasons)));
            else
                views.push_back(wire(folderTileView(r, reasons)));
        }
        return views;
    };
    if (isSearching()) {
        // The heading with its way back takes the place of the "read as" line, so the two are
        // never shown together.
        if (like_) {
            auto* header = new QWidget(column);
            auto* row = new QHBoxLayout(header);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            row->addWidget(Kit::symbol(QStringLiteral("square.on.square"), Color::accent(), 14, header));
            QLabel* title = Kit::text(DrawerTexts::moreLike(like_->name), Fonts::system(13.75, QFont::DemiBold), Color::textPrimary(), header);
            title->setTextFormat(Qt::PlainText);
            row->addWidget(title);
            auto* back = new QToolButton(header);
            back->setAutoRaise(true);
            back->setIcon(Icons::pixmap(QStringLiteral("xmark.circle.fill"), Color::textSecondary(), 14));
            back->setToolTip(QStringLiteral("Back"));
            back->setObjectName(QStringLiteral("back"));
            connect(back, &QToolButton::clicked, this, &MediaDrawerView::clearLike);
            row->addWidget(back);
            row->addStretch(1);
            columnLayout->addWidget(header);
        } else if (!answer.understood.isEmpty()) {
            QLabel* readAs = Kit::text(DrawerTexts::readAs(answer.understood), Fonts::system(12.5), Color::textSecondary(), column);
            readAs->setTextFormat(Qt::PlainText);
            // Noted by hand, because this label has a smaller font than message() gives and isn't
            // made there.
            shownMessages << readAs->text();
            columnLayout->addWidget(readAs);
        }
        // The missing search is checked first: without it an empty result would read as if nothing
        // matched.
        if (!search) columnLayout->addWidget(message(DrawerTexts::needsSearch()));
        else if (!answer.found.empty()) grid(foundViews());
        else columnLayout->addWidget(message(DrawerTexts::nothingFound(d.text(), d.kind())));
    } else {
        const std::vector<MediaItem> own = showMedia(d.kind());
        columnLayout->addWidget(sectionHeader(QStringLiteral("In the show"), int(own.size())));
        if (!own.empty()) {
            std::vector<QWidget*> views;
            for (const MediaItem& item : own) views.push_back(wire(showTileView(item, {})));
            grid(views);
        } else {
            columnLayout->addWidget(message(DrawerTexts::noShowMedia(d.kind())));
        }
        if (search) {
            columnLayout->addWidget(sectionHeader(QStringLiteral("Media folders, newest first"), std::nullopt));
            // The messages go from the most telling down: files are indexed but none are left to
            // list here, then indexing is under way, then the search reports a problem, and last
            // nothing is indexed at all.
            if (!answer.found.empty()) grid(foundViews());
            else if (search->itemCount() > 0) columnLayout->addWidget(message(DrawerTexts::nothingElse(d.kind())));
            else if (search->status().indexing) columnLayout->addWidget(message(DrawerTexts::indexing()));
            else if (const std::optional<QString> problem = search->problem()) columnLayout->addWidget(message(*problem));
            else columnLayout->addWidget(message(DrawerTexts::nothingIndexed()));
        }
    }
    // Takes up the spare height, so a few tiles stay at the top and aren't spread over the drawer.
    columnLayout->addStretch(1);
}

void MediaDrawerView::refreshBar() {
    const MediaDrawer& d = store.drawer();
    for (QPushButton* chip : chips) {
        // The text was written by the constructor from rawText, which is why the result can be
        // dereferenced below. A chip made without that property would break this.
        const auto kind = mediaDrawerKindFromText(chip->property("kind").toString());
        const bool on = kind == d.kind();
        // setChecked doesn't emit clicked, so this doesn't run the chip's own handler again.
        chip->setChecked(on);
        if (const QString s = DrawerTexts::kindSymbol(*kind); !s.isEmpty())
            chip->setIcon(Icons::pixmap(s, on ? Color::appBackground() : Color::textPrimary(), 13));
    }
    const auto canvases = store.backdropCanvases();
    targetRow->setVisible(!canvases.empty());
    if (!canvases.empty()) {
        const auto& t = d.target();
        // The same fallback as in putUpTarget, so the menu names the screen a double-click will
        // really use. Change the two together.
        const BackdropTarget shown = t && store.isKnownTarget(*t) ? *t : BackdropTarget{canvases.front().id, std::nullopt};
        targetMenu->setText(menuText(BackdropSearch::title(shown, store.show().screens)));
    }
}

void MediaDrawerView::refreshFooter() {
    // A widget takes no second layout while it has one, so the old one goes first. Deleting it
    // leaves its widgets alive, and the loop below removes those.
    delete footerLeft->layout();
    // Later: the OK button may be the one clicked.
    for (QWidget* w : footerLeft->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        w->hide();
        // Without a parent they no longer turn up in footerTexts, which searches the children
        // while these still await deletion.
        w->setParent(nullptr);
        w->deleteLater();
    }
    auto* row = new QHBoxLayout(footerLeft);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    // A problem takes the place of the key hints and stays until it's dismissed, a new copy starts
    // or an import ends without one.
    if (problem_) {
        row->addWidget(Kit::symbol(QStringLiteral("exclamationmark.triangle"), Color::fromHex(0xFBBF24), 14, footerLeft));
        QLabel* text = Kit::text(*problem_, Fonts::system(13.75), Color::fromHex(0xFBBF24), footerLeft);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setObjectName(QStringLiteral("problem"));
        row->addWidget(text);
        auto* ok = new QPushButton(QStringLiteral("OK"), footerLeft);
        connect(ok, &QPushButton::clicked, this, &MediaDrawerView::dismissProblem);
        row->addWidget(ok);
    } else {
        for (const QString& hint : DrawerTexts::keyHints(putUpTarget().has_value(), mediaSearch() != nullptr)) {
            QLabel* l = Kit::text(hint, Fonts::system(13.75), Color::textSecondary(), footerLeft);
            l->setObjectName(QStringLiteral("hint"));
            row->addWidget(l);
        }
    }
    LumoraMediaSearch* search = mediaSearch();
    statusLine->setVisible(search != nullptr);
    indexingSpinner->setVisible(search && search->status().indexing);
    // Needs both a search to subscribe for and a window to open.
    subscriptions->setVisible(search != nullptr && openWindow != nullptr);
    if (search) {
        statusLine->setFullText(search->status().line);
    }
}

void MediaDrawerView::setOpenWindow(std::function<void(const QString& id)> open) {
    openWindow = std::move(open);
    refreshFooter();
}

// Reads the labels now in the left part, so it gives either the problem or the hints. The status
// line lies outside footerLeft and isn't included.
QStringList MediaDrawerView::footerTexts() const {
    QStringList out;
    for (QLabel* l : footerLeft->findChildren<QLabel*>())
        if (!l->text().isEmpty() && !l->isHidden()) out << l->text();
    return out;
}

QStringList MediaDrawerView::messages() const { return shownMessages; }

// Updates the tiles in place, which keeps the scroll position and the keyboard focus. A view
// already destroyed is passed over.
void MediaDrawerView::refreshPicked() {
    const auto& lit = store.drawer().lit();
    for (auto& [id, view] : tiles) {
        if (!view) continue;
        BrowseTile t = view->tile();
        t.picked = lit == id;
        // Veiled while its copy runs, and no longer once the show has the item.
        t.veiled = picking_ == id && !store.mediaItem(id);
        view->setTile(t);
    }
}

void MediaDrawerView::scrollToLit() {
    const auto& lit = store.drawer().lit();
    if (!lit) return;
    // The lit hash may have no tile yet, for instance before a rebuild. Nothing scrolls then.
    if (BrowseTileView* v = tile(*lit)) scrollEase->bringIntoView(v);
}

BrowseTileView* MediaDrawerView::tile(const QString& sha256) const {
    const auto it = tiles.find(sha256);
    return it == tiles.end() ? nullptr : it->second.data();
}

// Return comes twice. Accepting the ShortcutOverride keeps it from firing a window shortcut, and
// Qt then sends it as a KeyPress, which is acted on. Other keys go on as usual.
bool MediaDrawerView::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return QWidget::eventFilter(watched, e);
    // Ahead of the window's own Return shortcuts, as the search field is.
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    const Qt::KeyboardModifiers mods = key->modifiers();
    // Control is passed as command and Alt as option. A false from handleKey lets the event go on
    // to the tile.
    return handleKey({BrowseKey::Kind::enter, bool(mods & Qt::ControlModifier), bool(mods & Qt::AltModifier)});
}

bool MediaDrawerView::handleKey(const BrowseKey& key) {
    MediaDrawer& d = store.drawer();
    switch (key.kind) {
    case BrowseKey::Kind::enter: {
        const QStringList ids = tileIDs();
        std::optional<QString> item = d.lit();
        // With nothing lit, Return takes the first tile, so typing a search and pressing Return
        // puts up the top result.
        if (!item && !ids.isEmpty()) item = ids.front();
        if (!item) return false;
        d.setLit(*item);
        // With both modifiers held, option wins and the file is only copied.
        if (key.option) copyIntoShow(*item);
        else if (key.command) putUpInBlind(*item);
        else putUp(*item);
        return true;
    }
    case BrowseKey::Kind::up: d.moveLit(-1, tileIDs()); return true;
    case BrowseKey::Kind::down: d.moveLit(1, tileIDs()); return true;
    // Goes back one step at a press. With "more like" open over the text "blue", the first Escape
    // leaves "more like", the second empties the field and the third hides the drawer.
    case BrowseKey::Kind::escape:
        if (like_) {
            clearLike();
        } else if (!d.text().isEmpty()) {
            d.setText({});
            d.setLit(std::nullopt);
        } else {
            d.toggle();
        }
        return true;
    default: return false;
    }
}

// Puts the item on the current target. With no canvas to show it on, it's at least copied into the
// show. An item the show already has goes up at once, while a found file has to be copied first.
void MediaDrawerView::putUp(const QString& sha256) {
    store.drawer().setLit(sha256);
    const auto target = putUpTarget();
    if (!target) {
        copyIntoShow(sha256);
        return;
    }
    if (const auto item = store.mediaItem(sha256)) {
        store.putMedia(*item, *target);
        return;
    }
    copyFound(sha256, false, true);
}

void MediaDrawerView::putUpInBlind(const QString& sha256) {
    const auto target = putUpTarget();
    // Unlike putUp this doesn't fall back to copying: without a target nothing happens.
    if (!target) return;
    if (const auto item = store.mediaItem(sha256)) {
        store.setBackdropInBlind(*item, *target);
        return;
    }
    copyFound(sha256, true, true);
}

void MediaDrawerView::copyIntoShow(const QString& sha256) {
    // Already in the show, so there is nothing to copy.
    if (store.mediaItem(sha256)) return;
    copyFound(sha256, false, false);
}

// Copies a found file into the show and, with putOn, puts it on the target once it's there, in
// blind or live. One copy runs at a time: picking_ holds its hash, and further calls are dropped
// until the callback clears it.
void MediaDrawerView::copyFound(const QString& sha256, bool blind, bool putOn) {
    LumoraMediaSearch* search = mediaSearch();
    if (!search || !search->indexer() || picking_) return;
    // The record comes from the index, not from the tiles. If the index no longer has the file,
    // nothing starts.
    const std::optional<IndexedMedia> record = search->indexer()->store().item(sha256);
    if (!record) return;
    // Settled before the copy starts, so choosing another screen while it runs doesn't redirect
    // this one. Without putOn it stays empty and the file is only copied.
    const std::optional<BackdropTarget> target = putOn ? putUpTarget() : std::nullopt;
    picking_ = sha256;
    problem_.reset();
    refreshPicked();
    refreshFooter();
    // The flag is captured by value beside this, so it can still be read after the view is gone.
    store.useFoundMedia(*record, [this, alive = alive, target, blind](std::optional<MediaItem> item, QString failure) {
        if (!*alive) return;
        // For a live put-up the target is checked once more, because its canvas may have been
        // removed while the copy ran.
        if (item && target) {
            if (blind) store.setBackdropInBlind(*item, *target);
            else if (store.isKnownTarget(*target)) store.putMedia(*item, *target);
        }
        // Cleared before the rebuild, or the tile would be drawn as still being copied.
        picking_.reset();
        // Comes before rebuildResults, whose tiles look their thumbnails up again.
        forgetFailedImages();
        if (!item) problem_ = failure;
        refreshFooter();
        rebuildResults();
    });
}

void MediaDrawerView::importFiles(const QStringList& files) {
    importing_ = true;
    importSpinner->show();
    store.importMedia(files, [this, alive = alive](std::vector<MediaItem>, QStringList problems) {
        if (!*alive) return;
        // The footer has room for one problem, so of several the first is shown. An import without
        // any also clears an older problem.
        if (problems.isEmpty()) problem_.reset();
        else problem_ = problems.front();
        forgetFailedImages();
        importing_ = false;
        importSpinner->hide();
        refreshFooter();
        rebuildResults();
    });
}

// like_ is set first because searchKey and isSearching read it. The rebuild shows the new heading
// at once, over the previous tiles until the answer arrives.
void MediaDrawerView::moreLike(const IndexedMedia& item) {
    like_ = item;
    requestSearch();
    rebuildResults();
}

// The text still in the field rules again. If it's empty, the drawer returns to the show and
// folder sections.
void MediaDrawerView::clearLike() {
    like_.reset();
    requestSearch();
    rebuildResults();
}

void MediaDrawerView::dismissProblem() {
    problem_.reset();
    refreshFooter();
}

// Builds the menu for a hash without showing it, with the view as its parent. A show item gets its
// own menu, plus the index record if there is one. A folder file is looked up in the index, then
// in the last answer, and if neither has it the menu comes back empty.
QMenu* MediaDrawerView::tileMenu(const QString& sha256) {
    auto* menu = new QMenu(this);
    LumoraMediaSearch* search = mediaSearch();
    std::optional<IndexedMedia> record;
    if (search && search->indexer()) record = search->indexer()->store().item(sha256);
    if (const auto item = store.mediaItem(sha256)) {
        addShowTileMenu(*menu, store, *item, itemHooks, record, [this](const IndexedMedia& r) { moreLike(r); });
        return menu;
    }
    if (!record) {
        const auto it = std::find_if(answer.found.begin(), answer.found.end(), [&](const MediaSearchResult& r) { return r.item.sha256 == sha256; });
        if (it == answer.found.end()) return menu;
        record = it->item;
    }
    FolderTileActions actions;
    actions.targetTitle = targetTitle(putUpTarget());
    actions.blindTitle = actions.targetTitle;
    actions.putUp = [this, sha256] { putUp(sha256); };
    actions.putUpInBlind = [this, sha256] { putUpInBlind(sha256); };
    actions.copyIntoShow = [this, sha256] { copyIntoShow(sha256); };
    // The record is copied into the action, since a new answer may replace answer.found while the
    // menu is open.
    actions.moreLike = [this, r = *record] { moreLike(r); };
    actions.reveal = reveal;
    addFolderTileMenu(*menu, store, *record, actions);
    return menu;
}

void MediaDrawerView::showMenu(const QString& sha256, const QPoint& at) {
    // Lit first, so it's plain which tile the menu belongs to.
    store.drawer().setLit(sha256);
    QMenu* menu = tileMenu(sha256);
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (menu->actions().isEmpty()) {
        // An empty menu is never opened and so never closes, which means it has to be deleted
        // here.
        delete menu;
        return;
    }
    menu->popup(at);
}

}  // namespace lumora
