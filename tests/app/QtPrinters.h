#pragma once

#include <ostream>

#include <QString>

// Failing comparisons of texts show the text, not its UTF-16 code units.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
