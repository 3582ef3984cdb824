#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtGlobal>

#include "model/json/Json.h"
#include "model/screens/ScreenColor.h"
#include "model/screens/ScreenFit.h"
#include "model/screens/EdgeColumns.h"
#include "model/screens/ScreenGeometry.h"
#include "model/screens/ScreenPlane.h"
#include "model/screens/ScreenSample.h"
#include "model/geometry/Vec3.h"

namespace lumora {

struct PatchedFixture;
struct ScreenProblem;
struct Stage;

// Where a canvas stands in the room: the middle of its face in metres, its width, its turn in degrees.
struct ScreenPlacement {
    Vec3 center{0, 3, -4};
    double width = 6;
    double yaw = 0;

    bool operator==(const ScreenPlacement&) const = default;

    // The plane of a whole canvas of `size` pixels; its height follows from the width.
    ScreenPlane plane(const ScreenSize& size) const;
    // The room point of a canvas pixel.
    Vec3 point(double x, double y, const ScreenSize& size) const;
    // The plane of a pixel rectangle of the canvas.
    ScreenPlane areaPlane(const ScreenRect& rect, const ScreenSize& size) const;
    // The canvas pixel under a room point, as ScreenPlane::pixel gives it, without building the plane.
    std::optional<ScreenPixel> pixel(const Vec3& at, double within, const ScreenSize& size) const;
    // Whether the canvas still stands where the video-wall template guessed: its bottom edge 0.6 m
    // above the deck, 0.15 m in front of the back of the stage (across is not looked at).
    bool isGuessedSpot(const ScreenSize& size, const Stage& stage) const;
};

// An area's own place in the room, off its canvas's plane.
struct ScreenAreaPlacement {
    Vec3 center{0, 3, -4};
    double width = 1;
    double height = 1;
    double yaw = 0;
    double pitch = 0;
    double roll = 0;

    bool operator==(const ScreenAreaPlacement&) const = default;

    // Carried along with its canvas from one placement to another: turned about the vertical
    // through the old canvas centre by the change of yaw, and moved with the centre.
    ScreenAreaPlacement movedWithCanvas(const ScreenPlacement& from, const ScreenPlacement& to) const;
};

// A named rectangle of a canvas where the words-and-pictures app may (or may not) draw.
struct ScreenArea {
    enum class Content { allowed, excluded };

    struct ContentChoice {
        const char* use;
        const char* title;
    };

    QString id;
    QString name;
    ScreenRect rect;  // canvas pixels
    Content content = Content::allowed;
    ScreenFit fit = ScreenFit::fit;
    QStringList uses;  // empty: anything
    std::optional<ScreenAreaPlacement> placement;

    bool operator==(const ScreenArea&) const = default;

    // The known uses with their titles, in the order they are offered.
    static const std::array<ContentChoice, 6> contentChoices;
    // The title of a known use; any other use is its own title.
    static QString title(const QString& use);
};

// A picture plane that a set of screens shows together, in its own pixels.
struct ScreenCanvas {
    QString id;
    QString name;
    ScreenSize size;
    std::vector<ScreenArea> areas;
    bool backdrop = true;  // false: the canvas only carries words and pictures
    ScreenColor background{0, 0, 0, 1};
    std::optional<ScreenPlacement> placement;  // none: not in the room

    bool operator==(const ScreenCanvas&) const = default;

    const ScreenArea* area(const QString& id) const;

    // Room planes (ScreenPlanes.cpp).
    // One entry of `planes()`: an area, or (null) the whole canvas.
    struct AreaPlane {
        const ScreenArea* area = nullptr;
        ScreenPlane plane;
    };
    // The area's plane: its own placement, else its rectangle on the placed canvas; else none.
    std::optional<ScreenPlane> plane(const ScreenArea& area) const;
    // With an area placed on its own: every area with a size that has a plane; else the whole
    // placed canvas; else nothing. Valid while the canvas is unchanged.
    std::vector<AreaPlane> planes() const;
    bool hasPlacedAreas() const;
    // The placement an area takes when it is placed on its own: where it is now.
    ScreenAreaPlacement ownPlacement(const ScreenArea& area, const Stage& stage) const;

    // Edge columns (EdgeColumns.cpp).
    std::optional<EdgeColumnLayout> edgeColumnLayout() const;
    // The areas that are edge columns, in canvas order; not the main area.
    std::vector<ScreenArea> edgeColumnPieces() const;
    // Why the columns cannot be angled, in the operator's words; none when they can.
    std::optional<QString> edgeColumnProblem(int perSide) const;
    // The room placement of each column area by id; none when edgeColumnProblem has a sentence.
    std::optional<std::map<QString, ScreenAreaPlacement>> angledEdgeColumns(const EdgeColumnAngling& angling) const;
    // The area whose face a room point lies on within `within` metres, the nearest first.
    const ScreenArea* area(const Vec3& at, double within) const;
    // Called on the canvas before its areas `moved` were re-placed: the fixtures set into them,
    // carried to the same spot of the picture on `after`, as far in front, turned with them.
    std::vector<PatchedFixture> edgeColumnFixtureMoves(const std::vector<PatchedFixture>& fixtures,
                                                       const std::set<QString>& moved, const ScreenCanvas& after) const;

    // Edits the store makes (ScreenCanvasEdits.cpp).
    void appendArea(ScreenArea area);
    // The first area with `id` (else the area's own id) becomes `area`; no such area: no change.
    void replaceArea(const ScreenArea& area, const std::optional<QString>& id = std::nullopt);
    void removeArea(const QString& id);
    void setAreaPlacement(const std::optional<ScreenAreaPlacement>& placement, const QString& id);
    // With carry, areas placed on their own keep where they stand relative to the canvas.
    void setPlacement(const std::optional<ScreenPlacement>& placement, bool carryPlacedAreas);
    void setAreaPlacements(const std::map<QString, std::optional<ScreenAreaPlacement>>& placements);
    // Lays the main area and its columns across the picture; areas that stay keep all but their rect.
    void setEdgeColumns(int perSide, double columnWidth, double gap);
    void setMainWithEdgeColumns();
};

// The hardware or stream behind an output or input.
struct ScreenDevice {
    enum class Kind { display, deckLink, ndi, preview };

    Kind kind = Kind::preview;
    std::optional<QString> name;
    std::optional<qint64> port;  // a DeckLink connector, counted from 1
    // The connectors a DeckLink card has at most: SDI 1 to SDI 8.
    static constexpr qint64 kDeckLinkPorts = 8;

    bool operator==(const ScreenDevice&) const = default;

    // The device in a few words: "the display “Left”", "DeckLink port 2", "NDI", "a preview".
    QString summary() const;
};

// Which canvas goes where in an output's picture.
struct ScreenSlice {
    QString canvas;
    std::optional<ScreenRect> from;  // canvas pixels; none: the whole canvas
    std::optional<ScreenRect> to;    // output pixels; none: the whole picture
    ScreenFit fit = ScreenFit::fit;

    bool operator==(const ScreenSlice&) const = default;
};

// A part of the picture an output can leave out.
enum class ScreenPart { backdrop, words, lowerThirds };

// What an output carries when it carries less than everything.
struct ScreenFeed {
    std::vector<ScreenPart> leaveOut;  // each part at most once
    bool fillWithVideo = false;
    ScreenFit videoFit = ScreenFit::fit;

    bool operator==(const ScreenFeed&) const = default;
};

// What an output shows between videos.
enum class ScreenIdle { backdrop, black };

// A video signal the screens app sends.
struct ScreenOutput {
    QString id;
    QString name;
    ScreenDevice device{ScreenDevice::Kind::preview, std::nullopt, std::nullopt};
    ScreenSize size;
    double frameRate = 60;
    std::vector<ScreenSlice> slices;
    bool enabled = true;
    std::optional<ScreenFeed> feed;  // none: carries everything

    bool operator==(const ScreenOutput&) const = default;

    // What the output's feed carries, in the operator's words.
    QString feedSummary() const;
    bool isFilledWithVideo() const { return feed && feed->fillWithVideo; }
};

// Live video coming in, which a look can put on a canvas.
struct ScreenInput {
    QString id;
    QString name;
    ScreenDevice device{ScreenDevice::Kind::deckLink, std::nullopt, std::nullopt};

    bool operator==(const ScreenInput&) const = default;
};

// The screens layout: saved with the show and sent whole to the screens app.
struct ScreenLayout {
    qint64 version = 1;
    qint64 revision = 0;  // raised by one after each edit that changes the layout
    std::vector<ScreenCanvas> canvases;
    std::vector<ScreenOutput> outputs;
    std::vector<ScreenInput> inputs;

    bool operator==(const ScreenLayout&) const = default;

    // The first element of the one list whose id equals `id`, or null.
    const ScreenCanvas* canvas(const QString& id) const;
    const ScreenOutput* output(const QString& id) const;
    const ScreenInput* input(const QString& id) const;

    // The first enabled output whose picture is exactly the canvas: the canvas's size, one slice
    // of it, taken whole and drawn over the whole frame. None when no output is.
    static std::optional<ScreenOutput> wholeCanvasOutput(const std::vector<ScreenOutput>& outputs, const ScreenCanvas& canvas);

    // A new id made from a name, unlike every id in `existing`.
    static QString uniqueID(const QString& name, const QSet<QString>& existing);

    // Whether any of the canvases has a plane in the room.
    static bool anyInRoom(const std::vector<ScreenCanvas>& canvases);
    // Where each fixture samples the nearest screen within `within` metres; none for a fixture
    // near no screen (ScreenSampling.cpp).
    static std::vector<ScreenSamplePoint> samplePoint(const std::vector<PatchedFixture>& fixtures,
                                                      const std::vector<ScreenCanvas>& canvases, double within,
                                                      double radius);
    // A cell point's id read back: "<fixture UUID>#<cell>".
    struct CellSampleID {
        QUuid fixture;
        int cell = 0;
        bool operator==(const CellSampleID&) const = default;
    };
    static std::optional<CellSampleID> parseCellSampleID(const QString& id);

    // Everything that keeps the layout from working as drawn, in a fixed order; the floor rule
    // only with a stage (ScreenProblems.cpp).
    std::vector<ScreenProblem> problems(const Stage* stage = nullptr) const;
    // The room rules of `problems`: areas placed on their own with no size or running into
    // other screens, and screens below the floor.
    static void roomProblems(const Stage* stage, const std::vector<ScreenCanvas>& canvases,
                             std::vector<ScreenProblem>& problems);
};

inline constexpr std::array<json::EnumName<ScreenArea::Content>, 2> screenAreaContentNames{{
    {ScreenArea::Content::allowed, "allowed"},
    {ScreenArea::Content::excluded, "excluded"},
}};

inline constexpr std::array<json::EnumName<ScreenDevice::Kind>, 4> screenDeviceKindNames{{
    {ScreenDevice::Kind::display, "display"},
    {ScreenDevice::Kind::deckLink, "deckLink"},
    {ScreenDevice::Kind::ndi, "ndi"},
    {ScreenDevice::Kind::preview, "preview"},
}};

inline constexpr std::array<json::EnumName<ScreenPart>, 3> screenPartNames{{
    {ScreenPart::backdrop, "backdrop"},
    {ScreenPart::words, "words"},
    {ScreenPart::lowerThirds, "lowerThirds"},
}};

inline constexpr std::array<json::EnumName<ScreenIdle>, 2> screenIdleNames{{
    {ScreenIdle::backdrop, "backdrop"},
    {ScreenIdle::black, "black"},
}};

QJsonValue toJson(const ScreenPlacement& p);
QJsonValue toJson(const ScreenAreaPlacement& p);
QJsonValue toJson(const ScreenArea& a);
QJsonValue toJson(const ScreenCanvas& c);
QJsonValue toJson(const ScreenDevice& d);
QJsonValue toJson(const ScreenSlice& s);
QJsonValue toJson(const ScreenFeed& f);
QJsonValue toJson(const ScreenOutput& o);
QJsonValue toJson(const ScreenInput& i);
QJsonValue toJson(const ScreenLayout& l);

// Records with an id (or a slice's canvas) fail without it; the rest fail only for a value that
// is not an object. Every other bad value takes its default and is reported.
ScreenPlacement screenPlacementFromJson(const QJsonValue& v);
ScreenAreaPlacement screenAreaPlacementFromJson(const QJsonValue& v);
ScreenArea screenAreaFromJson(const QJsonValue& v);
ScreenCanvas screenCanvasFromJson(const QJsonValue& v);
ScreenDevice screenDeviceFromJson(const QJsonValue& v);
ScreenSlice screenSliceFromJson(const QJsonValue& v);
ScreenFeed screenFeedFromJson(const QJsonValue& v);
ScreenOutput screenOutputFromJson(const QJsonValue& v);
ScreenInput screenInputFromJson(const QJsonValue& v);
ScreenLayout screenLayoutFromJson(const QJsonValue& v);

}  // namespace lumora
