#pragma once

#include <stdexcept>

#include <QString>
#include <QStringList>

#include "keys/KeyShortcutsFile.h"

namespace lumora {

// A checked keys file, ready to apply.
struct KeyImportPlan {
    KeyShortcutsFile file;
    int changes = 0;
    int unknown = 0;
    QStringList moves;

    bool operator==(const KeyImportPlan&) const = default;
};

// What an import did.
struct KeyImportReport {
    int changed = 0;
    int unknown = 0;
    QStringList moves;

    bool operator==(const KeyImportReport&) const = default;

    QString text() const;
};

// Why a keys file can't be imported; what() is the operator's sentence.
class KeyImportError : public std::runtime_error {
public:
    enum class Kind { otherApp, notKeys, refused, clashes, unreadable, noKind, tooLarge, cantRead };

    explicit KeyImportError(Kind kind, QStringList items = {});

    Kind kind;
    // The file's kind for otherApp, the action ids for notKeys, the lines for refused and clashes.
    QStringList items;

    QString message() const;
    bool operator==(const KeyImportError& other) const { return kind == other.kind && items == other.items; }

private:
    static QString sentence(Kind kind, const QStringList& items);
};

// A keys file is a few kilobytes; anything much larger is refused before it is read.
inline constexpr qint64 kMaxKeysFileBytes = 64 * 1024;
// The user's keys are kept indented, which can make an imported file's entries four times as long;
// a stored value above this is not read.
inline constexpr qint64 kMaxStoredKeysBytes = 4 * kMaxKeysFileBytes;

}  // namespace lumora
