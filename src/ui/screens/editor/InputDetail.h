#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "model/screens/ScreenLayout.h"
#include "model/screens/ScreenProblems.h"
#include "ui/screens/editor/ScreensEditorRules.h"

class QAbstractButton;
class QComboBox;

namespace lumora {

class CommitField;
class DeviceFields;
class ShowStore;

// One live input's detail: its name, the id looks show it by, where it comes from, its removal.
class InputDetail : public QWidget {
    Q_OBJECT
public:
    using Select = std::function<void(std::optional<ScreensItem>)>;
    InputDetail(ShowStore& store, const ScreenInput& input, std::vector<ScreenProblem> problems, Select select,
                QWidget* parent = nullptr);

    void rename(const QString& name);
    // The looks showing the input take the new id before the layout changes.
    void changeID(const QString& typed);
    void setKind(ScreenDevice::Kind kind);
    void setDevice(const ScreenDevice& device);
    // No question: one click, one undo step that puts the input and its looks back.
    void remove();

    // The id a typed text becomes among the other inputs' ids.
    static QString newID(const QString& typed, const ScreenLayout& layout, const QString& ownID);

    CommitField* nameField() const { return name_; }
    CommitField* idField() const { return id_; }
    QComboBox* sourceMenu() const { return source_; }
    DeviceFields* deviceFields() const { return device_; }
    QAbstractButton* removeButton() const { return remove_; }

private:
    void update(const std::function<void(ScreenInput&)>& change);

    ShowStore& store;
    ScreenInput input;
    Select select;
    CommitField* name_;
    CommitField* id_;
    QComboBox* source_;
    DeviceFields* device_;
    QAbstractButton* remove_;
};

}  // namespace lumora
