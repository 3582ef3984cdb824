#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "model/core/Date.h"
#include "ui/scenes/model/ControllerTexts.h"
#include "ui/scenes/model/ServiceRows.h"

class QLabel;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class QVariantAnimation;

namespace lumora {

class FollowHoldButton;
class ScenesPanelHost;
class ServiceRowView;
class TimelineFooter;
class TimelineNextButton;

// The controller's service list: its header, a row per controller scene with the sub-scenes of its
// look, the show's own scenes and the looks kept for other services, and the footer with Next and
// follow/hold. Rebuilt every 5 seconds from the clock and at every store change; what did not
// change is not drawn again.
class ServiceList : public QWidget {
public:
    using Clock = std::function<Date()>;
    ServiceList(ScenesPanelHost* panel, Clock now, QWidget* parent = nullptr);
    ~ServiceList() override;

    void rebuild(bool locked);
    ServiceRows& rows() { return *rows_; }
    const std::vector<ServiceRowView*>& rowViews() const { return views_; }
    QLabel* headerTitle() const { return title_; }
    QLabel* headerCount() const { return count_; }
    QLabel* timesLine() const { return times_; }
    QWidget* groups() const { return groups_; }
    TimelineNextButton* nextButton() const { return next_; }
    FollowHoldButton* followHold() const { return followHold_; }
    // The row's click and menu, as a click on the row would run them.
    void clickRow(const QString& id);
    void openRowMenu(const QString& id, const QPoint& global);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildRows(const std::vector<ServiceRowModel>& models);
    void rebuildFooter(const ControllerTexts::Next& next);
    void scrollToActive(bool animated);

    ScenesPanelHost* panel_;
    Clock now_;
    std::unique_ptr<ServiceRows> rows_;
    std::vector<ServiceRowModel> models_;
    std::vector<ServiceRowView*> views_;
    QScrollArea* scroll_;
    QWidget* content_;
    QVBoxLayout* column_;
    QWidget* header_;
    QLabel* dot_;
    QLabel* title_;
    QLabel* count_;
    QLabel* times_;
    QWidget* groups_ = nullptr;
    QVBoxLayout* footerSlot_;
    TimelineFooter* footer_ = nullptr;
    TimelineNextButton* next_ = nullptr;
    FollowHoldButton* followHold_ = nullptr;
    std::optional<ControllerTexts::Next> builtNext_;
    QTimer* tick_;
    QVariantAnimation* scrollAnimation_;
    bool locked_ = false;
    bool storeChanged_ = true;
    bool builtOnce_ = false;
    bool userScrolled_ = false;  // the operator scrolled since the active row last changed
    std::optional<bool> groupsOpen_;
    std::optional<QString> seenActive_;
};

}  // namespace lumora
