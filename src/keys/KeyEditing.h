#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "keys/KeyCombo.h"
#include "keys/KeyShortcutStore.h"

namespace lumora {

// The state behind changing keys in the settings: which action waits for a key, a pressed key that
// waits for the user's yes, and the last sentence for the user.
class KeyEditing : public QObject {
    Q_OBJECT
public:
    struct Target {
        QString action;
        std::optional<KeyCombo> replacing;  // nothing when a key is added
        bool operator==(const Target&) const = default;
    };
    struct Pending {
        Target target;
        KeyCombo combo;
        KeyProposal proposal;
        bool operator==(const Pending&) const = default;
    };
    struct Note {
        std::optional<QString> action;  // nothing: shown above the whole list
        QString text;
        bool problem = false;
        bool operator==(const Note&) const = default;
    };
    enum class Outcome { notRecording, cancelled, refused, needsYes, set, unchanged };

    explicit KeyEditing(KeyShortcutStore* store, QObject* parent = nullptr);

    KeyShortcutStore* store() const { return store_; }
    const std::optional<Target>& target() const { return target_; }
    const std::optional<Pending>& pending() const { return pending_; }
    const std::optional<Note>& note() const { return note_; }
    // The settings pane's own notes (import and export results).
    void setNote(const std::optional<Note>& note);

    void begin(const QString& action, const std::optional<KeyCombo>& replacing);
    void cancel();
    Outcome capture(const KeyCombo& combo);
    void confirm();
    void remove(const KeyCombo& combo, const QString& action);
    void reset(const QString& action);
    void resetAll();

    QString question(const Pending& pending) const;
    QString actionNames(const QStringList& ids) const;

signals:
    void targetChanged();
    void pendingChanged();
    void noteChanged();

private:
    void setTarget(const std::optional<Target>& target);
    void setPending(const std::optional<Pending>& pending);

    QPointer<KeyShortcutStore> store_;
    std::optional<Target> target_;
    std::optional<Pending> pending_;
    std::optional<Note> note_;
};

}  // namespace lumora
