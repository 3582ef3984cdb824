#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

class QFrame;
class QHBoxLayout;

namespace lumora {

// The keys a browse search field hands its owner before it acts on them itself.
struct BrowseKey {
    enum class Kind { enter, up, down, escape, edit, entered, left };
    Kind kind = Kind::enter;
    bool command = false;  // Ctrl
    bool option = false;   // Alt
    bool operator==(const BrowseKey&) const = default;
};

// A search field that tells its owner of Return (with Ctrl and Alt), the arrows, Escape and
// Ctrl+E, and of taking and giving up the keyboard; a key the owner handles goes no further.
class BrowseSearchField : public QLineEdit {
    Q_OBJECT

public:
    using KeyHandler = std::function<bool(const BrowseKey&)>;
    explicit BrowseSearchField(QWidget* parent = nullptr);
    void setKeyHandler(KeyHandler handler) { onKey = std::move(handler); }
    // Takes the keyboard when `request` differs from the last one acted on.
    void requestFocus(int request);
    void setFocusRequestSeen(int request) { seenRequest = request; }

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // The key's meaning to the owner; none for keys the field keeps.
    static std::optional<BrowseKey> browseKey(const QKeyEvent* e);
    bool tell(const BrowseKey& key) { return onKey ? onKey(key) : false; }

    KeyHandler onKey;
    int seenRequest = 0;
};

// The rounded search box: a magnifier and the field, in a row the owner may add to.
struct BrowseSearchBox {
    QFrame* box = nullptr;
    QHBoxLayout* row = nullptr;
    BrowseSearchField* field = nullptr;
};
BrowseSearchBox makeBrowseSearchBox(QWidget* parent, double fontSize, int symbolSize, int verticalMargin);

// Tiles in as many 176-wide columns as fit, 8 apart, or in a fixed number of columns sharing the
// width; its height follows its width.
class BrowseGrid : public QWidget {
public:
    explicit BrowseGrid(QWidget* parent = nullptr);
    void setTiles(const std::vector<QWidget*>& tiles);
    void setColumns(std::optional<int> columns);
    const std::vector<QWidget*>& tiles() const { return children_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {176, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    int place(int width, bool move) const;
    std::vector<QWidget*> children_;
    std::optional<int> fixedColumns;
};

// One line of plain text cut in its middle where the room runs out; it gives way first in a row.
class MiddleElidedLabel : public QLabel {
public:
    explicit MiddleElidedLabel(QWidget* parent = nullptr);
    void setFullText(const QString& text);
    const QString& fullText() const { return full; }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void refit();
    QString full;
};

// The strip on the drawer's top edge: dragging it up makes the drawer taller.
class DrawerResizeBar : public QWidget {
public:
    // `height` reads the drawer's height, `setHeight` writes a new one while the drag goes on.
    DrawerResizeBar(std::function<double()> height, std::function<void(double)> setHeight, double minHeight,
                    double maxHeight, QWidget* parent = nullptr);
    // The height a drag of `dy` (down positive) gives from `start`.
    static double draggedHeight(double start, double dy, double minHeight, double maxHeight);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::function<double()> height;
    std::function<void(double)> setHeight;
    double minHeight;
    double maxHeight;
    std::optional<double> dragStart;
    double pressY = 0;
};

}  // namespace lumora
