#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace lumora {

struct ScreenArea;

// The sides of a main screen that edge columns stand on.
enum class EdgeSide { left, right };

// A piece of a main screen with edge columns: the main area, or the n-th column of a side
// counted outwards from the main screen from 1.
struct EdgeColumnPiece {
    bool isMain = true;
    EdgeSide side = EdgeSide::left;
    int n = 0;

    static EdgeColumnPiece main() { return {}; }
    static EdgeColumnPiece column(EdgeSide side, int n) { return {false, side, n}; }

    bool operator==(const EdgeColumnPiece&) const = default;

    // "main"; "left-column" for a side's first column, "left-column-2" and so on for the others.
    QString areaID() const;
    // The piece an area id names; none for any other id ("left-column-1" included).
    static std::optional<EdgeColumnPiece> fromAreaID(const QString& id);
};

// How angled columns stand beside the main screen in the room.
struct EdgeColumnAngling {
    enum class Turn { inward, outward };

    int perSide = 3;
    double gap = 0;      // metres from the main screen's edge to the first column; below 0 counts as 0
    double spacing = 0;  // metres between neighbouring columns; below 0 counts as 0
    double angle = 0;    // degrees each column is turned
    Turn turn = Turn::inward;

    bool operator==(const EdgeColumnAngling&) const = default;
};

// The edge columns a canvas has now, read back from its areas.
struct EdgeColumnLayout {
    int perSide = 0;
    double columnWidth = 0;  // pixels
    double gap = 0;          // pixels
    std::vector<EdgeColumnPiece> order;  // left to right

    bool operator==(const EdgeColumnLayout&) const = default;
};

// The default left-to-right order: the left columns outermost first, main, the right columns.
std::vector<EdgeColumnPiece> edgeColumnOrder(int perSide);
// The main area and its columns laid across a canvas of `width` × `height` pixels, in `order`
// when it holds exactly the pieces of that count, else the default order.
std::vector<ScreenArea> edgeColumnAreas(qint64 width, qint64 height, int perSide, const std::optional<std::vector<EdgeColumnPiece>>& order,
                                        double columnWidth, double gap);
// "a", "a and b", "a, b and c".
QString joinedList(const QStringList& texts);

}  // namespace lumora
