#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumora {

class SubscriptionBrowser;

// Adds another site that media comes from: a name and an address, the browser's answer shown
// under them when it cannot be added.
class SubscriptionAddSiteSheet : public QDialog {
    Q_OBJECT
public:
    explicit SubscriptionAddSiteSheet(SubscriptionBrowser& browser, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name; }
    QLineEdit* addressField() const { return address; }
    QLabel* problemLabel() const { return problem; }
    QPushButton* addButton() const { return add; }
    void tryAdd();

private:
    SubscriptionBrowser& browser;
    QLineEdit* name;
    QLineEdit* address;
    QLabel* problem;
    QPushButton* add;
};

}  // namespace lumora
