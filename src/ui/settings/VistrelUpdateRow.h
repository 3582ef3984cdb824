#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace lumora {

class VistrelLink;

// The screens app's release state and the way to update it. The compact form (in the pill's
// panel) draws only an update that is out; the full form (the Screens tab) always says something.
class VistrelUpdateRow : public QWidget {
    Q_OBJECT
public:
    VistrelUpdateRow(VistrelLink* link, bool compact, QWidget* parent = nullptr);
    void refresh();
    // Every text drawn now, top to bottom.
    QStringList texts() const;
    QPushButton* checkButton() const { return check_; }
    QPushButton* updateButton() const { return update_; }

private:
    QPointer<VistrelLink> link_;
    bool compact_;
    QVBoxLayout* rows_;
    QPushButton* check_ = nullptr;
    QPushButton* update_ = nullptr;
};

}  // namespace lumora
