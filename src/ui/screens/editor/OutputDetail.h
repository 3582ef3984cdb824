#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "model/screens/ScreenLayout.h"
#include "model/screens/ScreenProblems.h"
#include "ui/screens/editor/ScreensEditorRules.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QToolButton;

namespace lumora {

class CommitField;
class LiveOutputPicture;
class StatusPill;
class VistrelLink;
class NumberField;
class OutputFeedSection;
class OutputPreview;
class SliceRow;
class ShowStore;

// One output's detail: name, id, on or off, the device kind, picture size, frame rate and adding
// slices. Every control calls the store at once; the sheet redraws it from the store's layout.
class OutputDetail : public QWidget {
    Q_OBJECT
public:
    using Select = std::function<void(std::optional<ScreensItem>)>;
    // `link`: the screens app's link for the state pill and the live picture; none: neither.
    OutputDetail(ShowStore& store, VistrelLink* link, const ScreenOutput& output, std::vector<ScreenProblem> problems,
                 Select select, QWidget* parent = nullptr);

    void rename(const QString& name);
    // The looks aiming at the old id follow before the layout changes, so nothing is sent with
    // stale keys.
    void changeID(const QString& typed);
    void setKind(ScreenDevice::Kind kind);
    void setWidth(double typed);
    void setHeight(double typed);
    void setSize(const ScreenSize& size);
    void setFrameRate(double rate);
    void addSlice(const QString& canvasID, bool fitted);
    // No question: one click, one undo step that puts the output back with its slices.
    void remove();

    CommitField* nameField() const { return name_; }
    CommitField* idField() const { return id_; }
    QCheckBox* onBox() const { return on_; }
    QComboBox* kindMenu() const { return kind_; }
    NumberField* widthField() const { return width_; }
    NumberField* heightField() const { return height_; }
    QToolButton* sizesButton() const { return sizes_; }
    QComboBox* frameRateMenu() const { return frameRate_; }
    QToolButton* addSliceButton() const { return addSlice_; }
    QAbstractButton* removeButton() const { return remove_; }
    OutputFeedSection* feedSection() const { return feed_; }
    OutputPreview* preview() const { return preview_; }
    LiveOutputPicture* livePicture() const { return live_; }
    // Shown only while the screens app reports this output.
    StatusPill* statePill() const { return pill_; }
    const std::vector<SliceRow*>& sliceRows() const { return slices_; }

private:
    void update(const std::function<void(ScreenOutput&)>& change);
    void showState();

    ShowStore& store;
    ScreenOutput output;
    Select select;
    CommitField* name_;
    CommitField* id_;
    QCheckBox* on_;
    QComboBox* kind_;
    NumberField* width_;
    NumberField* height_;
    QToolButton* sizes_;
    QComboBox* frameRate_;
    QToolButton* addSlice_;
    QAbstractButton* remove_;
    OutputFeedSection* feed_;
    OutputPreview* preview_;
    LiveOutputPicture* live_;
    QPointer<VistrelLink> link_;
    StatusPill* pill_;
    std::vector<SliceRow*> slices_;
};

}  // namespace lumora
