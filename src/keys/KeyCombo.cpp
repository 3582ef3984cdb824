/*
 * Turns key events, typed characters and file text into one normalised key with modifiers, and
 * turns that back into file text, labels and Qt shortcuts. A fixed table of named keys, built on
 * first use and indexed by name, scalar and Qt key, decides whether a key goes by a name or by its
 * character. The event paths end in fromKey(), which picks between the two; the constructor then
 * settles the spelling. Later lookups and comparisons rely on that spelling, so code that sets the
 * key directly must keep to it.
 */
#include "keys/KeyCombo.h"

#include <QHash>
#include <QKeyEvent>
#include <QTextBoundaryFinder>

namespace lumora {
namespace {

std::vector<NamedKey> buildNamedKeys() {
    std::vector<NamedKey> keys{
        {"return", "Return", 36, 40, 13, Qt::Key_Return},
        {"enter", "Enter", 76, 88, 3, Qt::Key_Enter},
        {"escape", "Esc", 53, 41, 27, Qt::Key_Escape},
        {"space", "Space", 49, 44, 32, Qt::Key_Space},
        {"tab", "Tab", 48, 43, 9, Qt::Key_Tab},
        {"delete", "Backspace", 51, 42, 127, Qt::Key_Backspace},
        {"forwardDelete", "Del", 117, 76, 0xF728, Qt::Key_Delete},
        {"left", "Left", 123, 80, 0xF702, Qt::Key_Left},
        {"right", "Right", 124, 79, 0xF703, Qt::Key_Right},
        {"down", "Down", 125, 81, 0xF701, Qt::Key_Down},
        {"up", "Up", 126, 82, 0xF700, Qt::Key_Up},
        {"pageUp", "PgUp", 116, 75, 0xF72C, Qt::Key_PageUp},
        {"pageDown", "PgDown", 121, 78, 0xF72D, Qt::Key_PageDown},
        {"home", "Home", 115, 74, 0xF729, Qt::Key_Home},
        {"end", "End", 119, 77, 0xF72B, Qt::Key_End},
    };
    const std::uint16_t fCodes[20] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109,
                                      103, 111, 105, 107, 113, 106, 64, 79, 80, 90};
    // F1 to F20 follow from n, except for the codes listed above. The usage numbers come in two
    // runs: F12 gets 69, F13 gets 104. The scalars run on from 0xF704 for F1, just after the arrow
    // keys' 0xF700 to 0xF703.
    for (int n = 1; n <= 20; ++n)
        keys.push_back({QStringLiteral("f%1").arg(n), QStringLiteral("F%1").arg(n), fCodes[n - 1],
                        n <= 12 ? n + 57 : n + 91, char32_t(0xF703 + n), Qt::Key_F1 + n - 1});
    return keys;
}

// The three indexes hold pointers into `all`, so the vector must not grow or be copied away once
// they are filled. It is declared first because the constructor body needs it built.
struct NamedKeyTables {
    std::vector<NamedKey> all = buildNamedKeys();
    QHash<QString, const NamedKey*> byName;
    QHash<char32_t, const NamedKey*> byScalar;
    QHash<int, const NamedKey*> byQtKey;

    NamedKeyTables() {
        for (const NamedKey& k : all) {
            byName.insert(k.name.toLower(), &k);
            byScalar.insert(k.scalar, &k);
            byQtKey.insert(k.qtKey, &k);
        }
        // These extra entries give a key a second scalar or Qt key beside its own row. They come
        // after the loop because they look their rows up in byName.
        byScalar.insert(8, byName.value("delete"));  // backspace
        byScalar.insert(25, byName.value("tab"));    // what Shift-Tab types
        byQtKey.insert(Qt::Key_Backtab, byName.value("tab"));
    }
};

const NamedKeyTables& namedKeyTables() {
    static const NamedKeyTables tables;
    return tables;
}

// True for one user-perceived character, which may span several code units or code points: the
// first grapheme boundary after the start must be the end of the text.
bool isOneCharacter(const QString& text) {
    if (text.isEmpty()) return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    return finder.toNextBoundary() == text.size();
}

char32_t firstScalar(const QString& text) {
    const QList<uint> scalars = text.toUcs4();
    return scalars.isEmpty() ? 0 : scalars.front();
}

bool isOneLetter(const QString& text) { return isOneCharacter(text) && QChar::isLetter(firstScalar(text)); }

}  // namespace

const std::vector<NamedKey>& NamedKey::all() { return namedKeyTables().all; }

QStringList NamedKey::names() {
    QStringList names;
    for (const NamedKey& k : all()) names << k.name;
    return names;
}

// The index is keyed by lower-case names, so the query is lowered too; an unknown name gives null,
// as do the two lookups below.
const NamedKey* NamedKey::lookup(const QString& name) { return namedKeyTables().byName.value(name.toLower()); }
const NamedKey* NamedKey::byScalar(char32_t scalar) { return namedKeyTables().byScalar.value(scalar); }
const NamedKey* NamedKey::byQtKey(int key) { return namedKeyTables().byQtKey.value(key); }

// Text that is neither a named key nor a single letter is kept as it stands, even if no key could
// produce it; isUsable() tells such combos apart.
KeyCombo::KeyCombo(const QString& text, KeyModifiers mods) : key(text), modifiers(mods) {
    if (const NamedKey* named = NamedKey::lookup(text))
        key = named->name;
    else if (isOneLetter(text))
        key = text.toLower();
}

std::optional<KeyCombo> KeyCombo::fromFileString(const QString& text) {
    qsizetype begin = 0, end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    QString rest = text.mid(begin, end - begin);

    KeyModifiers mods;
    // Passes over the table repeat until one strips nothing, so the modifiers may come in any
    // order, not just the table's.
    for (bool removed = true; removed;) {
        removed = false;
        for (const ModifierRow& row : modifierTable()) {
            const QString prefix = QLatin1String(row.fileName) + QLatin1Char('+');
            // The text must be longer than the prefix, so that something is left to be the key.
            // Only the comparison is lowered; the key keeps its case for the constructor.
            if (rest.size() > prefix.size() && rest.toLower().startsWith(prefix)) {
                rest.remove(0, prefix.size());
                mods.insert(row.modifier);
                removed = true;
            }
        }
    }
    if (rest.isEmpty()) return std::nullopt;
    // A lone plus is the plus key, so a modifier followed by two pluses is valid. A longer rest
    // ending in a plus, such as "a+", has no key after it.
    if (rest.size() > 1 && rest.endsWith(u'+')) return std::nullopt;
    return KeyCombo(rest, mods);
}

std::optional<KeyCombo> KeyCombo::fromEvent(const QEvent* event) {
    if (!event || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)) return std::nullopt;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return fromQtKey(key->key(), key->text(), key->modifiers());
}

std::optional<KeyCombo> KeyCombo::fromQtKey(int qtKey, const QString& text, Qt::KeyboardModifiers flags) {
    std::optional<QString> characters;
    // Qt names a printable key by its character (upper case for letters) whatever the modifiers,
    // where the typed text turns into a control character with Ctrl held.
    if (qtKey >= 0x20 && qtKey < Qt::Key_Escape && qtKey != Qt::Key_unknown)
    {
        const char32_t scalar = char32_t(qtKey);
        characters = QString::fromUcs4(&scalar, 1);
    }
    else if (!text.isEmpty())
        characters = text;
    // The named key goes along with the characters and wins over them: space lies in the printable
    // range, yet becomes "space".
    return fromKey(NamedKey::byQtKey(qtKey), characters, KeyModifiers::fromQt(flags), true);
}

// Tries the named key, then a scalar belonging to a named key, then the character itself. Text of
// more than one code point gives nothing, and neither does a control character without a name.
std::optional<KeyCombo> KeyCombo::fromKey(const NamedKey* named, const std::optional<QString>& characters,
                                          KeyModifiers mods, bool dropShiftFromSymbols) {
    if (named) return KeyCombo(named->name, mods);
    if (!characters) return std::nullopt;
    const QList<uint> scalars = characters->toUcs4();
    if (scalars.size() != 1) return std::nullopt;
    if (const NamedKey* byScalar = NamedKey::byScalar(scalars.front())) return KeyCombo(byScalar->name, mods);
    if (!isTypable(*characters)) return std::nullopt;
    // A symbol already shows that Shift was held: "?" with Shift becomes plain "?". A letter keeps
    // it, because the constructor lowers "A" to "a" and Shift would otherwise be lost.
    if (!QChar::isLetter(scalars.front()) && dropShiftFromSymbols) mods.remove(KeyModifiers::shift());
    return KeyCombo(*characters, mods);
}

std::optional<KeyCombo> KeyCombo::fromCharacter(const QString& keyCharacter, const QString& typed,
                                                KeyModifiers mods) {
    const QList<uint> scalars = keyCharacter.toUcs4();
    if (scalars.isEmpty()) return std::nullopt;
    const char32_t scalar = scalars.front();
    // With control held, 1 to 26 stand for a to z. This has to precede the named lookup, where 13
    // would be found as Return rather than m.
    if (scalar >= 1 && scalar <= 26 && mods.contains(KeyModifiers::control()))
        return KeyCombo(QString(QChar(u'a' + (scalar - 1))), mods);
    if (const NamedKey* named = NamedKey::byScalar(scalar)) return KeyCombo(named->name, mods);
    if (QChar::isLetter(scalar)) return KeyCombo(QString::fromUcs4(&scalar, 1).toLower(), mods);
    // With no modifier but Shift, the typed text is the better guide to the symbol. If it is empty
    // or not a single usable character, the key's own character is tried instead.
    if (mods.isEmpty() || mods == KeyModifiers::shift())
        if (auto combo = fromKey(nullptr, typed, mods, true)) return combo;
    return fromKey(nullptr, keyCharacter, mods, true);
}

// Modifiers are written in table order, so equal combos give the same text, which fromFileString()
// reads back.
QString KeyCombo::fileString() const {
    QStringList parts;
    for (const ModifierRow& row : modifierTable())
        if (modifiers.contains(row.modifier)) parts << QLatin1String(row.fileName);
    parts << key;
    return parts.join(u'+');
}

QString KeyCombo::keyLabel() const {
    if (const NamedKey* named = NamedKey::lookup(key)) return named->label;
    if (isOneLetter(key)) return key.toUpper();
    return key;
}

QString KeyCombo::description() const { return modifiers.symbols() + keyLabel(); }

// Differs from description() in spelling out the page keys, as "Page Up" instead of "PgUp". The
// map is searched by exact case, which works because the constructor stores canonical names.
QString KeyCombo::wordedText() const {
    static const QHash<QString, QString> words{
        {"pageUp", "Page Up"}, {"pageDown", "Page Down"}, {"home", "Home"}, {"end", "End"}};
    const auto word = words.constFind(key);
    return modifiers.symbols() + (word != words.cend() ? *word : keyLabel());
}

// Joins with commas and a final "or": three combos read "A, B or C", one stands alone, none gives
// an empty text.
QString KeyCombo::listText(const std::vector<KeyCombo>& combos) {
    if (combos.empty()) return {};
    QStringList shown;
    for (const KeyCombo& c : combos) shown << c.description();
    const QString last = shown.takeLast();
    return shown.isEmpty() ? last : shown.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// Expects a key in its normalised spelling, as the names are matched by exact case. Function keys
// give a value only when the caller allows them in menus.
std::optional<int> KeyCombo::keyEquivalent(const QString& key, bool functionKeysInMenus) {
    static const QHash<QString, int> named{
        {"return", Qt::Key_Return},     {"escape", Qt::Key_Escape},         {"space", Qt::Key_Space},
        {"tab", Qt::Key_Tab},           {"delete", Qt::Key_Backspace},      {"forwardDelete", Qt::Key_Delete},
        {"left", Qt::Key_Left},         {"right", Qt::Key_Right},           {"up", Qt::Key_Up},
        {"down", Qt::Key_Down},         {"pageUp", Qt::Key_PageUp},         {"pageDown", Qt::Key_PageDown},
        {"home", Qt::Key_Home},         {"end", Qt::Key_End},
    };
    if (const auto it = named.constFind(key); it != named.cend()) return *it;
    if (key == u"enter") return std::nullopt;
    // A plain "f" is too short to count as a function key, so it goes on to the character case
    // below.
    if (const auto n = functionKeyNumberOf(key)) {
        if (!functionKeysInMenus) return std::nullopt;
        return Qt::Key_F1 + *n - 1;
    }
    if (!isTypable(key)) return std::nullopt;
    // Qt's key codes for characters are their upper-case code points.
    return int(QChar::toUpper(firstScalar(key)));
}

std::optional<QKeyCombination> KeyCombo::keyboardShortcut(bool functionKeysInMenus) const {
    const auto equivalent = keyEquivalent(key, functionKeysInMenus);
    if (!equivalent) return std::nullopt;
    return QKeyCombination(modifiers.toQt(), Qt::Key(*equivalent));
}

// Private-use characters are refused along with control characters: the arrows and function keys
// have their scalars there, and these are not text. Spaces are refused too, the space key going by
// its name.
bool KeyCombo::isTypable(const QString& text) {
    if (!isOneCharacter(text)) return false;
    const char32_t scalar = firstScalar(text);
    const auto category = QChar::category(scalar);
    if (category == QChar::Other_Control || category == QChar::Other_PrivateUse) return false;
    return !QChar::isSpace(scalar);
}

bool KeyCombo::isUsable() const { return NamedKey::lookup(key) != nullptr || isTypable(key); }

bool KeyCombo::isPlainLetter() const { return !NamedKey::lookup(key) && isOneLetter(key); }

bool KeyCombo::isDigit() const {
    return !NamedKey::lookup(key) && isOneCharacter(key) && QChar::isNumber(firstScalar(key));
}

// Takes a lower-case f only: "f12" gives 12, while "f0", "f21" and "F5" give nothing.
std::optional<int> KeyCombo::functionKeyNumberOf(const QString& key) {
    if (!key.startsWith(u'f') || key.size() < 2) return std::nullopt;
    QStringView rest = QStringView(key).mid(1);
    if (rest.front() == u'+' || rest.front() == u'-') {
        if (rest.size() == 1) return std::nullopt;
    }
    // Checks the digits by hand so that only ASCII 0 to 9 pass, after an optional sign.
    for (qsizetype i = (rest.front() == u'+' || rest.front() == u'-') ? 1 : 0; i < rest.size(); ++i)
        if (rest[i] < u'0' || rest[i] > u'9') return std::nullopt;
    bool ok = false;
    const long long n = rest.toLongLong(&ok);
    // A number too long for the conversion clears ok and is refused like one out of range.
    if (!ok || n < 1 || n > 20) return std::nullopt;
    return int(n);
}

}  // namespace lumora
