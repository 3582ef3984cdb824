#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "media/search/BackdropSearch.h"
#include "model/core/Date.h"
#include "model/media/MediaItem.h"
#include "model/screens/Backdrop.h"
#include "ui/media/HotStateBadge.h"
#include "ui/media/MediaTileMenus.h"

class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace lumora {

class ShowStore;
class Spinner;

// What the Media card keeps while the inspector builds its column afresh: the last import's
// problems, the imports running, and the search panel's toggle and screen.
class MediaPanelState : public QObject {
    Q_OBJECT
public:
    QStringList problems;
    int importsRunning = 0;
    bool searching = false;
    std::optional<BackdropTarget> searchTarget;
    // The search's words and filters, so that a rebuilt column (a put-up result changes the show)
    // does not lose what was asked.
    QString searchText;
    BackdropSearch::Filters searchFilters;
    // The panels that show this state catch up.
    void changedNow() { emit changed(); }

signals:
    void changed();
};

// What one tile of the card shows, worked out from the item and the store at a moment.
struct MediaTileLook {
    struct Status {
        QString symbol;
        QString text;
        int lines = 1;
        bool operator==(const Status&) const = default;
    };
    QString sha256;
    QString name;
    bool video = false;
    QString thumbnail;                     // the thumbnail file's path; empty when it has none
    std::optional<QString> duration;       // the played length, for an item with a duration
    std::optional<HotStateBadgeLook> hot;  // only for an item taken from a share
    std::optional<Status> status;          // held back, or updated in the last day
    QString help;
    bool operator==(const MediaTileLook&) const = default;
};

namespace MediaPanelTexts {
// "3 items. Drag one onto a screen.", or the invitation to drop when the show has none.
QString header(size_t count);
MediaTileLook tileLook(const ShowStore& store, const MediaItem& item, Date now);
// The screen the search panel puts results on: the chosen one, else the first canvas that takes
// a backdrop.
std::optional<BackdropTarget> searchTarget(const ShowStore& store, const std::optional<BackdropTarget>& chosen);
}  // namespace MediaPanelTexts

// The card's tiles, three to a row, painted as they come into view: thumbnails come from the
// picture cache only then. A tile drags its item's media text and asks for its menu.
class MediaTileGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int columns = 3;
    static constexpr int spacing = 8;
    static constexpr int pictureHeight = 50;

    MediaTileGrid(const ShowStore& store, std::function<Date()> clock, QWidget* parent = nullptr);
    void setItems(std::vector<MediaItem> items);
    const std::vector<MediaItem>& items() const { return items_; }
    MediaTileLook look(size_t index) const;
    QRect tileRect(size_t index) const;
    std::optional<size_t> tileAt(QPoint at) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void menuAsked(const QString& sha256, const QPoint& globalPos);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    struct Row {
        int top = 0;
        int height = 0;
    };
    std::vector<Row> rowsFor(int width) const;
    std::vector<QRect> tileRects() const;
    int tileHeight(const MediaItem& item) const;
    void paintTile(QPainter& p, const QRect& r, const MediaTileLook& look) const;

    const ShowStore& store;
    std::function<Date()> clock;
    std::vector<MediaItem> items_;
    std::optional<size_t> pressed;
    QPoint pressAt;
    QTimer* minute = nullptr;
};

// The inspector's Media card body: the show's pictures and videos as tiles, imported by a drop or
// Import…, dragged onto screens, each with its menu; the media folders' search inside it when the
// store has media search and the owner gives a search panel.
class MediaPanel : public QWidget {
    Q_OBJECT
public:
    MediaPanel(ShowStore& store, std::shared_ptr<MediaPanelState> state, QWidget* parent = nullptr);

    // Asks for files to import; empty when cancelled. The open panel by default.
    void setFileChooser(std::function<QStringList(QWidget* parent)> choose) { chooseFiles = std::move(choose); }
    // What the item menus open (the sheets and the alert of the main window by default).
    void setItemHooks(MediaItemMenuHooks hooks) { itemHooks = std::move(hooks); }
    // Makes the media search panel; none: the card has no search toggle.
    void setSearchPanelFactory(std::function<QWidget*(QWidget* parent)> make);
    void setClock(std::function<Date()> now);

    void importFiles(const QStringList& files);
    // Dropped files: those that can be imported, in order; the rest left out without a word.
    void dropFiles(const QStringList& files);
    // The menu of the item's tile as it would open; the caller owns it.
    QMenu* tileMenu(const QString& sha256);

    QString headerText() const;
    QStringList problemLines() const;
    bool isImporting() const;
    bool isTargeted() const { return targeted; }
    MediaTileGrid* grid() const { return tiles; }
    QToolButton* searchToggle() const { return searchButton; }
    QPushButton* importButton() const { return importer; }
    QWidget* searchPanel() const { return searchView; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void refresh();
    void refreshSearch();
    void showMenu(const QString& sha256, const QPoint& at);

    ShowStore& store;
    std::shared_ptr<MediaPanelState> state;
    std::function<QStringList(QWidget*)> chooseFiles;
    MediaItemMenuHooks itemHooks;
    std::function<QWidget*(QWidget*)> makeSearchPanel;
    std::function<Date()> clock;
    bool targeted = false;

    QLabel* header = nullptr;
    Spinner* spinner = nullptr;
    QToolButton* searchButton = nullptr;
    QPushButton* importer = nullptr;
    QVBoxLayout* searchBox = nullptr;
    QPointer<QWidget> searchView;
    MediaTileGrid* tiles = nullptr;
    QVBoxLayout* problemsBox = nullptr;
};

}  // namespace lumora
