#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "keys/KeyCombo.h"
#include "keys/KeyImport.h"
#include "keys/KeyShortcutsFile.h"
#include "keys/ShortcutCatalog.h"
#include "store/StoreServices.h"

namespace lumora {

class SettingsStore;

// What giving a key to an action would do.
struct KeyProposal {
    std::optional<QString> refusal;
    bool already = false;
    QStringList takesFrom;
    QStringList warnings;

    bool operator==(const KeyProposal&) const = default;

    bool needsYes() const { return !refusal && !already && (!takesFrom.isEmpty() || !warnings.isEmpty()); }
};

// The user's keys for one catalogue: their own changes, kept in the settings, and the keys every
// action has in effect. A key given to an action is taken from every action whose scope overlaps.
class KeyShortcutStore : public QObject, public KeyShortcuts {
    Q_OBJECT
public:
    // Without storage the store has every default key and keeps nothing.
    KeyShortcutStore(ShortcutCatalog catalog, SettingsStore* storage, QString storageKey,
                     QObject* parent = nullptr);

    const ShortcutCatalog& catalog() const { return catalog_; }
    QString storageKey() const override { return storageKey_; }
    const KeyShortcutsFile& file() const { return file_; }
    const QHash<QString, std::vector<KeyCombo>>& effective() const { return effective_; }
    int unknownCount() const { return unknownCount_; }
    const QJsonObject& newerFields() const { return newerFields_; }
    const QJsonObject& newerEntries() const { return newerEntries_; }

    // The window a key is being recorded in; the key monitor leaves its keys alone.
    QObject* recordingWindow() const { return recordingWindow_; }
    void setRecordingWindow(QObject* window);

    std::vector<KeyCombo> keys(const QString& action) const;
    std::optional<QString> action(const KeyCombo& combo, const QStringList& scopes) const;
    // `typing`: the keyboard is in an editable text field.
    std::optional<QString> everywhereAction(const KeyCombo& combo, bool typing) const;
    std::optional<KeyCombo> menuKey(const QString& action) const;
    std::optional<QString> keyLabel(const QString& action) const override;
    std::optional<QString> keysText(const QString& action) const;
    QString titleWithKeys(const QString& title, const QString& action) const;
    bool hasOwnKeys(const QString& action) const;
    int ownKeysCount() const;

    KeyProposal propose(const KeyCombo& combo, const QString& action) const;
    // The actions that lost the key.
    QStringList setKey(const KeyCombo& combo, const QString& action,
                       const std::optional<KeyCombo>& replacing = std::nullopt);
    void removeKey(const KeyCombo& combo, const QString& action);
    // The actions that gave default keys back.
    QStringList resetKeys(const QString& action);
    void resetAll();

    // The keys file.
    std::optional<QByteArray> exportData() const;
    // Checks the whole file and changes nothing; throws KeyImportError.
    KeyImportPlan importPlan(const QByteArray& data) const;
    std::optional<QString> confirmation(int changes) const;
    KeyImportReport apply(const KeyImportPlan& plan);
    KeyImportReport importKeys(const QByteArray& data);
    // The bytes of a chosen keys file; one above kMaxKeysFileBytes is refused before it is read.
    static QByteArray readKeysFile(const QString& path);

signals:
    void fileChanged();
    void effectiveChanged();
    void recordingWindowChanged();
    void unknownCountChanged();

private:
    void load();
    void rebuild();
    void save();
    // The value kept in the user defaults for these keys and kept entries; nothing when there is
    // nothing to keep.
    std::optional<QByteArray> storedValue(const KeyShortcutsFile& file, const QJsonObject& kept) const;
    // The file's entries for actions this catalogue lacks, as a newer version's kept entries.
    QJsonObject keptEntries(const KeyShortcutsFile& file) const;
    void commit(const KeyShortcutsFile& file, bool force);
    void writeKeys(const std::vector<KeyCombo>& combos, const QString& action, KeyShortcutsFile& into) const;
    const std::vector<KeyCombo>& effectiveKeys(const QString& action) const;
    bool scopesOfActionsOverlap(const ShortcutAction& a, const ShortcutAction& b) const;

    ShortcutCatalog catalog_;
    QPointer<SettingsStore> storage;
    QString storageKey_;
    KeyShortcutsFile file_;
    QHash<QString, std::vector<KeyCombo>> effective_;
    QHash<QString, QHash<KeyCombo, QString>> table;
    QPointer<QObject> recordingWindow_;
    int unknownCount_ = 0;
    QJsonObject newerFields_;
    QJsonObject newerEntries_;
};

}  // namespace lumora
