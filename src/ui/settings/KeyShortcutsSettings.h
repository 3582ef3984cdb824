#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "keys/KeyEditing.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace lumora {

class KeyRecorderMonitor;

// The keyboard shortcuts pane: every action with its keys, recording a new key by pressing it,
// adding and taking keys off, resetting one action or all, and the keys file's export and import.
// It owns no key data: every change goes through the editing state.
class KeyShortcutsSettings : public QWidget {
    Q_OBJECT
public:
    explicit KeyShortcutsSettings(KeyEditing* editing, QString intro = {}, QWidget* parent = nullptr);
    ~KeyShortcutsSettings() override;

    KeyEditing* editing() const { return editing_; }
    // The questions the pane asks; tests answer them. True: the destructive answer.
    std::function<bool(const QString& title, const QString& message)> askReplace;
    std::function<bool(const QString& title, const QString& message)> askResetAll;
    // The file panels; empty: cancelled.
    std::function<QString()> chooseImportFile;
    std::function<QString(const QString& suggestedName)> chooseExportFile;

    // What the panels' results start.
    void importFile(const QString& path);
    void exportFile(const QString& path);
    void resetAll();

    QPushButton* exportButton() const { return exportButton_; }
    QPushButton* importButton() const { return importButton_; }
    QPushButton* resetAllButton() const { return resetAll_; }
    QString summary() const;
    // The row of an action, once the pane has been drawn.
    QWidget* row(const QString& action) const;
    // Every label's text under a row (its note, the recording hint, the question), in order.
    QStringList rowTexts(const QString& action) const;
    QString topNote() const;
    QStringList footers() const;
    // Draws again at once what a change asked to be drawn.
    void redrawNow();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void scheduleRedraw();
    void redraw();
    void apply(const KeyImportPlan& plan);
    void problem(const QString& sentence);
    QWidget* makeRow(const ShortcutAction& action);

    QPointer<KeyEditing> editing_;
    QString intro;
    KeyRecorderMonitor* recorder = nullptr;
    QVBoxLayout* content = nullptr;
    QLabel* introLabel = nullptr;
    QWidget* topNoteLine = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* resetAll_ = nullptr;
    QLabel* summary_ = nullptr;
    bool redrawPending = false;
};

// The settings window's "Keyboard" tab: the pane over an editing state of the console's keys, made
// when the tab first comes up unless one is given.
class KeyboardSettingsView : public QWidget {
    Q_OBJECT
public:
    KeyboardSettingsView(KeyShortcutStore* keys, KeyEditing* editing = nullptr, QWidget* parent = nullptr);
    KeyShortcutsSettings* pane() const { return pane_; }
    // A key offered as if pressed in the tab while a key is being recorded.
    KeyEditing::Outcome captureKey(const KeyCombo& combo);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void makePane(KeyEditing* editing);

    QPointer<KeyShortcutStore> keys;
    KeyEditing* ownEditing = nullptr;
    KeyShortcutsSettings* pane_ = nullptr;
};

}  // namespace lumora
