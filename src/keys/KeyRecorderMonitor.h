#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace lumora {

class KeyEditing;

// While the keyboard settings record a key, takes the next key press in the pane's own window for the
// editing state and nothing else: not the focused control, not the menus, not the console's shortcuts.
// Recording ends by itself when that window loses the keyboard or closes.
class KeyRecorderMonitor : public QObject {
    Q_OBJECT
public:
    explicit KeyRecorderMonitor(QObject* parent = nullptr);
    ~KeyRecorderMonitor() override;

    // The pane's editing state and the window it now is in (nothing before it is in one).
    void attach(KeyEditing* editing, QWidget* window);
    // Starts or stops listening to match the editing state's target.
    void update();
    void stop();

    bool isListening() const { return listening; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cancelRecording();

    QPointer<KeyEditing> editing;
    QPointer<QWidget> window;
    QPointer<QWidget> listeningIn;
    bool listening = false;
};

}  // namespace lumora
