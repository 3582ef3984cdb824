/*
 * Answers whether the screens app is installed and running, and starts it, all from its desktop
 * entry. Each question goes through command(), which finds the entry file, takes its Exec value,
 * undoes the file's string escapes and then splits the result by the quoting rules. Nothing is
 * cached, so an entry added, changed or removed counts from the next call on. The running check
 * compares that same command with the command lines under /proc.
 */
#include "screens/VistrelLauncher.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "screens/VistrelLog.h"

namespace lumora {

namespace {

const QString entryName = QStringLiteral("com.orvane.vistrel.desktop");

// The Exec value of the [Desktop Entry] group, with the general string escapes undone.
std::optional<QString> desktopExec(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    // An entry file can hold further groups, such as desktop actions with an Exec of their own;
    // the flag drops at the next group header, so those are passed over.
    bool inEntry = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        if (!inEntry || !line.startsWith(QLatin1String("Exec"))) continue;
        const qsizetype eq = line.indexOf(u'=');
        // The whole key has to match: "Exec = app" is accepted, while a longer key that merely
        // starts with Exec is skipped.
        if (eq < 0 || line.left(eq).trimmed() != u"Exec") continue;
        QString value;
        const QString raw = line.mid(eq + 1).trimmed();
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != u'\\' || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            // An unknown pair such as \" keeps its backslash, because splitDesktopExec() resolves
            // that one inside quotes.
            const QChar next = raw[++i];
            if (next == u's') value += u' ';
            else if (next == u'n') value += u'\n';
            else if (next == u't') value += u'\t';
            else if (next == u'r') value += u'\r';
            else if (next == u'\\') value += QStringLiteral("\\\\");  // still an escape for the quoting rules
            else value += QString(u'\\') + next;
        }
        return value;
    }
    return std::nullopt;
}

// The user's own data folder comes first, then the system folders in their listed order; the first
// regular file wins, so a user's entry overrides the system one.
std::optional<QString> entryPath() {
    QStringList folders{QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)};
    const QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    folders += dataDirs.split(u':', Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        const QString path = folder + QStringLiteral("/applications/") + entryName;
        if (QFileInfo(path).isFile()) return path;
    }
    return std::nullopt;
}

// Symbolic links are resolved, so a link in a PATH folder and the binary it points to compare as
// equal in isRunning().
QString resolvedProgram(const QString& program) {
    const QString found = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    return QFileInfo(found).canonicalFilePath();
}

}  // namespace

std::optional<QStringList> splitDesktopExec(const QString& exec) {
    QStringList args;
    QString current;
    bool inArg = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        // Inside quotes, blanks and percent signs are plain text; a backslash that precedes none
        // of the four escapable characters stays as it is.
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec[i + 1])) {
                current += exec[++i];
            } else {
                current += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArg) args << current;
            current.clear();
            inArg = false;
            continue;
        }
        inArg = true;
        if (c == u'"') {
            quoted = true;
        } else if (c == u'%' && i + 1 < exec.size()) {
            // The code letter is consumed together with its percent sign, so "50%%" gives "50%"; a
            // lone percent sign at the very end is kept as text.
            const QChar code = exec[++i];
            if (code == u'%') current += u'%';
            // Field codes stand for files and URLs; the screens app is started with none.
        } else {
            current += c;
        }
    }
    if (quoted) return std::nullopt;
    // A field code at the end opens an argument without giving it text; the emptiness test leaves
    // it out, so "app %U" gives just "app".
    if (inArg && !current.isEmpty()) args << current;
    // A successful result therefore holds at least the program, which lets callers use first()
    // unchecked.
    if (args.isEmpty()) return std::nullopt;
    return args;
}

std::optional<QStringList> SystemVistrelLauncher::command() {
    const auto path = entryPath();
    if (!path) return std::nullopt;
    const auto exec = desktopExec(*path);
    if (!exec) return std::nullopt;
    return splitDesktopExec(*exec);
}

// True means that an entry with a usable command exists; the program file itself is not looked
// for.
bool SystemVistrelLauncher::isInstalled() const { return command().has_value(); }

bool SystemVistrelLauncher::isRunning() const {
    const auto cmd = command();
    if (!cmd) return false;
    const QString program = resolvedProgram(cmd->first());
    const QStringList rest = cmd->mid(1);
    const uint me = uint(getuid());
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid.isEmpty() || !pid.at(0).isDigit()) continue;
        const QFileInfo info(proc.filePath(pid));
        if (info.ownerId() != me) continue;
        QFile cmdline(proc.filePath(pid) + QStringLiteral("/cmdline"));
        // A process can end between the listing and this open, so a failure only skips it.
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        QByteArray raw = cmdline.readAll();
        // The kernel ends each argument with a zero byte; without the chop, "app\0--x\0" would
        // split into three arguments, the last one empty.
        if (raw.endsWith('\0')) raw.chop(1);
        if (raw.isEmpty()) continue;  // a zombie, or a kernel thread
        QStringList argv;
        for (const QByteArray& a : raw.split('\0')) argv << QString::fromLocal8Bit(a);
        // Extra arguments are allowed, but only after the entry's own: "app --a" matches a process
        // "app --a file" and not "app file --a".
        if (resolvedProgram(argv.first()) != program || argv.size() < cmd->size()) continue;
        if (argv.mid(1, rest.size()) == rest) return true;
    }
    return false;
}

void SystemVistrelLauncher::launch() {
    const auto cmd = command();
    if (!cmd) return;
    QProcess starter;
    starter.setProgram(cmd->first());
    starter.setArguments(cmd->mid(1));
    // The app runs on detached from this program, so its output goes to the null device.
    starter.setStandardOutputFile(QProcess::nullDevice());
    starter.setStandardErrorFile(QProcess::nullDevice());
    if (!starter.startDetached())
        qCCritical(lcVistrel) << "couldn't start Vistrel:" << starter.errorString();
}

}  // namespace lumora
