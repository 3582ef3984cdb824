#pragma once

#include <memory>

#include <QUuid>
#include <QWidget>

#include "model/busking/BuskDraft.h"
#include "model/busking/BuskMapping.h"

class QLabel;
class QPushButton;

namespace lumora {

class DraftOptions;
class KindPicker;
class MessageEditor;
class ShowStore;
class TargetPicker;

// The editor of one stored mapping: what it does, what on, and its message. Every change that the
// message can carry is stored at once; "Try It" shows a paint on its fixtures now.
class MappingEditor : public QWidget {
    Q_OBJECT
public:
    MappingEditor(ShowStore* store, const QUuid& mapping, QWidget* parent = nullptr);

    // The stored mapping; none once it was removed.
    std::optional<BuskMapping> stored() const;
    BuskDraft& draft() { return draft_; }
    KindPicker* kindPicker() const { return kinds; }
    DraftOptions* options() const { return options_; }
    TargetPicker* targetPicker() const { return targets; }
    MessageEditor* messageEditor() const { return message; }
    QPushButton* tryButton() const { return tryIt; }
    QString refusalText() const;
    QString title() const;
    void chooseKind(DraftKind kind);
    // After the draft changed: store what it makes, when the message can carry it.
    void draftEdited();
    void tryItNow();

private:
    void refresh();

    ShowStore* store;
    QUuid id;
    BuskDraft draft_;
    QLabel* titleLabel = nullptr;
    KindPicker* kinds = nullptr;
    DraftOptions* options_ = nullptr;
    TargetPicker* targets = nullptr;
    QLabel* refusal = nullptr;
    MessageEditor* message = nullptr;
    QPushButton* tryIt = nullptr;
};

// The editor of the show's first gradient mapping on the panel colour, for the documentation
// pictures; an empty view when the show has none.
std::unique_ptr<QWidget> demoMappingEditor(ShowStore* store);

}  // namespace lumora
