#pragma once

#include <QHostAddress>

namespace lumora {

// Where the control API listens: any of this computer's addresses or one of them (127.0.0.1 for
// the demo), and the port; port 0: it isn't listening.
struct ListenAddress {
    QHostAddress address = QHostAddress::Any;
    quint16 port = 51770;
    bool operator==(const ListenAddress&) const = default;
};

}  // namespace lumora
