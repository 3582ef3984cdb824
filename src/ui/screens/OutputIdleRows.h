#pragma once

#include <vector>

#include <QString>
#include <QWidget>

#include "model/screens/ScreenLayout.h"

class QAbstractButton;
class QComboBox;
class QVBoxLayout;

namespace lumora {

class ShowStore;

// Per output a content video fills, what the look being edited shows between videos: the backdrop
// or black; then each black the look still keeps for an output no video fills now, to clear.
// Takes no room when there is neither.
class OutputIdleRows : public QWidget {
    Q_OBJECT
public:
    explicit OutputIdleRows(ShowStore& store, QWidget* parent = nullptr);

    struct Row {
        QString output;
        bool filled = true;            // a video-filled row; else a left-over black
        QComboBox* menu = nullptr;     // filled rows: 0 the backdrop, 1 black
        QAbstractButton* clear = nullptr;  // left-over rows
        QWidget* widget = nullptr;
    };
    const std::vector<Row>& rows() const { return rows_; }
    bool isShowing() const { return !rows_.empty(); }

    static QString idleTitle(ScreenIdle idle);
    static QString rowTip(const QString& name);
    static QString leftOverText(const QString& name);
    static QString leftOverTip(const QString& name);

    void refresh();

private:
    QWidget* filledRow(const ScreenOutput& output, bool black, Row& row);
    QWidget* leftOverRow(const ScreenOutput& output, Row& row);

    ShowStore& store;
    QVBoxLayout* column_;
    std::vector<Row> rows_;
};

}  // namespace lumora
