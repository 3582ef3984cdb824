#pragma once

#include <vector>

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace lumora {

class VistrelLink;
class VistrelStatusPanel;
class VistrelUpdateRow;

// The "Screens" tab: where the screens app runs, finding or addressing it on another computer,
// pairing by code, starting it with the console and sending media ahead of time. It keeps nothing
// but the two fields' text: every choice goes through the link, which stores it and reconnects.
class VistrelSettingsForm : public QWidget {
    Q_OBJECT
public:
    explicit VistrelSettingsForm(VistrelLink* link, QWidget* parent = nullptr);

    // Reads the link again: which sections stand, the toggles, the found screens apps.
    void refresh();

    // What the tab shows now, for the tests and the pictures.
    QStringList sectionTitles() const;
    QAbstractButton* placeButton(int place) const;
    QCheckBox* startToggle() const { return start_; }
    QCheckBox* mediaToggle() const { return media_; }
    QLineEdit* addressField() const { return address_; }
    QPushButton* useAddressButton() const { return useAddress_; }
    bool saysNotInstalled() const;
    bool saysLooking() const;
    // The found screens apps' names, and each one's "Use" button (none where it is in use).
    QStringList foundNames() const;
    std::vector<QPushButton*> foundUseButtons() const;
    QStringList inUseNames() const;
    QString pairedText() const;
    QPushButton* unpairButton() const { return unpair_; }
    bool showsAskRow() const;
    QPushButton* askButton() const { return ask_; }
    QString failureText() const;
    QLineEdit* codeField() const { return code_; }
    QPushButton* pairButton() const { return pair_; }
    QPushButton* newCodeButton() const { return newCode_; }
    QPushButton* cancelButton() const { return cancel_; }
    VistrelStatusPanel* statusPanel() const { return panel_; }
    VistrelUpdateRow* updateRow() const { return updates_; }

    // "Use" of the address row, and Return in the field.
    void useTypedAddress();
    // "Pair", and Return in the code field (`checked` false: sent whatever it holds).
    void sendCode(bool checked);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Section {
        QString title;
        std::vector<QWidget*> parts;  // its heading and its panel
        QVBoxLayout* rows = nullptr;
        void setVisible(bool on) const;
        bool isVisible() const;
    };
    void refreshFound();
    void refreshEnabled();

    QPointer<VistrelLink> link_;
    std::vector<Section> sections_;
    std::vector<QAbstractButton*> places_;
    VistrelStatusPanel* panel_ = nullptr;
    QCheckBox* start_ = nullptr;
    QLabel* notInstalled_ = nullptr;
    QLineEdit* address_ = nullptr;
    QPushButton* useAddress_ = nullptr;
    QLabel* looking_ = nullptr;
    QVBoxLayout* found_ = nullptr;
    QWidget* paired_ = nullptr;
    QLabel* pairedText_ = nullptr;
    QPushButton* unpair_ = nullptr;
    QWidget* askRow_ = nullptr;
    QPushButton* ask_ = nullptr;
    QWidget* failure_ = nullptr;
    QLabel* failureText_ = nullptr;
    QWidget* codeRow_ = nullptr;
    QLineEdit* code_ = nullptr;
    QPushButton* pair_ = nullptr;
    QPushButton* newCode_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QCheckBox* media_ = nullptr;
    VistrelUpdateRow* updates_ = nullptr;
};

// The tab as the window holds it: the form over a link, or one sentence where there is none.
class VistrelSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit VistrelSettingsView(VistrelLink* link, QWidget* parent = nullptr);
    VistrelSettingsForm* form() const { return form_; }

private:
    VistrelSettingsForm* form_ = nullptr;
};

}  // namespace lumora
