/*
 * Words the pairing settings: where the control API can be reached, how a controller pairs, the
 * code with its countdown, and the clients already paired. The functions depend only on their
 * arguments and, for dates, on the default locale and local time zone. The caller passes in the
 * current time, so a countdown or a "last heard" moves on only when the text is asked for again.
 * Dates may hold any number, so they are checked before being turned into integers.
 */
#include "ui/settings/PairingTexts.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QLocale>

namespace lumora::pairing_texts {

namespace {

// Qt keeps three separate "any" addresses, one for both protocols and one for each, and == does
// not treat them as equal, so each is compared.
bool listensEverywhere(const QHostAddress& address) {
    return address == QHostAddress(QHostAddress::Any) || address == QHostAddress(QHostAddress::AnyIPv4) ||
           address == QHostAddress(QHostAddress::AnyIPv6);
}

}  // namespace

Reach reach(const ListenAddress& listening) {
    // Port 0 stands for not listening, so it is tested before the address, which then means
    // nothing.
    if (listening.port == 0) return Reach::nowhere;
    return listening.address.isLoopback() ? Reach::thisComputer : Reach::network;
}

QString address(const std::vector<NetworkInterface>& interfaces, const ListenAddress& listening) {
    if (listening.port == 0) return QStringLiteral("Not listening");
    const QString port = QStringLiteral(":") + QString::number(unsigned(listening.port));
    if (!listensEverywhere(listening.address)) {
        const QString host = listening.address.toString();
        // An IPv6 address has colons of its own, so brackets set it off from the port, as in
        // "[fe80::1]:51770".
        return (listening.address.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("[%1]").arg(host) : host) + port;
    }
    // The first interface (up, IPv4, not loopback) that has a broadcast address, as a LAN has.
    for (const NetworkInterface& i : interfaces)
        if (i.broadcast) return i.address + port;
    return QStringLiteral("this computer") + port;
}

int secondsLeft(const ControlPairing::Code& code, Date now) {
    // Rounding up keeps 1 on show until the code has really expired: 0.2 s left gives 1, and 0.4 s
    // past gives 0.
    const double left = std::ceil(code.expiresAt.seconds - now.seconds);
    // A date from the pairing file may be anything: no figure for one that is not a number.
    if (!std::isfinite(left)) return 0;
    // The bounds keep the cast to int defined for far-off dates; a code long expired gives -1.
    return int(std::clamp(left, -1.0, 1e6));
}

// The reach is settled before `announced` is looked at: being announced changes the text only when
// the network can reach Lumora.
QString intro(bool announced, Reach reach) {
    const QString does = QStringLiteral(
        "Orvane sends each scene it recalls, with the scene's name and the song's BPM, and its AI assistant can light the "
        "room. ");
    if (reach == Reach::nowhere)
        return does + QStringLiteral(
                          "Lumora can't listen for it just now (another program, or another Lumora, may hold its port), so "
                          "Orvane can't reach it; start Lumora again once that one has quit.");
    if (reach == Reach::thisComputer)
        return does + QStringLiteral(
                          "Lumora listens only on this computer just now, so only an Orvane on this computer reaches it: "
                          "type the Address below into Orvane (Settings › Equipment › Lighting).");
    if (announced)
        return does + QStringLiteral(
                          "It finds Lumora on the network by itself. From this computer it needs nothing; from another "
                          "computer it pairs: choose Pair in Orvane (Settings › Equipment › Lighting) and type the code "
                          "that shows here.");
    return does + QStringLiteral(
                      "Lumora can't announce itself on this network just now, so Orvane won't find it by itself: type the "
                      "Address below into Orvane (Settings › Equipment › Lighting). From another computer it then pairs: "
                      "choose Pair in Orvane and type the code that shows here.");
}

QString spacedCode(const QString& code) {
    // Only the length is checked, not that the characters are digits.
    return code.size() == 6 ? code.left(3) + QStringLiteral(" ") + code.right(3) : code;
}

// A code with a requester names the computer that asked; one without tells the operator where to
// type it.
QString codeCaption(const ControlPairing::Code& code) {
    return code.requestedBy ? *code.requestedBy + QStringLiteral(" is asking to pair") : QStringLiteral("Type it in Orvane");
}

// secondsLeft can return -1, which is shown as 0.
QString secondsText(int left) { return QString::number(std::max(left, 0)) + QStringLiteral(" s left"); }

namespace {

QString relativeSeconds(double seconds) {
    // A negative age, as when the clock was set back since, counts as 0 and reads "just now".
    const double s = std::max(0.0, seconds);
    if (s < 60) return QStringLiteral("just now");
    struct Unit {
        double size;
        const char* one;
        const char* many;
    };
    // Largest unit first, because the loop takes the first one that fits. Months are 30 days and
    // years 365, so 45 days reads "1 month ago" and 13 days "1 week ago".
    const Unit units[] = {{86400 * 365, "year", "years"}, {86400 * 30, "month", "months"}, {86400 * 7, "week", "weeks"},
                          {86400, "day", "days"},         {3600, "hour", "hours"},         {60, "minute", "minutes"}};
    for (const Unit& u : units)
        if (s >= u.size) {
            const int n = int(s / u.size);
            // This goes by elapsed time, not the calendar: anything from 24 up to 48 hours reads
            // "yesterday".
            if (u.size == 86400 && n == 1) return QStringLiteral("yesterday");
            return QStringLiteral("%1 %2 ago").arg(n).arg(QLatin1String(n == 1 ? u.one : u.many));
        }
    return QStringLiteral("just now");
}

}  // namespace

// The two dates are checked separately, so an unusable one drops only its own part of the line.
QString pairedLine(const ControlPairing::Client& client, Date now) {
    QString line = QStringLiteral("Paired ");
    const double unix = client.pairedAt.unixSeconds();
    // The limit of 1e11 seconds, about 3,170 years either side of 1970, keeps the conversion to
    // qint64 in range.
    if (std::isfinite(unix) && std::abs(unix) < 1e11) {
        // Shown in this computer's local time. The format is fixed, while the month's name follows
        // the default locale.
        const QDateTime at = QDateTime::fromSecsSinceEpoch(qint64(unix));
        line += QLocale().toString(at.date(), QStringLiteral("d MMM yyyy")) + QStringLiteral(", ") +
                QLocale().toString(at.time(), QStringLiteral("HH:mm"));
    }
    if (client.lastSeen && std::isfinite(client.lastSeen->seconds) && std::isfinite(now.seconds))
        line += QStringLiteral(" · last heard ") + relativeSeconds(now.seconds - client.lastSeen->seconds);
    return line;
}

}  // namespace lumora::pairing_texts
