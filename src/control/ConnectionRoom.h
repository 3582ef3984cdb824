#pragma once

#include <map>

#include <QString>

namespace lumora {

// Who may open one more connection to the control API. Each peer address has its share, so no
// one peer fills the server; loopback and paired peers keep room of their own beyond the limit for
// everyone else, so a crowd of strangers cannot lock the controller out.
class ConnectionRoom {
public:
    struct Limits {
        int general = 64;   // open at once from peers that are neither loopback nor paired
        int perPeer = 8;    // open at once from one address; trusted loopback peers are not held to it
        int reserved = 16;  // beyond `general`, only for loopback and paired peers
        int rememberedPeers = 32;          // addresses kept as paired, the least recent forgotten first
        double rememberSeconds = 3600;     // an address stays paired this long after its last token
    };
    enum class Standing { stranger, paired, local };

    explicit ConnectionRoom(Limits limits) : limits_(limits) {}

    Standing standing(const QString& address, bool isLocal, double now) const;
    // Counts the connection in when there is room for it.
    bool admit(const QString& address, Standing standing);
    // With the standing it was admitted with.
    void release(const QString& address, Standing standing);
    // A request from this address carried a paired controller's token, or paired it.
    void notePaired(const QString& address, double now);

    int open() const { return open_; }
    int openFrom(const QString& address) const;

private:
    Limits limits_;
    std::map<QString, int> perPeer_;
    std::map<QString, double> paired_;  // address → when its last token was heard
    int strangers_ = 0;
    int open_ = 0;
};

}  // namespace lumora
