// Fingerprint unlock from fprintd, on a system bus of the test's own: asked
// without waiting, answered when fprintd answers.
#include "app/linux/FprintBiometrics.h"
#include "core/sys/ALog.h"
#include "tests/app/FakeFprint.h"
#include "tests/app/QtBus.h"
#include "tests/app/QtEvents.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {
namespace {

const QString user = QStringLiteral("alice");

// The log may already hold entries from earlier tests, so callers count before and after and
// compare the difference.
long logged(const std::string& text)
{
    const auto entries = ALog::recent();
    return std::count_if(entries.begin(), entries.end(),
                         [&](const ALog::Entry& e) { return e.message.find(text) != std::string::npos; });
}

// Asks and runs the loop until the answer comes.
std::optional<bool> ask(FprintBiometrics& biometrics)
{
    // Stays empty if the loop ends without an answer, which then equals neither true nor false and
    // fails the caller's check.
    std::optional<bool> answer;
    biometrics.check([&](bool usable) { answer = usable; });
    runUntil([&] { return answer.has_value(); });
    return answer;
}

class FprintOnBus : public OnPrivateBus {
protected:
    // Made at first use and then kept, so successive checks in a test go to the same client and
    // its remembered state. Resetting biometrics gives a new one.
    FprintBiometrics& client()
    {
        if (!biometrics)
            biometrics = std::make_unique<FprintBiometrics>(bus->connect(QStringLiteral("app")), user);
        return *biometrics;
    }

    // Declared before the client, so it is destroyed after it.
    std::unique_ptr<FakeFprint> daemon;
    std::unique_ptr<FprintBiometrics> biometrics;
};

TEST_F(FprintOnBus, UsableWhenAReaderHoldsAFingerOfThisUser)
{
    struct Case {
        const char* name;
        std::vector<QStringList> readers;
        bool usable;
    };
    // In the last case the first reader answers with an error for having no fingers, and that must
    // not end the search.
    const std::vector<Case> cases = {
        {"no reader", {}, false},
        {"a reader without fingers", {{}}, false},
        {"a reader with a finger", {{"right-index-finger"}}, true},
        {"two readers, the second with fingers", {{}, {"left-thumb", "right-thumb"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assignment alone would build the new daemon while the old one still owns the service
        // name, and the old destructor would run after the new registrations.
        daemon.reset();
        biometrics.reset();
        daemon = std::make_unique<FakeFprint>(bus->connect(QStringLiteral("fprintd")), c.readers);
        EXPECT_EQ(ask(client()), c.usable);
        // Comparing with a list of one name checks both the user and that the reader was asked
        // exactly once, including readers without fingers.
        for (size_t i = 0; i < c.readers.size(); ++i)
            EXPECT_EQ(daemon->reader(i).askedFor(), QStringList{user}) << "reader " << i;
    }
}

// fprintd may take seconds to start: the question must not hold the main
// thread, which goes on handling its events until the answer comes; a
// question asked meanwhile shares the answer.
TEST_F(FprintOnBus, ALateAnswerHoldsNothingUp)
{
    daemon = std::make_unique<FakeFprint>(bus->connect(QStringLiteral("fprintd")),
                                          std::vector<QStringList>{{"right-index-finger"}});
    daemon->holdAnswers();
    std::vector<bool> answers;
    client().check([&](bool usable) { answers.push_back(usable); });
    // The loop has not run since the call, so an answer here would mean that check() itself had
    // waited or guessed.
    EXPECT_TRUE(answers.empty()) << "check() returned before fprintd answered";

    bool otherWorkRan = false;
    // A zero timer fires only when the event loop turns, so the flag shows that the main thread
    // was free while the answer was held.
    QTimer::singleShot(0, [&] { otherWorkRan = true; });
    // held() reaching 1 proves that the question has arrived; without that wait the second check
    // might come before the first was under way.
    ASSERT_TRUE(runUntil([&] { return daemon->held() == 1 && otherWorkRan; }))
        << "the loop runs while fprintd keeps its answer";
    client().check([&](bool usable) { answers.push_back(usable); });
    EXPECT_TRUE(answers.empty());

    // One reply goes out for the one held call, yet both callbacks must run with true.
    daemon->release();
    ASSERT_TRUE(runUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_EQ(daemon->devicesAsked(), 1) << "the second question waited for the first answer";

    // Later checks ask anew.
    EXPECT_EQ(ask(client()), true);
    // Holding ended with release(), so this check is answered directly and raises the count from 1
    // to 2.
    EXPECT_EQ(daemon->devicesAsked(), 2);
}

TEST_F(FprintOnBus, WithoutFprintdNoFingerprintLoggedOnce)
{
    const long before = logged("No fingerprint service (fprintd)");
    // One client serves the three checks, and each must be answered false although a single log
    // entry is expected.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ask(client()), false);
    EXPECT_EQ(logged("No fingerprint service (fprintd)"), before + 1);

    // A daemon started later is asked at the next check.
    daemon = std::make_unique<FakeFprint>(bus->connect(QStringLiteral("fprintd")),
                                          std::vector<QStringList>{{"left-index-finger"}});
    // Still the same client: having found no service before must not keep it from asking again.
    EXPECT_EQ(ask(client()), true);
}

TEST(Fprint, WithoutASystemBusNoFingerprintLoggedOnce)
{
    application();
    const long before = logged("No system bus: fingerprint");
    // Qt gives a disconnected connection for a name it does not know, which stands for a machine
    // without a system bus.
    FprintBiometrics biometrics(QDBusConnection(QStringLiteral("no-such-connection")), user);
    for (int i = 0; i < 3; ++i) {
        std::optional<bool> answer;
        biometrics.check([&](bool usable) { answer = usable; });
        // No event loop runs between the call and this line, so the callback must have been called
        // inside check().
        EXPECT_EQ(answer, false) << "answered at once";
    }
    EXPECT_EQ(logged("No system bus: fingerprint"), before + 1);
}

} // namespace
} // namespace qv::test
