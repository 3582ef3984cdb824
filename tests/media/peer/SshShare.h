#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

#include "MediaTestFiles.h"

namespace lumora::mediatest {

// A real network share for the tests: an sshd of the test's own on 127.0.0.1:2222 serving
// `remote`, mounted with sshfs at `mountPoint`. Only inside private mount and network namespaces
// (the test's own /run, loopback and mounts); it stops its server and unmounts when it goes.
class SshShare {
public:
    SshShare(QString keys, QString remote, QString mountPoint)
        : keys(std::move(keys)), remote(std::move(remote)), mountPoint(std::move(mountPoint)) {}
    ~SshShare() { goAway(); }
    SshShare(const SshShare&) = delete;
    SshShare& operator=(const SshShare&) = delete;

    // Empty when the share is mounted; else what went wrong.
    QString start() {
        for (const char* tool : {"/usr/sbin/sshd", "/usr/bin/sshfs", "/usr/bin/ssh-keygen"})
            if (!QFile::exists(tool)) return QString::fromLatin1(tool) + " is missing (openssh-server, sshfs)";
        if (runProgram("ip", {"link", "set", "lo", "up"}).status != 0) return "no loopback";
        // sshd wants its privilege-separation folder; this namespace's own /run holds it.
        if (runProgram("mount", {"-t", "tmpfs", "tmpfs", "/run"}).status != 0) return "no private /run";
        QDir().mkpath("/run/sshd");
        QDir().mkpath(keys);
        QDir().mkpath(remote);
        QDir().mkpath(mountPoint);
        for (const char* key : {"/host", "/user"})
            if (runProgram("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", keys + key}).status != 0) return "no keys";
        if (!QFile::copy(keys + "/user.pub", keys + "/authorized_keys")) return "no authorized keys";
        if (!writeFile(keys + "/sshd_config", QString("ListenAddress 127.0.0.1\nPort 2222\nHostKey %1/host\n"
                                                      "AuthorizedKeysFile %1/authorized_keys\nPidFile %1/sshd.pid\n"
                                                      "UsePAM no\nStrictModes no\nPermitRootLogin yes\n"
                                                      "Subsystem sftp internal-sftp\n")
                                                  .arg(keys)
                                                  .toUtf8()))
            return "no sshd configuration";
        return comeBack();
    }

    // The server starts again and the share is mounted again; empty when it is.
    QString comeBack() {
        sshd.start("/usr/sbin/sshd", {"-D", "-e", "-f", keys + "/sshd_config"});
        if (!sshd.waitForStarted()) return "sshd did not start";
        // No attribute or data cache: a file replaced on the server reads anew at once.
        const QStringList arguments{"root@127.0.0.1:" + remote, mountPoint, "-p", "2222", "-o",
                                    "IdentityFile=" + keys + "/user,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,"
                                                             "BatchMode=yes,cache=no"};
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (runProgram("sshfs", arguments).status == 0) {
                mounted = true;
                return {};
            }
            QThread::msleep(100);  // sshd is still starting to listen
        }
        return "sshfs did not mount: " + QString::fromUtf8(sshd.readAllStandardError());
    }

    // The server stops and the mount goes, as a share does when its computer is switched off.
    void goAway() {
        if (sshd.state() != QProcess::NotRunning) {
            sshd.terminate();
            sshd.waitForFinished();
        }
        if (mounted) runProgram("umount", {"-l", mountPoint});
        mounted = false;
    }

    const QString keys;
    const QString remote;
    const QString mountPoint;

private:
    QProcess sshd;
    bool mounted = false;
};

}  // namespace lumora::mediatest
