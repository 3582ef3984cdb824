#pragma once

#include <functional>

#include <QObject>

namespace lumora {

// Watches the aim key (⌘, Ctrl here) across the application: `held` while it is down, and a tap
// (down and up with no other key between) reported to `onTap`. A shortcut pressed while it is held
// marks it interrupted, so letting go is not a tap.
class AimKey : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AimKey() override;

    bool held() const { return held_; }
    bool interrupted() const { return interrupted_; }
    void setInterrupted(bool interrupted) { interrupted_ = interrupted; }
    std::function<void()> onTap;

    // Each does nothing when already so.
    void start();
    void stop();
    bool isStarted() const { return started; }

    // One key event as the application sees it; public so tests can drive it.
    void handleKey(int key, bool press, bool autoRepeat);

signals:
    void heldChanged(bool held);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool started = false;
    bool held_ = false;
    bool interrupted_ = false;
};

}  // namespace lumora
