/*
 * Holds the drawer's state and tells observers about it field by field, writing shown and height
 * through to the settings once load has been given a store. The compound operations go through the
 * setters or emit by themselves, and the order of their steps is the order in which observers hear
 * of them. Each field is assigned before its signal, so a listener already reads the new value.
 */
#include "store/MediaDrawer.h"

#include <algorithm>
#include <cmath>

#include "model/show/SettingsStore.h"

namespace lumora {

namespace {

// Renaming either key makes load miss what was stored under the old one.
const QString shownKey = QStringLiteral("mediaDrawerShown");
const QString heightKey = QStringLiteral("mediaDrawerHeight");

// Two empty targets are the same; otherwise canvas and area decide.
bool sameTarget(const std::optional<BackdropTarget>& a, const std::optional<BackdropTarget>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->canvas == b->canvas && a->area == b->area);
}

}  // namespace

QString rawText(MediaDrawerKind kind) {
    switch (kind) {
    case MediaDrawerKind::all: return QStringLiteral("all");
    case MediaDrawerKind::pictures: return QStringLiteral("pictures");
    case MediaDrawerKind::videos: return QStringLiteral("videos");
    case MediaDrawerKind::loops: return QStringLiteral("loops");
    }
    return {};
}

std::optional<MediaDrawerKind> mediaDrawerKindFromText(const QString& text) {
    // Reading goes through rawText, so both directions share one spelling. A new kind has to join
    // this list as well, or its text is not read back.
    for (MediaDrawerKind k : {MediaDrawerKind::all, MediaDrawerKind::pictures, MediaDrawerKind::videos, MediaDrawerKind::loops})
        if (rawText(k) == text) return k;
    return std::nullopt;
}

void MediaDrawer::load(SettingsStore* store) {
    defaults = store;
    if (!defaults) return;
    // An invalid value leaves the field as it is. Nothing is emitted while loading, so observers
    // have to read the state afterwards.
    if (const QVariant shown = defaults->value(shownKey); shown.isValid()) shown_ = shown.toBool();
    if (const QVariant height = defaults->value(heightKey); height.isValid()) {
        bool ok = false;
        const double h = height.toDouble(&ok);
        // Text that is no number, an infinite height, 0 or less is passed over and the height
        // stays as it was.
        if (ok && std::isfinite(h) && h > 0) height_ = h;
    }
}

void MediaDrawer::setShown(bool shown) {
    const bool changes = shown != shown_;
    shown_ = shown;
    if (defaults) defaults->setValue(shownKey, shown);
    if (changes) emit changed(Field::shown);
}

void MediaDrawer::setHeight(double height) {
    // A value that is not a number always counts as a change.
    const bool changes = !(height == height_);
    height_ = height;
    if (defaults) defaults->setValue(heightKey, height);
    if (changes) emit changed(Field::height);
}

void MediaDrawer::setKind(MediaDrawerKind kind) {
    if (kind == kind_) return;
    kind_ = kind;
    emit changed(Field::kind);
}

void MediaDrawer::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    emit changed(Field::text);
}

void MediaDrawer::setLit(const std::optional<QString>& lit) {
    if (lit == lit_) return;
    lit_ = lit;
    emit changed(Field::lit);
}

void MediaDrawer::setTarget(const std::optional<BackdropTarget>& target) {
    const bool changes = !sameTarget(target, target_);
    target_ = target;
    if (changes) emit changed(Field::target);
}

void MediaDrawer::toggle() {
    if (shown_) {
        setShown(false);
        setText({});
        setLit(std::nullopt);
    } else {
        // Cleared before the drawer shows, so whoever reacts to the opening does not take the
        // keyboard.
        if (wantsKeyboard_) {
            wantsKeyboard_ = false;
            emit changed(Field::wantsKeyboard);
        }
        setShown(true);
    }
}

void MediaDrawer::openForSearch() {
    // Set before the focus count grows, so a listener to focus finds it true. The count grows even
    // when the drawer is already open, which makes a repeated request heard.
    if (!wantsKeyboard_) {
        wantsKeyboard_ = true;
        emit changed(Field::wantsKeyboard);
    }
    setShown(true);
    ++focus_;
    emit changed(Field::focus);
}

void MediaDrawer::moveLit(int step, const QStringList& ids) {
    // An empty list would also give the clamp below an upper bound of -1, under its lower one.
    if (ids.isEmpty()) return;
    const qsizetype count = ids.size();
    qsizetype index;
    // A lit id that is not in the list counts as nothing lit.
    if (const qsizetype at = lit_ ? ids.indexOf(*lit_) : -1; at >= 0)
        index = at + step;
    else
        index = step >= 1 ? qsizetype(step) - 1 : count + step;
    // With five ids and nothing lit, step 1 gives 0 and step -1 gives 4; from the last one, step 1
    // gives 5 and is held at 4.
    setLit(ids.at(std::clamp<qsizetype>(index, 0, count - 1)));
}

}  // namespace lumora
