/*
 * Line edits that hold a value apart from the text being typed and hand over a change when editing
 * finishes. The number and length fields parse the text, compare it with the held value as both
 * would be displayed, then store and report a real change before rewriting the text. The text
 * field instead reports the new text and goes back to its held value until setValue() supplies
 * another.
 */
#include "ui/kit/CommitFields.h"

#include <cmath>

#include "ui/kit/Fonts.h"

namespace lumora {

namespace {

QString numberFieldText(double v, const QString& unit, int digits) {
    QString text = QString::number(v, 'f', digits);
    // No "-0" for a value that rounds to nothing.
    if (text.startsWith(u'-') && QString::number(-v, 'f', digits).toDouble() == 0) text.remove(0, 1);
    return text + unit;
}

}  // namespace

NumberField::NumberField(double value, QString unit, int digits, std::function<void(double)> set, QWidget* parent)
    : QLineEdit(parent), value(value), unit(std::move(unit)), digits(digits), set(std::move(set)) {
    setFont(Fonts::monospacedDigits(12.5));
    // The unit parameter has been moved from by now, so the member must be read through this.
    setText(numberFieldText(value, this->unit, digits));
    connect(this, &QLineEdit::editingFinished, this, &NumberField::commit);
}

std::optional<double> NumberField::read(const QString& text, const QString& unit) {
    QString t = text.trimmed();
    // The unit is optional and its spacing does not matter: with the unit " %", both "12,5 %" and
    // "12.5" read as 12.5.
    if (!unit.isEmpty() && t.endsWith(unit.trimmed())) t.chop(unit.trimmed().size());
    t = t.trimmed().replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

void NumberField::commit() {
    const std::optional<double> typed = read(text(), unit);
    const QString shown = numberFieldText(value, unit, digits);
    // Comparing displayed texts keeps hidden precision: 1.234 shown as "1.23" is not overwritten
    // by 1.23 when the field is left untouched.
    if (typed && numberFieldText(*typed, unit, digits) != shown && set) {
        value = *typed;
        set(*typed);
    }
    setText(numberFieldText(value, unit, digits));
}

void NumberField::setValue(double v) {
    value = v;
    // Text being typed is not replaced while the field has focus; the new value still becomes the
    // one commit() compares with.
    if (!hasFocus()) setText(numberFieldText(value, unit, digits));
}

LengthField::LengthField(double meters, int decimals, LengthUnit unit, std::function<void(double)> set, QWidget* parent)
    : QLineEdit(parent), meters(meters), decimals(decimals), unit(unit), set(std::move(set)) {
    setFont(Fonts::monospacedDigits(12.5));
    setText(text(meters, decimals, unit));
    connect(this, &QLineEdit::editingFinished, this, &LengthField::commit);
}

QString LengthField::text(double meters, int decimals, LengthUnit unit, bool withUnit) {
    // Imperial text ignores both the decimals and the unit switch.
    if (unit == LengthUnit::imperial) return feetAndInches(meters);
    return lengthNumber(meters, decimals) + (withUnit ? QStringLiteral(" m") : QString());
}

void LengthField::setShowsUnit(bool on) {
    showsUnit = on;
    setText(text(meters, decimals, unit, showsUnit));
}

void LengthField::commit() {
    const std::optional<double> typed = parseLength(QLineEdit::text(), unit);
    if ((!typed || !std::isfinite(*typed)) && unreadable) unreadable(QLineEdit::text().trimmed());
    // Both sides are formatted with the unit, whatever showsUnit says, so hiding it cannot look
    // like a change.
    if (typed && std::isfinite(*typed) && text(*typed, decimals, unit) != text(meters, decimals, unit) && set) {
        meters = *typed;
        set(*typed);
    }
    setText(text(meters, decimals, unit, showsUnit));
}

void LengthField::setMeters(double v) {
    meters = v;
    if (!hasFocus()) setText(text(meters, decimals, unit, showsUnit));
}

namespace {

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Line breaks do not count as blanks, so trimming stops at them and leaves them in the text.
bool isBlank(QChar c) { return c.isSpace() && !isLineBreak(c); }

}  // namespace

CommitField::CommitField(QString value, int width, bool monospaced, QString prompt,
                         std::function<void(const QString&)> set, QWidget* parent)
    : QLineEdit(parent), value_(std::move(value)), set(std::move(set)) {
    setFont(monospaced ? Fonts::monospacedDigits(12) : Fonts::system(15));
    if (monospaced) {
        QFont f = font();
        f.setStyleHint(QFont::Monospace);
        f.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
        setFont(f);
    }
    setFixedWidth(width);
    setPlaceholderText(prompt);
    setText(value_);
    connect(this, &QLineEdit::editingFinished, this, &CommitField::commit);
}

QString CommitField::trimmedOfBlanks(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from])) ++from;
    while (to > from && isBlank(text[to - 1])) --to;
    // Text of blanks alone leaves both ends equal and gives an empty string.
    return text.mid(from, to - from);
}

std::optional<QString> CommitField::committed(const QString& typed, const QString& value) {
    QString t = trimmedOfBlanks(typed);
    // An emptied field is a change like any other, unless the value was already empty.
    if (t == value) return std::nullopt;
    return t;
}

void CommitField::commit() {
    // The host may redraw (and even delete) fields while it stores; hold what to show first.
    const std::optional<QString> handed = committed(text(), value_);
    // This overwrites the typed text, so the result has to be taken from it beforehand; value_
    // itself is left unchanged.
    setText(value_);
    if (handed && set) set(*handed);
}

void CommitField::setValue(const QString& v) {
    value_ = v;
    // Unlike the number and length fields, this replaces the text even while the field has focus.
    setText(value_);
}

}  // namespace lumora
