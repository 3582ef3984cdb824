#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QStaticText>
#include <QWidget>

#include "dmx/Bytes.h"
#include "dmx/DMXMonitorModel.h"
#include "model/show/ShowFile.h"
#include "ui/stage/view/EngineFrameWatch.h"

class QComboBox;
class QLabel;
class QTimer;

namespace lumora {

class LightingEngine;
class DMXMonitorGrid;
class DMXMonitorRows;

// The 512 slots of one universe as a grid, with the fixture and channel behind each slot. It shows
// what the engine last rendered, whether or not output is on, and changes nothing but itself.
class DMXMonitorView : public QWidget {
    Q_OBJECT
public:
    explicit DMXMonitorView(int columns = 32, QWidget* parent = nullptr);

    void setShow(const ShowFile& show);
    // The last frame's 512 values of a universe, copied under the engine's lock; read at most
    // every 0.05 s while shown and the values change.
    void setValuesSource(std::function<Bytes(int universe)> source);
    // Reads the values again, as the timer does.
    void refresh();
    // The engine the values come from: while its frames stay alike the monitor stops reading
    // them, and starts again when they move.
    void setFrameSource(LightingEngine* engine);
    // Whether the read timer runs.
    bool polling() const;

    int universe() const { return universe_; }
    void setUniverse(int universe);
    std::optional<int> hover() const { return hover_; }
    void setHover(std::optional<int> slot);
    int columns() const { return columns_; }

    QComboBox* picker() const { return picker_; }
    QLabel* stateLabel() const { return state_; }
    DMXMonitorGrid* grid() const { return grid_; }
    DMXMonitorRows* rows() const { return rows_; }

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void poll();
    void framesMoved();
    void rebuildPicker();
    void updateOwners();
    void updateHeader();

    int columns_;
    int universe_ = 1;
    std::optional<int> hover_;
    ShowFile show_;
    std::vector<int> universes_;
    std::function<Bytes(int)> source_;
    QComboBox* picker_;
    QLabel* state_;
    DMXMonitorGrid* grid_;
    DMXMonitorRows* rows_;
    QTimer* timer_;
    LightingEngine* engine_ = nullptr;
    EngineFrameWatch watch_{[this] { framesMoved(); }};
};

// Beside the grid, the number of the first slot of each of its rows (1, 33, 65, …): the cells are
// too small for numbers of their own, and a slot is then found by counting along its row.
class DMXMonitorRows : public QWidget {
    Q_OBJECT
public:
    DMXMonitorRows(int columns, QWidget* parent);
    // The numbers, top to bottom.
    const QStringList& labels() const { return labels_; }
    // Where the number of a row stands: level with the row's cells in a grid as tall as this.
    QRectF labelRect(int row) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int columns_;
    QStringList labels_;
};

// The grid alone: cells, values and the slot under the pointer.
class DMXMonitorGrid : public QWidget {
    Q_OBJECT
public:
    DMXMonitorGrid(int columns, QWidget* parent);
    void setOwners(std::vector<std::optional<DMXMonitorModel::SlotOwner>> owners);
    void setValues(Bytes values);
    const Bytes& values() const { return values_; }
    const std::vector<std::optional<DMXMonitorModel::SlotOwner>>& owners() const { return owners_; }
    void setHover(std::optional<int> slot);

signals:
    void hoverChanged(std::optional<int> slot);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent*) override;

private:
    // Laid-out numbers, made once: at 20 repaints a second, laying out 512 texts each time is
    // most of the cost of a repaint.
    const QStaticText& valueText(int v);
    const QStaticText& slotNumberText(int slot);

    int columns_;
    std::optional<int> hover_;
    std::vector<std::optional<DMXMonitorModel::SlotOwner>> owners_;
    Bytes values_;
    std::vector<QStaticText> valueTexts_;
    std::vector<QStaticText> slotTexts_;
};

}  // namespace lumora
