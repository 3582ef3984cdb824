#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>

namespace lumora {

class KeyShortcutStore;

// Lets the keys of everywhere actions work whichever control of the window has the keyboard: an
// application event filter that sees each key press before the window dispatches it. Sheets, modal
// windows and the window recording a key are left alone, and while a text field is typed in only keys
// with Ctrl or Super and the F-keys fire. A menu key is left to its menu.
class KeyMonitor : public QObject {
    Q_OBJECT
public:
    // Runs the action named by an id; true when it ran and the key is used up.
    using Perform = std::function<bool(const QString& action)>;
    // True for an action a held key must fire only once (toggles and taps).
    using IgnoresRepeat = std::function<bool(const QString& action)>;

    explicit KeyMonitor(QObject* parent = nullptr);
    ~KeyMonitor() override;

    // Does nothing while installed: the first store and perform function stay until stop().
    // Without a running application nothing is installed and a later start tries again.
    void start(KeyShortcutStore* store, Perform perform, IgnoresRepeat ignoresRepeat);
    // The console's rule for held keys.
    void start(KeyShortcutStore* store, Perform perform);
    void stop();
    bool isInstalled() const { return installed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool installed = false;
    QPointer<KeyShortcutStore> store;
    Perform perform;
    IgnoresRepeat ignoresRepeat;
};

// Whether the widget with the keyboard is a text field being typed in.
bool isEditableText(const class QWidget* focus);

}  // namespace lumora
