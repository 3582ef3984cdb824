#pragma once

#include <optional>
#include <vector>

#include <QDialog>

#include "store/StoreRecords.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace lumora {

class ShowStore;

// "Colour the Lights from “…”": the few colours a picture or a backdrop gives, which units of the
// rig take which, and where they go (live, Blind, a scene or a preset), applied with one button.
// The request chooses the destination; the sheet only offers it.
class BackdropPaletteSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kColorCount = 5;

    BackdropPaletteSheet(ShowStore& store, PaletteRequest request, QWidget* parent = nullptr);

    const PaletteRequest& request() const { return request_; }
    // None while the colours are being read.
    const std::optional<std::vector<RGB>>& colors() const { return colors_; }
    std::vector<PaletteAssignment> assignments() const;
    QString destinationText() const;
    QPushButton* colourButton() const { return colour_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The muted line in place of the colours: reading, nothing to give, or no units; empty otherwise.
    QString remarkText() const;

    // Colours the request's target and closes; nothing while the button is off.
    void colour();
    void refresh();

private:
    void read();
    void setColors(std::vector<RGB> colors);
    void rebuildBody();

    ShowStore& store;
    PaletteRequest request_;
    std::optional<std::vector<RGB>> colors_;
    // What the body shows, to rebuild it only when that changes.
    std::vector<PaletteAssignment> shownAssignments;
    std::optional<bool> shownBlind;
    QString shownTargetName;
    bool built = false;

    QVBoxLayout* body = nullptr;
    QLabel* remark = nullptr;
    QLabel* destination = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* colour_ = nullptr;
};

}  // namespace lumora
