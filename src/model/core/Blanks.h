#pragma once

#include <QChar>
#include <QStringView>

namespace lumora {

// Tab and every Unicode space separator (the no-break space among them); line breaks are not blanks.
bool isBlank(QChar c);
// The text without the blanks at either end.
QStringView trimBlanks(QStringView text);

}  // namespace lumora
