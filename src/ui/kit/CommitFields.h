#pragma once

#include <functional>
#include <optional>

#include <QLineEdit>
#include <QString>

#include "model/geometry/LengthUnit.h"

namespace lumora {

// A typed number that commits on Return or when the field loses the keyboard: text that is not a
// finite number, or gives the value already shown, sends nothing; then it shows the value again.
class NumberField : public QLineEdit {
public:
    NumberField(double value, QString unit, int digits, std::function<void(double)> set, QWidget* parent = nullptr);
    // The value the text reads as, without the unit; none when it is no finite number.
    static std::optional<double> read(const QString& text, const QString& unit);
    void commit();
    // A value from outside; what is being typed stays while the field has the keyboard.
    void setValue(double v);

private:
    double value;
    QString unit;
    int digits;
    std::function<void(double)> set;
};

// A typed length in the operator's unit (metres with decimals, or feet and inches), committed as
// NumberField commits; the value in metres.
class LengthField : public QLineEdit {
public:
    LengthField(double meters, int decimals, LengthUnit unit, std::function<void(double)> set, QWidget* parent = nullptr);
    // Metric without "m" where the row already says what the numbers are.
    void setShowsUnit(bool on);
    static QString text(double meters, int decimals, LengthUnit unit, bool withUnit = true);
    void commit();
    // A length from outside; what is being typed stays while the field has the keyboard.
    void setMeters(double v);
    // Told the text when a commit could not read it as a length; the old length is shown again.
    void setOnUnreadable(std::function<void(const QString& typed)> f) { unreadable = std::move(f); }

private:
    double meters;
    int decimals;
    LengthUnit unit;
    std::function<void(double)> set;
    std::function<void(const QString&)> unreadable;
    bool showsUnit = true;
};

// A text that hands over only what the operator finished typing (Return, or leaving the field),
// trimmed of surrounding blanks and only when it differs from the value shown; then it shows the
// value again, so what the host stored (a unique id, a name put right) is what the operator sees.
class CommitField : public QLineEdit {
public:
    CommitField(QString value, int width, bool monospaced, QString prompt, std::function<void(const QString&)> set,
                QWidget* parent = nullptr);
    // What a commit of `typed` hands over while `value` is shown; none when nothing changes.
    static std::optional<QString> committed(const QString& typed, const QString& value);
    // Spaces, tabs and the other blanks off both ends; line breaks stay.
    static QString trimmedOfBlanks(const QString& text);
    void commit();
    // The host's value after a redraw; the field shows it at once.
    void setValue(const QString& v);
    const QString& value() const { return value_; }

private:
    QString value_;
    std::function<void(const QString&)> set;
};

}  // namespace lumora
