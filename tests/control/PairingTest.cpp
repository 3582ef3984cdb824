/*
 * Follows pairing from the code shown on screen to the token a client keeps, the file that
 * remembers clients, and the hop that moves work to the main thread. newCode has to come before
 * pair, which uses up the code and returns a token; check then compares later tokens with the
 * stored hash. Every pairing call takes its time as an argument, so expiry is tested without
 * waiting. Only the hop tests depend on real time and threads.
 */
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include "control/ControlPairing.h"
#include "control/LumoraControlTarget.h"
#include "control/MainPairingAuthority.h"
#include "control/MainThreadHop.h"

using namespace lumora;

namespace {

const Date t0{800000000};

// All times are offsets from t0, so at(120) is 120 seconds after a code made at t0.
Date at(double seconds) { return Date{t0.seconds + seconds}; }

QJsonArray fileArray(const QString& path) {
    QFile f(path);
    // A file that will not open fails the test but still returns an empty array, so later
    // comparisons go on.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).array();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // ASSERT leaves only this helper, not the test that called it. The file is closed, and its
    // bytes written out, when f goes out of scope.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class PairingFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Initialised from dir, so it must stay declared after it. Each test gets its own directory,
    // and the file does not exist until something writes it.
    QString path = dir.filePath("pairing.json");
};

}  // namespace

TEST(ControlPairingCode, SixDigitsKeptWhileShowingAndExtended) {
    ControlPairing pairing;
    for (int i = 0; i < 50; ++i) {
        // Steps of 1000 seconds are far beyond a code's life, so each round draws new digits.
        pairing.newCode(std::nullopt, at(i * 1000.0));
        const QString code = pairing.code()->code;
        ASSERT_EQ(code.size(), 6);
        // A first digit other than 0 keeps the number at six digits without padding, hence the
        // range from 100000 to 999999.
        EXPECT_NE(code[0], u'0');
        EXPECT_GE(code.toInt(), 100000);
        EXPECT_LE(code.toInt(), 999999);
    }
    pairing.newCode(QString("iPad"), at(0));
    const QString digits = pairing.code()->code;
    pairing.newCode(std::nullopt, at(100));
    EXPECT_EQ(pairing.code()->code, digits);
    // Asking again at 100 keeps the digits but restarts the 120 seconds: 100 + 120 = 220. A
    // request without a name does not wipe the earlier "iPad".
    EXPECT_EQ(pairing.code()->expiresAt, at(220));
    EXPECT_EQ(pairing.code()->requestedBy, "iPad");
}

TEST(ControlPairingCode, FifthWrongCodeClearsIt) {
    ControlPairing pairing;
    pairing.newCode(std::nullopt, t0);
    const QString right = pairing.code()->code;
    // The right code is random, so the wrong one is chosen to differ from it in every run.
    const QString wrong = right == "111111" ? "222222" : "111111";
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(std::get<PairingRefusal>(pairing.pair(wrong, "a", "A", t0)), PairingRefusal::wrongCode);
        ASSERT_TRUE(pairing.code());
        EXPECT_EQ(pairing.code()->failures, i);
    }
    // The fifth failure still answers wrongCode; the code is gone only afterwards, so even the
    // right digits then get noCode.
    EXPECT_EQ(std::get<PairingRefusal>(pairing.pair(wrong, "a", "A", t0)), PairingRefusal::wrongCode);
    EXPECT_FALSE(pairing.code());
    EXPECT_EQ(std::get<PairingRefusal>(pairing.pair(right, "a", "A", t0)), PairingRefusal::noCode);
}

TEST(ControlPairingCode, ExpiresAtItsMomentAndAcceptsSpacedDigits) {
    ControlPairing pairing;
    pairing.newCode(std::nullopt, t0);
    QString code = pairing.code()->code;
    // The end is exclusive: at 120 the code has expired, at 119 it still works. The late attempt
    // also clears it.
    EXPECT_EQ(std::get<PairingRefusal>(pairing.pair(code, "a", "A", at(120))), PairingRefusal::expired);
    EXPECT_FALSE(pairing.code());

    pairing.newCode(std::nullopt, t0);
    code = pairing.code()->code;
    // Digits 123456 become " 123 - 456 ", the way a person might copy them.
    const QString spaced = " " + code.left(3) + " - " + code.mid(3) + " ";
    EXPECT_TRUE(std::holds_alternative<QString>(pairing.pair(spaced, "a", "", at(119))));
    EXPECT_EQ(pairing.clients().at(0).name, "Orvane");
}

TEST(ControlPairingTokens, RepairingReplacesTheOldToken) {
    ControlPairing pairing;
    // Pairs under the same id each time, so the second round replaces the client and does not add
    // one.
    const auto pairOnce = [&](Date when) {
        pairing.newCode(std::nullopt, when);
        return std::get<QString>(pairing.pair(pairing.code()->code, "ipad", "iPad", when));
    };
    const QString first = pairOnce(t0);
    const QString second = pairOnce(at(10));
    ASSERT_EQ(pairing.clients().size(), 1u);
    EXPECT_EQ(pairing.clients()[0].tokenHash, ControlPairing::hashToken(second));
    // Only the newest token of a client is valid; the replaced one stops working at once.
    EXPECT_FALSE(pairing.check(first, at(20)));
    EXPECT_TRUE(pairing.check(second, at(20)));
    EXPECT_FALSE(pairing.check(QString(), at(20)));
    EXPECT_FALSE(pairing.check(std::nullopt, at(20)));

    static const QRegularExpression tokenShape("^[A-Za-z0-9_-]{43}$");
    static const QRegularExpression hashShape("^[0-9a-f]{64}$");
    for (int i = 0; i < 20; ++i) {
        const QString token = ControlPairing::makeToken();
        EXPECT_TRUE(tokenShape.match(token).hasMatch()) << token.toStdString();
        EXPECT_TRUE(hashShape.match(ControlPairing::hashToken(token)).hasMatch());
    }
    // A fixed result pins the hash function. Saved files hold only hashes, so a different function
    // would turn away every client already paired.
    EXPECT_EQ(ControlPairing::hashToken("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(PairingFileTest, SavedPrivateWithDatesAsSecondsSince2001) {
    QString token;
    {
        // The inner scope destroys the first object, so the reload further down can know the token
        // only through the file.
        ControlPairing pairing(path);
        pairing.newCode(std::nullopt, t0);
        token = std::get<QString>(pairing.pair(pairing.code()->code, "ipad", "iPad", t0));
    }
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits; what is left must be read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const QJsonArray saved = fileArray(path);
    ASSERT_EQ(saved.size(), 1);
    const QJsonObject client = saved[0].toObject();
    EXPECT_EQ(client.value("pairedAt").toDouble(), t0.seconds);
    EXPECT_EQ(client.value("lastSeen").toDouble(), t0.seconds);
    EXPECT_EQ(client.value("tokenHash").toString(), ControlPairing::hashToken(token));
    // The token in plain form must not be in the file, only its hash.
    EXPECT_FALSE(QFile(path).readAll().contains(token.toUtf8()));

    ControlPairing reloaded(path);
    EXPECT_TRUE(reloaded.loadProblem().isEmpty());
    EXPECT_TRUE(reloaded.check(token, at(1)));
}

TEST_F(PairingFileTest, LastSeenSavedOnFirstHearingAndAfterSilence) {
    // The entry has no lastSeen, so the first check counts as the first hearing and is saved.
    writeFile(path, R"([{"id":"a","name":"A","tokenHash":")" + ControlPairing::hashToken("tok").toUtf8() + R"(","pairedAt":1}])");
    ControlPairing pairing(path);
    ASSERT_TRUE(pairing.check(QString("tok"), at(0)));
    EXPECT_EQ(fileArray(path)[0].toObject().value("lastSeen").toDouble(), at(0).seconds);
    pairing.check(QString("tok"), at(300));
    // 300 seconds after the last hearing only the copy in memory moves on. At 600.5 the gap is
    // 300.5 and the file is written again, which spares a write for each request.
    EXPECT_EQ(fileArray(path)[0].toObject().value("lastSeen").toDouble(), at(0).seconds);
    EXPECT_EQ(pairing.clients()[0].lastSeen, at(300));
    pairing.check(QString("tok"), at(600.5));
    EXPECT_EQ(fileArray(path)[0].toObject().value("lastSeen").toDouble(), at(600.5).seconds);
}

TEST_F(PairingFileTest, ForgettingAnUnknownIdStillRewrites) {
    ControlPairing pairing(path);
    EXPECT_FALSE(QFile::exists(path));
    // Loading creates no file, but forget writes even when no client matches, leaving an empty
    // list.
    pairing.forget("nobody");
    EXPECT_EQ(fileArray(path), QJsonArray());
}

TEST_F(PairingFileTest, UnreadableFileIsKeptAsideAndReported) {
    struct Case {
        const char* name;
        QByteArray bytes;
        int kept;
    };
    const QByteArray good = R"({"id":"a","name":"A","tokenHash":"00","pairedAt":1})";
    // A single bad element does not cost the good ones: the last case keeps one client, yet the
    // file is still set aside and the problem reported.
    const Case cases[] = {
        {"not JSON", "{{{", 0},
        {"an object", R"({"id":"a"})", 0},
        {"one bad element", "[" + good + R"(,{"id":3}])", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's .unreadable file, which could otherwise be mistaken for this
        // one's.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        writeFile(path, c.bytes);
        ControlPairing pairing(path);
        EXPECT_EQ(int(pairing.clients().size()), c.kept);
        EXPECT_TRUE(pairing.loadProblem().contains("kept as")) << pairing.loadProblem().toStdString();
        QFile aside(path + ".unreadable");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), c.bytes);
        // The original is moved, not copied, so its bytes survive under the new name and a later
        // save cannot overwrite them.
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST(ControlPairingDemo, WithoutAFileNothingIsWritten) {
    QTemporaryDir dir;
    // Working inside an empty directory makes any file written under a relative name show up in
    // the listing.
    QDir::setCurrent(dir.path());
    ControlPairing pairing;
    pairing.newCode(std::nullopt, t0);
    EXPECT_TRUE(std::holds_alternative<QString>(pairing.pair(pairing.code()->code, "a", "A", t0)));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(ControlPairingNames, CutByCharactersNeverInsideOne) {
    const QString flag = QString::fromUtf8("🇳🇴");  // two code points, one character
    // Each flag takes four UTF-16 units, so a cut at 2 units would split the first one. Counting
    // whole characters keeps both, and in the next case keeps the accent with its e.
    EXPECT_EQ(cutToCharacters(flag + flag + "ab", 2), flag + flag);
    EXPECT_EQ(cutToCharacters("abc", 60), "abc");
    EXPECT_EQ(cutToCharacters(QString::fromUtf8("e\u0301x"), 1), QString::fromUtf8("e\u0301"));
    // The escape and the newline are removed, but the printable rest of the sequence stays.
    EXPECT_EQ(loggableName(QString::fromUtf8("iPad\x1b[31m\n")), "iPad[31m");
}

TEST(MainThreadHopTest, RunsAtOnceOnItsOwnThreadAndAcrossThreadsWhenServed) {
    QObject context;
    MainThreadHop hop(&context, std::chrono::seconds(5));
    // On the context's own thread the work runs directly; no event loop is serving here, so queued
    // work would wait out the limit.
    EXPECT_EQ(hop.run([] { return 7; }), 7);

    std::atomic<int> got{0};
    // Events must be served before the join: the caller waits for this thread, and joining first
    // would leave both waiting. A result of 1 means the work ran on the context's thread.
    std::thread caller([&] { got = hop.run([&] { return QThread::currentThread() == context.thread() ? 1 : 2; }); });
    while (got == 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    caller.join();
    EXPECT_EQ(got, 1);
}

TEST(MainThreadHopTest, AnUnservedHopIsWithdrawnAndNeverRunsLate) {
    QObject context;
    MainThreadHop hop(&context, std::chrono::milliseconds(20));
    bool ran = false;
    bool refused = false;
    // The main thread is busy (not serving events) while the other thread waits.
    std::thread caller([&] {
        // Caught inside the thread, because an exception leaving a std::thread function ends the
        // program.
        try {
            hop.run([&] { ran = true; });
        } catch (const ControlNotReady&) {
            refused = true;
        }
    });
    caller.join();
    // Serving events after the refusal gives a leftover call its chance to run; ran stays false
    // only if the timed-out work was withdrawn.
    QCoreApplication::processEvents();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(ran);
}

TEST(ControlPairingObservers, ToldOnlyOfRealChanges) {
    ControlPairing pairing;
    int codeChanges = 0, clientChanges = 0;
    QObject::connect(&pairing, &ControlPairing::codeChanged, [&] { ++codeChanges; });
    QObject::connect(&pairing, &ControlPairing::clientsChanged, [&] { ++clientChanges; });
    pairing.newCode(std::nullopt, t0);
    pairing.newCode(std::nullopt, t0);  // same expiry, same digits: no change
    EXPECT_EQ(codeChanges, 1);
    const QString token = std::get<QString>(pairing.pair(pairing.code()->code, "a", "A", t0));
    // A successful pairing uses up the code, so it signals both a code change and a client change.
    EXPECT_EQ(codeChanges, 2);
    EXPECT_EQ(clientChanges, 1);
    pairing.check(token, t0);  // lastSeen already t0
    EXPECT_EQ(clientChanges, 1);
    pairing.check(token, at(1));
    EXPECT_EQ(clientChanges, 2);
    pairing.forget("nobody");
    // An unknown id changes no client and sends no signal, although with a file the list would be
    // rewritten.
    EXPECT_EQ(clientChanges, 2);
}
