#pragma once

#include <functional>

#include <QPointer>

#include "ui/kit/QuietButton.h"
#include "ui/kit/StatusLevel.h"

class QFrame;

namespace lumora {

class ShowStore;
class VistrelLink;
class VistrelStatusPanel;

// The top bar's word on the screens app: its state in two or three words at a level's colour; a
// click opens the compact status panel below it. Shown only while the screens matter: a place is
// chosen and the show has outputs, or the app is connected.
class ScreensPill : public QuietButton {
    Q_OBJECT
public:
    ScreensPill(VistrelLink* link, ShowStore* store, std::function<void()> openSettings, QWidget* parent = nullptr);
    ~ScreensPill() override;

    void refresh();
    const StatusPillFace& face() const { return face_; }
    // The top bar shows it now.
    bool wantsShowing() const { return wanted_; }

    void togglePopover();
    bool isShowingPopover() const;
    // The popover's panel while it is open.
    VistrelStatusPanel* popoverPanel() const;

protected:
    QSize faceSize() const override;
    void paintFace(QPainter& p, const QRectF& face) override;

private:
    QPointer<VistrelLink> link_;
    ShowStore* store_;
    std::function<void()> openSettings_;
    StatusPillFace face_;
    bool wanted_ = false;
    QPointer<QFrame> popover_;
};

}  // namespace lumora
