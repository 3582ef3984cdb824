#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "model/json/Json.h"
#include "model/screens/ScreenColor.h"
#include "model/screens/ScreenFit.h"
#include "model/screens/ScreenGeometry.h"
#include "model/geometry/Vec3.h"

namespace lumora {

// Where a canvas stands in the room: the middle of its face in metres, its width, its turn in degrees.
struct ScreenPlacement {
    Vec3 center{0, 3, -4};
    double width = 6;
    double yaw = 0;

    bool operator==(const ScreenPlacement&) const = default;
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
};

// The hardware or stream behind an output or input.
struct ScreenDevice {
    enum class Kind { display, deckLink, ndi, preview };

    Kind kind = Kind::preview;
    std::optional<QString> name;
    std::optional<qint64> port;  // a DeckLink connector, counted from 1

    bool operator==(const ScreenDevice&) const = default;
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

    // A new id made from a name, unlike every id in `existing`.
    static QString uniqueID(const QString& name, const QSet<QString>& existing);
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
