#pragma once

#include <functional>
#include <vector>

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace lumora {

class StatusPill;
class VistrelLink;

// The state of the link to the screens app in a sentence, what it is doing, its outputs and the
// next step as buttons. The compact form (the pill's popover) adds the update row, "Pair…" and
// "Settings…", which open the settings at the Screens tab.
class VistrelStatusPanel : public QWidget {
    Q_OBJECT
public:
    VistrelStatusPanel(VistrelLink* link, bool compact, std::function<void()> openSettings = {}, QWidget* parent = nullptr);
    void refresh();

    StatusPill* statusPill() const { return pill_; }
    QString headlineText() const;
    // Every text drawn now, top to bottom, buttons' titles left out.
    QStringList texts() const;
    // The buttons' titles, in order.
    QStringList buttonTitles() const;
    QPushButton* button(const QString& title) const;

private:
    QPointer<VistrelLink> link_;
    bool compact_;
    std::function<void()> openSettings_;
    void rebuildButtons(const std::vector<int>& buttons);

    QVBoxLayout* rows_;
    StatusPill* pill_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* headline_ = nullptr;
    QWidget* problem_ = nullptr;
    QWidget* claimProblem_ = nullptr;
    QWidget* media_ = nullptr;
    QLabel* owner_ = nullptr;
    QLabel* backdrop_ = nullptr;
    QWidget* outputs_ = nullptr;
    QWidget* update_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    std::vector<int> shownButtons_;
};

}  // namespace lumora
