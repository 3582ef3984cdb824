#pragma once

#include <functional>
#include <optional>

#include <QLineEdit>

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

private:
    double meters;
    int decimals;
    LengthUnit unit;
    std::function<void(double)> set;
    bool showsUnit = true;
};

}  // namespace lumora
