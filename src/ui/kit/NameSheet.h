#pragma once

#include <functional>
#include <optional>

#include <QDialog>
#include <QUuid>

class QLineEdit;
class QPushButton;

namespace lumora {

// One question for a name; `done` gets the confirmed name, trimmed.
struct NameRequest {
    QUuid id = QUuid::createUuid();
    QString title;
    QString name;
    QString action;
    std::optional<QString> message;
    std::function<void(const QString&)> done;
};

namespace NameSheetRules {
// The name as handed over: white space and line breaks trimmed at both ends; none when empty.
std::optional<QString> confirmable(const QString& typed);
}  // namespace NameSheetRules

// The one sheet that asks the operator for a name: Cancel, or a confirming button that hands the
// name over once.
class NameSheet : public QDialog {
    Q_OBJECT
public:
    explicit NameSheet(NameRequest request, QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    // Return in the field or the confirming button.
    void confirm();

private:
    NameRequest request_;
    bool finished_ = false;
    QLineEdit* field_;
    QPushButton* confirm_;
    QPushButton* cancel_;
};

}  // namespace lumora
