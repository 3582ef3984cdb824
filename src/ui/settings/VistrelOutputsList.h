#pragma once

#include <vector>

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace lumora {

class VistrelLink;

// The outputs the screens app reports, each with its state dot, name, state and frame rate, and
// why it does not run.
class VistrelOutputsList : public QWidget {
    Q_OBJECT
public:
    explicit VistrelOutputsList(VistrelLink* link, QWidget* parent = nullptr);
    void refresh();
    QStringList texts() const;

private:
    QPointer<VistrelLink> link_;
    QVBoxLayout* rows_;
    QLabel* none_;
    struct Row {
        QWidget* line;
        QLabel* dot;
        QLabel* name;
        QLabel* state;
        QLabel* detail;
        int shownState = -1;
    };
    std::vector<Row> rowViews_;
};

}  // namespace lumora
