#pragma once

#include <stdexcept>

#include <QString>
#include <QtGlobal>

namespace lumora {

// Fixture numbers the console keeps, gives and accepts. The top is far below the integer's, so
// counting on from any number in the patch never wraps round.
inline constexpr int lowestFixtureNumber = 1;
inline constexpr int highestFixtureNumber = 99999;

// The operator's sentence for a fixture number the console refuses.
QString fixtureNumberRule();

bool isFixtureNumber(qint64 number);

// A typed fixture number (blanks around it allowed); throws FixtureNumberError with the rule.
int fixtureNumberFromText(const QString& text);

class FixtureNumberError : public std::runtime_error {
public:
    FixtureNumberError();
};

}  // namespace lumora
