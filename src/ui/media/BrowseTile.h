#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "model/media/IndexedMedia.h"
#include "ui/media/HotStateBadge.h"

namespace lumora {

// What one result tile shows; the owner fills it.
struct BrowseTile {
    QString title;
    QString detail;
    std::optional<QString> line;
    QString symbol;
    QColor color;
    std::optional<QImage> thumbnail;
    std::optional<QString> badge;
    std::optional<QString> problem;
    bool isUp = false;
    bool picked = false;
    std::optional<double> width;
    bool fitsPicture = false;
    int detailLines = 1;

    // Over the picture: the length, the loop mark, the copy veil.
    std::optional<QString> durationBadge;
    bool loops = false;
    bool veiled = false;
    // At the bottom leading corner: whether a share's file has its copy on this computer.
    std::optional<HotStateBadgeLook> hotBadge;

    bool operator==(const BrowseTile&) const = default;
};

// A found file's tile, as the drawer and the search panel show it: its name, why it was found (or,
// found for no reason given, `detail`), the index's picture of it, its length and loop marks.
BrowseTile foundFileTile(const IndexedMedia& item, const QString& detail, const QStringList& reasons,
                         const std::optional<QString>& thumbnail, bool lit, bool veiled);

// A result tile of the library drawer and the search panel: a picture 72 high, its title and one
// line below; clicks, double-clicks, drags and menus go to the owner's callbacks.
class BrowseTileView : public QWidget {
    Q_OBJECT

public:
    static constexpr int tileWidth = 176;

    explicit BrowseTileView(QString id, QWidget* parent = nullptr);
    const QString& id() const { return id_; }
    const BrowseTile& tile() const { return tile_; }
    void setTile(BrowseTile tile);
    // The text a drag carries; none: the tile is not dragged.
    void setDragText(std::optional<QString> text) { dragText = std::move(text); }
    // A small widget of the owner's in a corner of the picture, 3 in from its edges; the tile
    // takes it as its child.
    void addMark(QWidget* mark, Qt::Alignment corner);

    QSize sizeHint() const override;

signals:
    void clicked(const QString& id);
    void doubleClicked(const QString& id);
    void menuAsked(const QString& id, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void placeMarks();

    QString id_;
    BrowseTile tile_;
    std::optional<QString> dragText;
    QPoint pressAt;
    std::vector<std::pair<QWidget*, Qt::Alignment>> marks;
};

}  // namespace lumora
