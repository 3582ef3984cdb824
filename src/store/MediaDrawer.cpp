#include <cmath>

#include "model/show/SettingsStore.h"
#include "store/StoreServices.h"

namespace lumora {

MediaDrawer MediaDrawer::loadState(SettingsStore* defaults) {
    MediaDrawer drawer;
    drawer.defaults = defaults;
    if (defaults) {
        if (const QVariant shown = defaults->value(QStringLiteral("mediaDrawerShown")); shown.isValid())
            drawer.shown_ = shown.toBool();
        if (const QVariant height = defaults->value(QStringLiteral("mediaDrawerHeight")); height.isValid()) {
            bool ok = false;
            const double h = height.toDouble(&ok);
            if (ok && std::isfinite(h) && h > 0) drawer.height_ = h;
        }
    }
    return drawer;
}

void MediaDrawer::setShown(bool shown) {
    shown_ = shown;
    if (defaults) defaults->setValue(QStringLiteral("mediaDrawerShown"), shown);
}

void MediaDrawer::setHeight(double height) {
    height_ = height;
    if (defaults) defaults->setValue(QStringLiteral("mediaDrawerHeight"), height);
}

void MediaDrawer::toggle() {
    if (shown_) {
        setShown(false);
        searchText_.clear();
    } else {
        wantsKeyboard_ = false;
        setShown(true);
    }
}

void MediaDrawer::openForSearch() {
    wantsKeyboard_ = true;
    setShown(true);
    ++focus_;
}

}  // namespace lumora
