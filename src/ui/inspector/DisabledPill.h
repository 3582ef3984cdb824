#pragma once

#include "ui/kit/QuietButton.h"

class QMenu;

namespace lumora {

class ShowStore;

// The main window's count of disabled fixtures over the stage: hidden while none is disabled,
// its menu enables them all, selects them or enables one. It cannot be opened under the lock.
class DisabledPill : public QuietButton {
    Q_OBJECT
public:
    explicit DisabledPill(ShowStore& store, QWidget* parent = nullptr);

    QMenu* menu() const { return menu_; }
    // Reads the store again (the store's changes call it).
    void refresh();
    // Builds the menu as opening it would.
    void fillMenu();

protected:
    QSize faceSize() const override;
    void paintFace(QPainter& p, const QRectF& face) override;

private:
    ShowStore& store;
    QMenu* menu_;
    QString label;
};

}  // namespace lumora
