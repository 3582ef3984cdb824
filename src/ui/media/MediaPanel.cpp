/*
 * Lists the show's media as a grid of tiles with a header, an Import button, an optional search
 * and the last import's problems. MediaPanel hands the store's media to MediaTileGrid, which asks
 * tileLook what a tile says at the moment it paints it. Chosen and dropped files meet in
 * importFiles, which counts running imports in a MediaPanelState shared with the import's
 * callback; that state's changed signal leads back to refresh and refreshSearch. tileHeight,
 * tileLook and paintTile must agree on when a tile has a status line, or text would run out of its
 * row.
 */
#include "ui/media/MediaPanel.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PictureCache.h"
#include "ui/kit/PlainText.h"
#include "ui/kit/Spinner.h"
#include "ui/media/DrawerTexts.h"
#include "ui/media/MediaClipSheet.h"
#include "ui/media/MediaImportChooser.h"

namespace lumora {

namespace {

// How long an update counts as recent: one 10,800 seconds old still gets a status line, one 90,000
// seconds old does not. Row heights, the minute timer and the status text all compare with this
// value.
constexpr double dayInSeconds = 86400;

QColor emptyPictureColour() { return Color::fromHex(0x1C2633); }

// Measuring and painting both take their fonts from these functions, so a size changed here moves
// the row heights along with the text.
QFont tileNameFont() { return Fonts::system(12.5); }
QFont tileStatusFont() { return Fonts::system(10); }
QFont tileBadgeFont() { return Fonts::monospacedDigits(10, QFont::DemiBold); }

// The status text cut into at most `lines` lines of `width`, the last one elided.
QStringList statusLines(const QString& text, int lines, int width) {
    // Must be the font paintTile draws with, or the cuts would fall in the wrong places.
    const QFontMetrics fm(tileStatusFont());
    QStringList shown;
    QString rest = text;
    for (int i = 0; i < lines && !rest.isEmpty(); ++i) {
        // The last permitted line takes all that is left and elides it; an earlier line that fits
        // whole ends the text too.
        if (i == lines - 1 || fm.horizontalAdvance(rest) <= width) {
            shown << fm.elidedText(rest, Qt::ElideRight, std::max(1, width));
            break;
        }
        int cut = int(rest.size());
        // Steps back from space to space until the line fits, and letter by letter where no space
        // is left. If only "one two" of "one two three" fits, cut goes from 13 to 7 and "three"
        // starts the next line.
        while (cut > 0 && fm.horizontalAdvance(rest.left(cut)) > width) {
            const qsizetype space = rest.lastIndexOf(QLatin1Char(' '), cut - 1);
            cut = space > 0 ? int(space) : cut - 1;
        }
        // A width narrower than one letter still uses up a letter, so that each pass shortens the
        // rest.
        if (cut <= 0) cut = 1;
        shown << rest.left(cut);
        rest = rest.mid(cut).trimmed();
    }
    return shown;
}

}  // namespace

namespace MediaPanelTexts {

// Zero items gives the invitation to drop or import; one item gives "1 item. Drag one onto a
// screen."
QString header(size_t count) {
    if (count == 0) return QStringLiteral("Drop pictures and MP4 or MOV videos here, or import them.");
    return QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items")) +
           QStringLiteral(". Drag one onto a screen.");
}

// Gathers what a tile shows from the item and the store, without painting. The caller passes the
// time, so tiles painted together are judged by the same moment.
MediaTileLook tileLook(const ShowStore& store, const MediaItem& item, Date now) {
    MediaTileLook look;
    look.sha256 = item.sha256;
    look.name = item.name;
    look.video = item.kind == MediaItem::Kind::video;
    look.thumbnail = store.thumbnailPath(item.sha256);
    if (const auto length = DrawerTexts::playedLength(item)) look.duration = mediaDurationText(*length);
    std::optional<MediaHotState> hot;
    // Only an item with an origin is asked for its hot state; others get neither the badge nor its
    // label in the tooltip.
    if (item.origin) {
        hot = store.hotState(item);
        look.hot = hotStateBadgeLook(*hot, true);
    }
    const std::optional<QString> held = store.heldNotice(item);
    const std::optional<QString> updated = item.updatedText(now);
    // A held notice wins over a recent update, since there is room for one status. It may take two
    // lines and an update one, which is what tileHeight reserves.
    if (held) {
        look.status = MediaTileLook::Status{QStringLiteral("clock.arrow.circlepath"), *held, 2};
    } else if (item.updated && now.seconds - item.updated->seconds < dayInSeconds) {
        look.status = MediaTileLook::Status{QStringLiteral("arrow.triangle.2.circlepath"), updated.value_or(QString()), 1};
    }
    // The tooltip names an update of any age, while the tile's status line drops it after a day.
    QString help = item.name + QStringLiteral(" · ") + item.detailText();
    if (hot) help += QStringLiteral(" · ") + hot->label();
    if (updated) help += QStringLiteral(". ") + *updated + QStringLiteral(": its original changed there, and the show follows it");
    if (held)
        help += QStringLiteral(". ") + *held + QStringLiteral(": the screens keep the version before until a scene or change takes it off");
    help += QStringLiteral(". Drag it onto a screen.");
    look.help = help;
    return look;
}

// The operator's choice is returned as it is. Without one the first canvas is taken, and with no
// canvases there is no target.
std::optional<BackdropTarget> searchTarget(const ShowStore& store, const std::optional<BackdropTarget>& chosen) {
    if (chosen) return chosen;
    const std::vector<ScreenCanvas> canvases = store.backdropCanvases();
    if (canvases.empty()) return std::nullopt;
    return BackdropTarget{canvases.front().id, std::nullopt};
}

}  // namespace MediaPanelTexts

// --- the grid ---

MediaTileGrid::MediaTileGrid(const ShowStore& showStore, std::function<Date()> now, QWidget* parent)
    : QWidget(parent), store(showStore), clock(std::move(now)) {
    setObjectName(QStringLiteral("mediaTiles"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes the layout ask heightForWidth instead of relying on the size hint's height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // An "updated" line reads in minutes: it is redrawn each minute while one is shown.
    minute = new QTimer(this);
    minute->setInterval(60'000);
    connect(minute, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

// Takes the new list and decides again whether the minute timer is needed. The row heights may
// have changed with it, so the layout is told as well as the painter.
void MediaTileGrid::setItems(std::vector<MediaItem> items) {
    items_ = std::move(items);
    const Date now = clock();
    const bool recent = std::any_of(items_.begin(), items_.end(), [&](const MediaItem& m) {
        return m.updated && now.seconds - m.updated->seconds < dayInSeconds;
    });
    // A running timer is left alone, because start() would begin its minute again and frequent
    // refreshes could keep putting the redraw off.
    if (recent && !minute->isActive()) minute->start();
    if (!recent) minute->stop();
    updateGeometry();
    update();
}

MediaTileLook MediaTileGrid::look(size_t index) const { return MediaPanelTexts::tileLook(store, items_.at(index), clock()); }

// Adds up the same pieces paintTile draws: picture, gap of 3, name and, with a status, another gap
// of 3 and its lines.
int MediaTileGrid::tileHeight(const MediaItem& item) const {
    int h = pictureHeight + 3 + QFontMetrics(tileNameFont()).height();
    const bool held = store.heldNotice(item).has_value();
    const Date now = clock();
    const bool recent = item.updated && now.seconds - item.updated->seconds < dayInSeconds;
    // A held notice reserves two lines even when its text fits on one.
    if (held || recent) h += 3 + QFontMetrics(tileStatusFont()).height() * (held ? 2 : 1);
    return h;
}

// The width goes unused because pictures have a fixed height and text is elided or cut to a fixed
// number of lines. Each row is as high as its tallest tile: heights of 90, 110 and 90 give 110.
std::vector<MediaTileGrid::Row> MediaTileGrid::rowsFor(int) const {
    std::vector<Row> rows;
    int top = 0;
    for (size_t i = 0; i < items_.size(); i += columns) {
        int height = 0;
        for (size_t j = i; j < std::min(items_.size(), i + columns); ++j) height = std::max(height, tileHeight(items_[j]));
        rows.push_back(Row{top, height});
        top += height + spacing;
    }
    return rows;
}

// Ends at the last row's bottom, with no spacing after it; an empty grid has height 0.
int MediaTileGrid::heightForWidth(int width) const {
    const std::vector<Row> rows = rowsFor(width);
    return rows.empty() ? 0 : rows.back().top + rows.back().height;
}

QSize MediaTileGrid::sizeHint() const { return {240, heightForWidth(240)}; }
// Room for three tiles at the 10 pixel floor that tileRects keeps, with two gaps between them.
QSize MediaTileGrid::minimumSizeHint() const { return {3 * 10 + 2 * spacing, heightForWidth(240)}; }

std::vector<QRect> MediaTileGrid::tileRects() const {
    const std::vector<Row> rows = rowsFor(width());
    // The gaps come off before the division. Three columns 6 apart in a width of 312 would get
    // (312 - 12) / 3 = 100 each; pixels left over stay empty at the right.
    const int columnWidth = std::max(10, (width() - (columns - 1) * spacing) / columns);
    std::vector<QRect> rects;
    rects.reserve(items_.size());
    for (size_t i = 0; i < items_.size(); ++i) {
        const int column = int(i % columns);
        // Whole division gives the row and the remainder the column, in step with how rowsFor
        // groups the items.
        const Row& row = rows[i / columns];
        rects.emplace_back(column * (columnWidth + spacing), row.top, columnWidth, row.height);
    }
    return rects;
}

// An index past the end gives an empty rectangle.
QRect MediaTileGrid::tileRect(size_t index) const {
    if (index >= items_.size()) return {};
    return tileRects()[index];
}

// A point in the gap between tiles belongs to none of them. A short tile in a tall row still
// answers for the row's full height.
std::optional<size_t> MediaTileGrid::tileAt(QPoint at) const {
    const std::vector<QRect> rects = tileRects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(at)) return i;
    return std::nullopt;
}

bool MediaTileGrid::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        // Passing the tile's rectangle makes Qt hide the tip once the pointer leaves that tile.
        if (const auto i = tileAt(help->pos())) QToolTip::showText(help->globalPos(), plainToolTip(look(*i).help), this, tileRect(*i));
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

void MediaTileGrid::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Read once, so that one repaint judges all its tiles by the same time.
    const Date now = clock();
    const std::vector<QRect> rects = tileRects();
    for (size_t i = 0; i < items_.size(); ++i) {
        const QRect& r = rects[i];
        // Only the tiles in view are drawn, and only they read their thumbnails.
        if (!r.intersects(e->rect())) continue;
        paintTile(p, r, MediaPanelTexts::tileLook(store, items_[i], now));
    }
}

void MediaTileGrid::paintTile(QPainter& p, const QRect& r, const MediaTileLook& look) const {
    const QRect picture(r.left(), r.top(), r.width(), pictureHeight);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(picture), 4, 4);
    // The rounded clip is for the picture alone; without the matching restore the name and status
    // below it would be cut away.
    p.save();
    p.setClipPath(clip);
    p.fillRect(picture, emptyPictureColour());
    const std::optional<QImage> thumb = look.thumbnail.isEmpty() ? std::nullopt : cachedImage(look.thumbnail);
    if (thumb && !thumb->isNull()) {
        // Scales the thumbnail to cover the frame and centres it, and the clip removes the excess.
        // A 200 by 200 image in a 100 by 60 frame becomes 100 by 100 and loses 20 at the top and
        // bottom.
        const QSize filled = thumb->size().scaled(picture.size(), Qt::KeepAspectRatioByExpanding);
        QRect target(QPoint(), filled);
        target.moveCenter(picture.center());
        p.drawImage(target, *thumb);
    } else {
        // With no readable thumbnail a film or photo symbol takes its place.
        const int side = 20;
        const QPixmap symbol = Icons::pixmap(look.video ? QStringLiteral("film") : QStringLiteral("photo"), Color::textSecondary(), side);
        QRect at(QPoint(), QSize(side, side));
        at.moveCenter(picture.center());
        p.drawPixmap(at, symbol);
    }
    p.restore();

    if (look.duration) {
        const QFontMetrics fm(tileBadgeFont());
        const QSize size(fm.horizontalAdvance(*look.duration) + 6, fm.height() + 2);
        // QRect's right() and bottom() are the last pixel inside, hence the + 1 before the margin
        // of 3. In a picture from 0 to 99, a badge 30 wide starts at 67.
        const QRect badge(picture.right() + 1 - 3 - size.width(), picture.bottom() + 1 - 3 - size.height(), size.width(), size.height());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 153));
        p.drawRoundedRect(badge, 2, 2);
        p.setFont(tileBadgeFont());
        p.setPen(Color::textPrimary());
        p.drawText(badge, Qt::AlignCenter, *look.duration);
    }
    if (look.hot) paintHotStateBadge(p, QRectF(picture.topLeft(), QSizeF(hotStateBadgeSize(*look.hot))), *look.hot, devicePixelRatioF());

    // From here the steps must match those summed in tileHeight.
    int y = picture.bottom() + 1 + 3;
    const QFontMetrics nm(tileNameFont());
    p.setFont(tileNameFont());
    p.setPen(Color::textPrimary());
    p.drawText(QRect(r.left(), y, r.width(), nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nm.elidedText(look.name, Qt::ElideRight, r.width()));
    y += nm.height() + 3;
    if (!look.status) return;
    const QFontMetrics sm(tileStatusFont());
    const int symbolSide = 9;
    p.drawPixmap(QRect(r.left(), y + (sm.height() - symbolSide) / 2, symbolSide, symbolSide),
                 Icons::pixmap(look.status->symbol, Color::accent(), symbolSide));
    const int textLeft = r.left() + symbolSide + 2;
    // The text gets what the 9 pixel symbol and its gap of 2 leave; statusLines cuts to this same
    // width.
    const int textWidth = r.right() + 1 - textLeft;
    p.setFont(tileStatusFont());
    p.setPen(Color::accent());
    for (const QString& line : statusLines(look.status->text, look.status->lines, textWidth)) {
        p.drawText(QRect(textLeft, y, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += sm.height();
    }
}

void MediaTileGrid::mousePressEvent(QMouseEvent* e) {
    // Forgets an earlier press first, so that a press with another button or in a gap cannot start
    // a drag.
    pressed.reset();
    if (e->button() == Qt::LeftButton) {
        pressed = tileAt(e->position().toPoint());
        pressAt = e->position().toPoint();
    }
    QWidget::mousePressEvent(e);
}

void MediaTileGrid::mouseMoveEvent(QMouseEvent* e) {
    // The list may have been replaced since the press, so the remembered index is checked again
    // before use.
    if (!pressed || *pressed >= items_.size() || !(e->buttons() & Qt::LeftButton)) return;
    // Small movements within a click do not count as a drag.
    if ((e->position().toPoint() - pressAt).manhattanLength() < QApplication::startDragDistance()) return;
    // A copy, because exec() below runs an event loop in which setItems can replace the list.
    const MediaItem item = items_[*pressed];
    // Cleared before the drag runs, so that one press starts one drag.
    pressed.reset();
    auto* mime = new QMimeData;
    // The item travels as plain text, its sha256 behind a prefix. As it carries no URLs,
    // MediaPanel's own dragEnterEvent does not take a tile for files to import.
    mime->setText(QStringLiteral("lumora-media:") + item.sha256);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    if (const auto thumb = cachedImage(store.thumbnailPath(item.sha256)); thumb && !thumb->isNull())
        drag->setPixmap(QPixmap::fromImage(thumb->scaled(96, 54, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    drag->exec(Qt::CopyAction);
}

void MediaTileGrid::contextMenuEvent(QContextMenuEvent* e) {
    // The menu is asked for by sha256 rather than by index, so a later change of the list cannot
    // point it at another item.
    if (const auto i = tileAt(e->pos())) emit menuAsked(items_[*i].sha256, e->globalPos());
}

// --- the panel ---

MediaPanel::MediaPanel(ShowStore& showStore, std::shared_ptr<MediaPanelState> panelState, QWidget* parent)
    : QWidget(parent), store(showStore), state(std::move(panelState)), clock([] { return Date::now(); }) {
    setObjectName(QStringLiteral("mediaPanel"));
    setAcceptDrops(true);
    ShowStore* s = &store;
    // Supplies the sheets that tileMenu's entries open. The hook builds the clip sheet only when
    // it is called, with the parent given at that time.
    itemHooks = mediaItemSheets(this, [s](const QString& sha256, QWidget* parent) -> QDialog* {
        return new MediaClipSheet(*s, nullptr, sha256, ClipEditor::systemServices(), MediaClipSheet::systemFrames(), parent);
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    header = new QLabel(this);
    header->setObjectName(QStringLiteral("mediaHeader"));
    header->setTextFormat(Qt::PlainText);
    header->setWordWrap(true);
    header->setFont(Fonts::system(12.5));
    QPalette muted = header->palette();
    muted.setColor(QPalette::WindowText, Color::textSecondary());
    header->setPalette(muted);
    // Ignores the text's natural width, so a long line wraps instead of widening the panel.
    header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(header, 1);
    spinner = new Spinner(Spinner::small, this);
    spinner->setToolTip(QStringLiteral("Importing…"));
    top->addWidget(spinner);
    searchButton = new QToolButton(this);
    searchButton->setObjectName(QStringLiteral("mediaSearchToggle"));
    searchButton->setCheckable(true);
    searchButton->setAutoRaise(true);
    searchButton->setIcon(Icons::pixmap(QStringLiteral("magnifyingglass"), Color::textPrimary(), 14));
    searchButton->setToolTip(QStringLiteral("Search the media folders for a backdrop"));
    connect(searchButton, &QToolButton::toggled, this, [this](bool on) {
        // The button only writes to the state; refreshSearch builds or removes the search view
        // from there. A value the state already has is not announced again.
        if (state->searching == on) return;
        state->searching = on;
        state->changedNow();
    });
    top->addWidget(searchButton);
    importer = new QPushButton(QStringLiteral("Import…"), this);
    importer->setObjectName(QStringLiteral("mediaImport"));
    importer->setToolTip(QStringLiteral("Copy pictures and videos into the show"));
    connect(importer, &QPushButton::clicked, this, [this] {
        // A chooser that has been set replaces the system dialog. Cancelling gives an empty list,
        // which importFiles ignores.
        const QStringList files = chooseFiles ? chooseFiles(this) : MediaImport::choosePictures(this);
        importFiles(files);
    });
    top->addWidget(importer);
    column->addLayout(top);

    searchBox = new QVBoxLayout;
    searchBox->setContentsMargins(0, 0, 0, 0);
    searchBox->setSpacing(8);
    column->addLayout(searchBox);

    // The grid reads the panel's clock through this function at each use, so setClock reaches it
    // without rebuilding the grid.
    tiles = new MediaTileGrid(store, [this] { return clock(); }, this);
    connect(tiles, &MediaTileGrid::menuAsked, this, &MediaPanel::showMenu);
    column->addWidget(tiles);

    problemsBox = new QVBoxLayout;
    problemsBox->setContentsMargins(0, 0, 0, 0);
    problemsBox->setSpacing(4);
    column->addLayout(problemsBox);

    // The state carries both the import progress and the search switch, so a change brings both
    // halves up to date.
    connect(state.get(), &MediaPanelState::changed, this, [this] {
        refresh();
        refreshSearch();
    });
    // Only these two fields matter here; other changes in the store leave the panel alone.
    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::show) refresh();
        if (f == ShowStore::Field::mediaSearch) refreshSearch();
    });
    // The signals tell of later changes only, so the first contents are filled in by hand.
    refresh();
    refreshSearch();
}

// Until a factory is set the search button stays hidden. A search view that is already open is
// kept, and the new factory serves the next opening.
void MediaPanel::setSearchPanelFactory(std::function<QWidget*(QWidget*)> make) {
    makeSearchPanel = std::move(make);
    refreshSearch();
}

// Refreshes so that the minute timer and the row heights are decided by the new time.
void MediaPanel::setClock(std::function<Date()> now) {
    clock = std::move(now);
    refresh();
}

// Rebuilds what depends on the show's media and the import state; it can be called at any time and
// as often as needed.
void MediaPanel::refresh() {
    const std::vector<MediaItem>& media = store.show().media;
    header->setText(MediaPanelTexts::header(media.size()));
    spinner->setVisible(state->importsRunning > 0);
    tiles->setItems(media);
    tiles->setVisible(!media.empty());
    // takeAt hands over the layout item, which is deleted here, but not its widget. The widget
    // goes through deleteLater, so events still under way for it can finish.
    while (QLayoutItem* item = problemsBox->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const QString& problem : state->problems) {
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("mediaProblem"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto* symbol = new QLabel(line);
        symbol->setPixmap(Icons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), Color::warning(), 13));
        symbol->setAlignment(Qt::AlignTop);
        row->addWidget(symbol);
        auto* text = new QLabel(problem, line);
        // Keeps a file name with angle brackets in it from being read as markup.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setFont(Fonts::system(12.5));
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QPalette amber = text->palette();
        amber.setColor(QPalette::WindowText, Color::warning());
        text->setPalette(amber);
        row->addWidget(text, 1);
        problemsBox->addWidget(line);
    }
}

void MediaPanel::refreshSearch() {
    // Search needs both a factory for the panel and a media search in the store. If either is
    // missing the view closes too, though the state keeps the operator's wish.
    const bool offered = makeSearchPanel && store.mediaSearch();
    searchButton->setVisible(offered);
    {
        // The button is only following the state here, so its toggled signal is held back.
        const QSignalBlocker quiet(searchButton);
        searchButton->setChecked(state->searching);
    }
    const bool shown = offered && state->searching;
    // The view is built when first needed and kept through later refreshes, so what it holds is
    // not lost while it stays open.
    if (shown && !searchView) {
        auto* holder = new QWidget(this);
        holder->setObjectName(QStringLiteral("mediaSearchHolder"));
        auto* stack = new QVBoxLayout(holder);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(8);
        // A factory may return null; the holder then has just its divider.
        if (QWidget* panel = makeSearchPanel(holder)) stack->addWidget(panel);
        auto* divider = new QFrame(holder);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(Color::hairline().name()));
        stack->addWidget(divider);
        searchBox->addWidget(holder);
        searchView = holder;
    } else if (!shown && searchView) {
        // Hidden at once because deleteLater waits for the event loop. The pointer is cleared so
        // that the next opening builds a new view.
        searchView->hide();
        searchView->deleteLater();
        searchView = nullptr;
    }
}

QString MediaPanel::headerText() const { return header->text(); }
QStringList MediaPanel::problemLines() const { return state->problems; }
bool MediaPanel::isImporting() const { return state->importsRunning > 0; }

// Chosen and dropped files both end here. The list is passed on as it is; only drops are filtered
// beforehand.
void MediaPanel::importFiles(const QStringList& files) {
    if (files.isEmpty()) return;
    // Counted before the store is called, so the callback finds its import in the count however
    // soon it runs. With two imports the count goes 2, 1, 0 and the spinner stays until the last
    // has ended.
    ++state->importsRunning;
    state->changedNow();
    // The state outlives a rebuilt column: the import's end lands on whichever panel shows it.
    store.importMedia(files, [st = state](std::vector<MediaItem>, QStringList problems) {
        // Each import that ends replaces the list, so the lines are those of the latest one, and
        // an import without problems clears them.
        st->problems = std::move(problems);
        forgetFailedImages();
        st->importsRunning = std::max(0, st->importsRunning - 1);
        st->changedNow();
    });
}

// When no file of the drop can be imported the list is empty and nothing starts.
void MediaPanel::dropFiles(const QStringList& files) { importFiles(MediaImport::importable(files)); }

// An sha256 the store does not know gives a menu without entries. The panel is its parent, but a
// caller should delete it after use, or menus pile up until the panel goes.
QMenu* MediaPanel::tileMenu(const QString& sha256) {
    auto* menu = new QMenu(this);
    if (const auto item = store.mediaItem(sha256)) addMediaItemMenu(*menu, store, *item, itemHooks);
    return menu;
}

void MediaPanel::showMenu(const QString& sha256, const QPoint& at) {
    QMenu* menu = tileMenu(sha256);
    // popup() returns at once, so the menu has to delete itself when it closes. An empty one is
    // never opened and so is deleted by hand.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(at);
}

void MediaPanel::paintEvent(QPaintEvent*) {
    if (!targeted) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is 2 wide and centred on its path, so the rectangle is drawn 1 inside the edge to
    // keep the outline whole.
    p.setPen(QPen(Color::accent(), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
}

void MediaPanel::dragEnterEvent(QDragEnterEvent* e) {
    // Any URL lights up the outline; which files can be used is decided after the drop.
    if (!e->mimeData()->hasUrls()) return;
    e->acceptProposedAction();
    targeted = true;
    update();
}

void MediaPanel::dragLeaveEvent(QDragLeaveEvent*) {
    targeted = false;
    update();
}

void MediaPanel::dropEvent(QDropEvent* e) {
    // A drop comes instead of a leave event, so the outline has to be cleared here as well.
    targeted = false;
    update();
    QStringList files;
    // Paths are copied out now, as the event's data does not outlast the handler. URLs that are
    // not local files are passed over.
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    e->acceptProposedAction();
    // The import starts after the drop has been answered, as a drop of the window's own does.
    QTimer::singleShot(0, this, [this, files] { dropFiles(files); });
}

}  // namespace lumora
