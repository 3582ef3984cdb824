/*
 * Edits the show's screen layout: canvases with their areas, outputs with their slices, and
 * inputs. The editing methods work on a copy of the layout and hand it to commitScreens, which
 * compares it with the stored one, writes it in a single show change, pushes it on and schedules a
 * save. Edits to one canvas go through updateCanvas, which ends in commitScreens as well. Where a
 * canvas id changes or a new output takes an id, the backdrops in Blind and in the show are
 * rewritten along with the layout.
 */
#include "store/ShowStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/core/Blanks.h"
#include "store/BackdropRetargets.h"

namespace lumora {

namespace {

// Collects the ids in use, so that uniqueID can pick one that is not among them.
template <class T>
QSet<QString> idSet(const std::vector<T>& list) {
    QSet<QString> ids;
    for (const T& x : list) ids.insert(x.id);
    return ids;
}

// Returns a pointer into the list itself, so writing through it edits the layout copy. It is null
// when the id is unknown, and it must not be kept once the vector changes size.
template <class T>
T* firstWithID(std::vector<T>& list, const QString& id) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const T& x) { return x.id == id; });
    return it == list.end() ? nullptr : &*it;
}

// A number typed or sent for a rect; NaN counts as 0.
double rectNumber(double v) { return std::isnan(v) ? 0 : v; }

}  // namespace

// Canvases and areas with a placement hold their own centers, so both are moved by the same
// vector. Those without one have no center to move and are left alone.
void ShowStore::shiftScreens(const Vec3& move) {
    ScreenLayout screens = show().screens;
    for (ScreenCanvas& canvas : screens.canvases) {
        if (canvas.placement) canvas.placement->center = canvas.placement->center + move;
        for (ScreenArea& area : canvas.areas)
            if (area.placement) area.placement->center = area.placement->center + move;
    }
    commitScreens(screens);
}

// Compares content but not the revision, so an edit that changes nothing raises no revision,
// pushes nothing and saves nothing. It also skips alsoInShow, so a caller whose extra work matters
// without a layout change has to handle that case itself, as changeCanvasID does.
void ShowStore::commitScreens(const ScreenLayout& changed, const std::function<void(ShowFile&)>& alsoInShow) {
    const ScreenLayout& stored = show().screens;
    if (changed.canvases == stored.canvases && changed.outputs == stored.outputs && changed.inputs == stored.inputs)
        return;
    changeShow([&](ShowFile& show) {
        // Runs inside the same changeShow as the layout, so the show never holds the new layout
        // with the old backdrops between two changes.
        if (alsoInShow) alsoInShow(show);
        ScreenLayout& screens = show.screens;
        // A revision read from a file may already stand at the top; it stays there rather than wrap.
        if (screens.revision < std::numeric_limits<qint64>::max()) ++screens.revision;
        // The lists are copied one by one because the revision in the caller's copy is ignored;
        // the stored one counts on from where it stands.
        screens.canvases = changed.canvases;
        screens.outputs = changed.outputs;
        screens.inputs = changed.inputs;
    });
    pushRig();
    pushScreens();
    scheduleSave();
}

ScreenCanvas ShowStore::addCanvas(const QString& name, qint64 width, qint64 height) {
    ScreenLayout screens = show().screens;
    ScreenCanvas canvas;
    canvas.id = ScreenLayout::uniqueID(name, idSet(screens.canvases));
    canvas.name = name;
    canvas.size = {width, height};
    screens.canvases.push_back(canvas);
    commitScreens(screens);
    return canvas;
}

ScreenOutput ShowStore::addOutput(const QString& name, const ScreenDevice& device, qint64 width, qint64 height) {
    ScreenLayout screens = show().screens;
    ScreenOutput output;
    output.id = ScreenLayout::uniqueID(name, idSet(screens.outputs));
    output.name = name;
    output.device = device;
    output.size = {width, height};
    screens.outputs.push_back(output);
    // Black left in the looks by an earlier output of this id must not reach the new one; the
    // looks change within the layout's own change.
    const retargets::TargetRule rule = retargets::droppingOutput(output.id);
    // Blind is handled apart from the show: its look is copied out, rewritten and set again, while
    // applyToShow below covers the show.
    if (std::optional<LookState> b = blind()) {
        retargets::applyToLook(b->backdrops, rule);
        setBlind(std::move(b));
    }
    commitScreens(screens, [&](ShowFile& s) { retargets::applyToShow(s, rule); });
    return output;
}

ScreenInput ShowStore::addInput(const QString& name, const ScreenDevice& device) {
    ScreenLayout screens = show().screens;
    ScreenInput input{ScreenLayout::uniqueID(name, idSet(screens.inputs)), name, device};
    screens.inputs.push_back(input);
    commitScreens(screens);
    return input;
}

// Fits the requested rect into the canvas and rounds it to whole numbers. The size is limited
// first, because the room left for x and y depends on it. On a canvas 1920 wide, x 1800 with width
// 400 keeps the width and moves x to 1520; width 3000 becomes 1920 and puts x at 0. Negative sizes
// end as 0. Returns nothing when the canvas is unknown.
std::optional<ScreenArea> ShowStore::addArea(const QString& canvasID, const QString& name, const ScreenRect& rect) {
    const ScreenCanvas* canvas = show().screens.canvas(canvasID);
    if (!canvas) return std::nullopt;
    const double w = double(canvas->size.width), h = double(canvas->size.height);
    const double width = std::round(std::min(w, rectNumber(rect.width)));
    const double height = std::round(std::min(h, rectNumber(rect.height)));
    ScreenArea area;
    area.id = ScreenLayout::uniqueID(name, idSet(canvas->areas));
    area.name = name;
    area.rect = {std::round(std::min(std::max(rectNumber(rect.x), 0.0), w - width)),
                 std::round(std::min(std::max(rectNumber(rect.y), 0.0), h - height)), std::max(width, 0.0), std::max(height, 0.0)};
    updateCanvas(canvasID, [&](ScreenCanvas& c) { c.appendArea(area); });
    return area;
}

// Renames a canvas and whatever refers to it by id: the slices of the outputs, and the backdrops
// in Blind and in the show. It refuses an id that is blank after trimming, unchanged or already
// taken by another canvas, since lookups by id stop at the first match.
bool ShowStore::changeCanvasID(const QString& canvasID, const QString& newID) {
    const QString id = trimBlanks(newID).toString();
    if (id.isEmpty() || id == canvasID || show().screens.canvas(id)) return false;
    ScreenLayout screens = show().screens;
    if (ScreenCanvas* canvas = firstWithID(screens.canvases, canvasID)) canvas->id = id;
    for (ScreenOutput& output : screens.outputs)
        for (ScreenSlice& slice : output.slices)
            if (slice.canvas == canvasID) slice.canvas = id;
    const retargets::TargetRule rule = retargets::renamingCanvas(canvasID, id);
    // Nothing in the layout carried the old id, neither a canvas nor a slice. commitScreens would
    // return early and skip the backdrops, so they are rewritten directly.
    if (screens == show().screens) {
        rewriteRenamedCanvasBackdrops(canvasID, id);
        return true;
    }
    if (std::optional<LookState> b = blind()) {
        retargets::applyToLook(b->backdrops, rule);
        setBlind(std::move(b));
    }
    commitScreens(screens, [&](ShowFile& s) { retargets::applyToShow(s, rule); });
    return true;
}

// The change runs on a copy, so the stored canvas stays untouched until commitScreens. An unknown
// id does nothing, and the callback is not called.
void ShowStore::updateCanvas(const QString& canvasID, const std::function<void(ScreenCanvas&)>& change) {
    ScreenLayout screens = show().screens;
    ScreenCanvas* canvas = firstWithID(screens.canvases, canvasID);
    if (!canvas) return;
    change(*canvas);
    commitScreens(screens);
}

// The whole output is overwritten, its id included. To change the id, pass the old one in
// replacing; without it the output is looked up by the id it carries. An unknown id adds nothing.
void ShowStore::updateOutput(const std::optional<QString>& replacing, const ScreenOutput& output) {
    ScreenLayout screens = show().screens;
    ScreenOutput* stored = firstWithID(screens.outputs, replacing.value_or(output.id));
    if (!stored) return;
    *stored = output;
    commitScreens(screens);
}

void ShowStore::updateInput(const std::optional<QString>& replacing, const ScreenInput& input) {
    ScreenLayout screens = show().screens;
    ScreenInput* stored = firstWithID(screens.inputs, replacing.value_or(input.id));
    if (!stored) return;
    *stored = input;
    commitScreens(screens);
}

void ShowStore::removeCanvas(const QString& canvasID) {
    ScreenLayout screens = show().screens;
    std::erase_if(screens.canvases, [&](const ScreenCanvas& c) { return c.id == canvasID; });
    // Slices of the removed canvas go in the same commit, so no output keeps a slice naming it.
    for (ScreenOutput& output : screens.outputs)
        std::erase_if(output.slices, [&](const ScreenSlice& s) { return s.canvas == canvasID; });
    commitScreens(screens);
}

void ShowStore::removeOutput(const QString& outputID) {
    ScreenLayout screens = show().screens;
    std::erase_if(screens.outputs, [&](const ScreenOutput& o) { return o.id == outputID; });
    commitScreens(screens);
}

void ShowStore::removeInput(const QString& inputID) {
    ScreenLayout screens = show().screens;
    std::erase_if(screens.inputs, [&](const ScreenInput& i) { return i.id == inputID; });
    commitScreens(screens);
}

void ShowStore::addSlice(const QString& outputID, const QString& canvasID, bool fitted, const ScreenCanvas& canvas) {
    ScreenLayout screens = show().screens;
    ScreenOutput* output = firstWithID(screens.outputs, outputID);
    if (!output) return;
    // The first slice sets the picture: a fitted canvas goes into HD, any other at its own size.
    if (output->slices.empty()) output->size = fitted ? ScreenSize{1920, 1080} : canvas.size;
    // The canvas argument supplies just the size; the slice refers to the canvas by canvasID.
    // Later slices leave the output's size as the first one set it.
    output->slices.push_back({canvasID, std::nullopt, std::nullopt, fitted ? ScreenFit::fit : ScreenFit::none});
    commitScreens(screens);
}

// Turning placement on stores the area's present position as its own; turning it off passes no
// placement. The placement is worked out before updateCanvas, while the pointers into the stored
// show still hold.
void ShowStore::setAreaPlaced(const QString& areaID, const QString& canvasID, bool placed) {
    const ScreenCanvas* canvas = show().screens.canvas(canvasID);
    const ScreenArea* area = canvas ? canvas->area(areaID) : nullptr;
    if (!area) return;
    // Placed on its own, the area starts where it stands now.
    const std::optional<ScreenAreaPlacement> placement =
        placed ? std::optional(canvas->ownPlacement(*area, show().stage)) : std::nullopt;
    updateCanvas(canvasID, [&](ScreenCanvas& c) { c.setAreaPlacement(placement, areaID); });
}

// Replaces the center and keeps width and yaw. A canvas without a placement is ignored, so a move
// never places one.
void ShowStore::moveCanvasInRoom(const QString& canvasID, bool carryPlacedAreas, const Vec3& center) {
    const ScreenCanvas* canvas = show().screens.canvas(canvasID);
    if (!canvas || !canvas->placement) return;
    const ScreenPlacement moved{center, canvas->placement->width, canvas->placement->yaw};
    updateCanvas(canvasID, [&](ScreenCanvas& c) { c.setPlacement(moved, carryPlacedAreas); });
}

void ShowStore::moveAreaInRoom(const QString& areaID, const QString& canvasID, const Vec3& center) {
    const ScreenCanvas* canvas = show().screens.canvas(canvasID);
    const ScreenArea* area = canvas ? canvas->area(areaID) : nullptr;
    if (!area || !area->placement) return;
    ScreenAreaPlacement moved = *area->placement;
    moved.center = center;
    updateCanvas(canvasID, [&](ScreenCanvas& c) { c.setAreaPlacement(moved, areaID); });
}

// Replaces all three lists at once but starts from the stored layout, so the rest of it is kept.
// Lists equal to the stored ones change nothing.
void ShowStore::setScreens(std::vector<ScreenCanvas> canvases, std::vector<ScreenOutput> outputs, std::vector<ScreenInput> inputs) {
    ScreenLayout screens = show().screens;
    screens.canvases = std::move(canvases);
    screens.outputs = std::move(outputs);
    screens.inputs = std::move(inputs);
    commitScreens(screens);
}

}  // namespace lumora
