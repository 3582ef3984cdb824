#pragma once

#include <ostream>

#include <QString>

#include "keys/KeyCombo.h"
#include "keys/KeyModifiers.h"

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace lumora {
inline void PrintTo(const KeyCombo& combo, std::ostream* os) { *os << combo.fileString().toStdString(); }
}  // namespace lumora

namespace lumora::keys_test {

// The file's names: cmd is Ctrl, ctrl is Super, opt is Alt.
inline constexpr KeyModifiers kCmd = KeyModifiers::command();
inline constexpr KeyModifiers kCtl = KeyModifiers::control();
inline constexpr KeyModifiers kOpt = KeyModifiers::option();
inline constexpr KeyModifiers kShf = KeyModifiers::shift();

}  // namespace lumora::keys_test

#include <memory>
#include <vector>

#include <QJsonDocument>
#include <QJsonObject>

#include "keys/KeyShortcutStore.h"
#include "keys/LumoraShortcut.h"
#include "model/show/SettingsStore.h"

namespace lumora::keys_test {

inline const QString kStorageKey = QStringLiteral("keyboardShortcuts");

inline QString id(LumoraShortcut s) { return rawValue(s); }

inline std::vector<KeyCombo> combos(std::initializer_list<KeyCombo> list) { return list; }

// The console's store over settings kept in memory; `reopen` starts a new run on the same settings.
struct ConsoleKeys {
    InMemorySettingsStore settings;
    std::unique_ptr<KeyShortcutStore> store = open();

    std::unique_ptr<KeyShortcutStore> open() {
        return std::make_unique<KeyShortcutStore>(lumora_shortcuts::catalog(), &settings, kStorageKey);
    }
    void reopen() { store = open(); }
    void storeText(const QByteArray& json) { settings.setValue(kStorageKey, QString::fromUtf8(json)); }
    QJsonObject stored() const {
        return QJsonDocument::fromJson(settings.value(kStorageKey).toByteArray()).object();
    }
    QJsonObject storedKeys() const { return stored().value("keys").toObject(); }
};

}  // namespace lumora::keys_test

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace lumora::keys_test {

// A control that counts the key presses that reach it.
class KeySink : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        ++presses;
        event->accept();
    }
};

// A shown top-level window whose sink has the keyboard.
struct TestWindow {
    QWidget window;
    KeySink* sink = new KeySink(&window);

    TestWindow() {
        sink->setFocusPolicy(Qt::StrongFocus);
        window.resize(200, 100);
        window.show();
        sink->setFocus();
    }
};

// A key press as the platform delivers it: to the top-level window first.
inline bool pressKey(QWidget& window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {},
                     bool autoRepeat = false) {
    QKeyEvent event(QEvent::KeyPress, key, mods, text, autoRepeat);
    return QApplication::sendEvent(window.windowHandle(), &event);
}

}  // namespace lumora::keys_test
