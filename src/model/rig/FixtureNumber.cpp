/*
 * Holds the rule for fixture numbers in one range check and one sentence, which the text parser
 * and its exception both use.
 */
#include "model/rig/FixtureNumber.h"

namespace lumora {

QString fixtureNumberRule() {
    return QStringLiteral("A fixture number is a whole number from %1 to %2.")
        .arg(lowestFixtureNumber)
        .arg(highestFixtureNumber);
}

bool isFixtureNumber(qint64 number) { return number >= lowestFixtureNumber && number <= highestFixtureNumber; }

int fixtureNumberFromText(const QString& text) {
    const QString typed = text.trimmed();
    // Digits only: no sign, no exponent, no digits of other scripts.
    bool digits = !typed.isEmpty() && typed.size() <= 9;
    // Empty text and anything over 9 characters have failed already, so at most 999999999 is
    // converted and toLongLong cannot overflow. Leading zeros pass: "0042" gives 42.
    for (const QChar c : typed) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits) throw FixtureNumberError();
    const qint64 number = typed.toLongLong();
    if (!isFixtureNumber(number)) throw FixtureNumberError();
    // The range check caps the number at 99999, so narrowing to int loses nothing.
    return int(number);
}

FixtureNumberError::FixtureNumberError() : std::runtime_error(fixtureNumberRule().toStdString()) {}

}  // namespace lumora
