#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>

#include "model/scenes/LightPreset.h"
#include "ui/scenes/model/PresetRules.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace lumora {

class PresetEditor;
class ShowStore;

// One preset of the list: its depth's guide line, the colours of its complete look, its name and
// the facts line. A picture; the list takes its click and menu.
class PresetRowView : public QWidget {
public:
    PresetRowView(const PresetRowModel& model, const LightPreset& preset, QWidget* parent = nullptr);
    const PresetRowModel& model() const { return model_; }
    std::function<void()> clicked;
    std::function<void(const QPoint& global)> menuRequested;

protected:
    void mouseReleaseEvent(class QMouseEvent* event) override;
    void contextMenuEvent(class QContextMenuEvent* event) override;

private:
    PresetRowModel model_;
};

// The Presets tab: every preset under the one it builds on, a click brings it up, the preset menu,
// the editor sheet and the delete confirmation; without presets, what a preset is and a button to
// save the stage as the first.
class PresetsList : public QScrollArea {
public:
    using NewPreset = std::function<void(const QString& suggestion, const std::optional<QUuid>& parent)>;
    PresetsList(ShowStore* store, NewPreset newPreset, QWidget* parent = nullptr);
    void rebuild(bool locked);

    const std::vector<PresetRowView*>& rowViews() const { return views_; }
    QWidget* emptyState() const { return empty_; }
    QPushButton* firstPresetButton() const { return first_; }
    std::vector<MenuEntry> menuFor(const LightPreset& preset);
    const std::optional<LightPreset>& editing() const { return editing_; }
    const std::optional<LightPreset>& deleting() const { return deleting_; }
    void setEditing(std::optional<LightPreset> preset);
    void setDeleting(std::optional<LightPreset> preset);
    void confirmDelete();
    PresetEditor* editor() const;
    QMessageBox* deleteQuestion() const { return question_; }

private:
    ShowStore* store_;
    NewPreset newPreset_;
    std::vector<PresetRowModel> models_;
    std::vector<PresetRowView*> views_;
    bool locked_ = false;
    bool built_ = false;
    QWidget* content_;
    QVBoxLayout* column_;
    QWidget* empty_;
    QPushButton* first_;
    std::optional<LightPreset> editing_;
    std::optional<LightPreset> deleting_;
    QPointer<PresetEditor> editor_;
    // Cleared by Qt when the question closes, also while this view itself is being torn down.
    QPointer<QMessageBox> question_;
};

}  // namespace lumora
