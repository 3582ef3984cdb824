#pragma once

#include <optional>

#include <QLocale>
#include <QString>

namespace lumora {

class SettingsStore;

// How lengths are shown and typed; the model itself keeps metres.
enum class LengthUnit { metric, imperial };

// The user default that holds the unit's raw text.
inline constexpr char lengthUnitKey[] = "lengthUnit";

QString rawValue(LengthUnit unit);
std::optional<LengthUnit> lengthUnitFromRawValue(const QString& raw);

// The user default when it holds "metric" or "imperial"; otherwise imperial only where the
// locale measures in the US system (the UK system counts as metric).
LengthUnit currentLengthUnit(const SettingsStore& settings,
                             QLocale::MeasurementSystem system = QLocale().measurementSystem());
void setLengthUnit(SettingsStore& settings, LengthUnit unit);

// Metres from what the operator typed: metres, centimetres, millimetres, feet, inches, the
// carpenter's forms (12' 6″, 12'-6″, 12 ft 6 in), decimal commas and simple fractions. A bare
// number is in metres or in feet by `unit`. Nothing when the text is not a length.
std::optional<double> parseLength(const QString& text, LengthUnit unit);

// `places` decimals, halves away from zero, never "-0"; "—" for a value that is not finite or is
// 10,000 km or more.
QString lengthNumber(double meters, int places);

// Whole inches as 12' 6"; "—" when not finite or 10,000 km or more.
QString feetAndInches(double meters);

}  // namespace lumora
