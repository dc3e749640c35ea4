// The picture helper as the application meets it when the helper itself is
// at fault: missing, not a program, killed, answering garbage, answering and
// then staying, or stalling. Each fails the picture it was decoding and is
// told once in the log, and the lane goes on to decode the next picture.
#include "core/sys/ALog.h"
#include "scene/qt/pictures/PictureHelperPool.h"
#include "tests/scene_qt/OffscreenApplication.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qv::test {
namespace {

using namespace std::chrono_literals;

// Lines of the log that hold the text; a test's own by the folder it names.
size_t logged(const std::string& text)
{
    size_t count = 0;
    for (const ALog::Entry& entry : ALog::recent())
        count += entry.message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// How many lines of the file: the helper's runs, one line each.
size_t linesOf(const std::string& path)
{
    std::ifstream file(path);
    size_t count = 0;
    for (std::string line; std::getline(file, line);)
        ++count;
    return count;
}

class PictureHelperPoolTest : public ::testing::Test {
protected:
    void SetUp() override { application(); }

    // A shell script standing in for the helper in the folder: `body` decides
    // what it does, "$REAL" being the real helper; every run is counted first.
    [[nodiscard]] std::string fakeHelper(const std::string& body, mode_t mode = 0755,
                                         const std::string& in = "helper") const
    {
        const std::string path = folder / (in + "/quorvalent-picture");
        folder.write(in + "/quorvalent-picture", "#!/bin/sh\nREAL='" QV_PICTURE_HELPER "'\necho run >> '" +
                                                      folder / "runs" + "'\n" + body + "\n");
        ::chmod(path.c_str(), mode);
        return path;
    }

    [[nodiscard]] QString picture(const std::string& name, const QByteArray& bytes) const
    {
        folder.write(name, bytes.toStdString());
        return QString::fromStdString(folder / name);
    }

    [[nodiscard]] QString photo(const std::string& name) const { return picture(name, photoJpeg({64, 48})); }

    static PictureAnswer decode(PictureHelperPool& pool, const QString& path)
    {
        return pool.decode({path, {}, PictureFit::within({320, 320})});
    }

    TempDir folder;
};

TEST_F(PictureHelperPoolTest, AFaultyHelperFailsItsPictureOnceToldAndTheLaneGoesOn)
{
    // A whole answer with a picture in it, for the helper that then stays.
    PictureAnswer whole;
    whole.declared = QSize(4, 3);
    whole.image = QImage(4, 3, QImage::Format_RGB32);
    whole.image.fill(Qt::red);
    {
        const int fd = ::open((folder / "answer").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_TRUE(writeAnswer(fd, whole));
        ::close(fd);
    }
    const std::string program = fakeHelper("case \"$(head -c 4 /proc/self/fd/0)\" in\n"
                                           "STAY) cat '" + folder / "answer" + "'; echo $$ >> '" +
                                           folder / "stayed" + "'; exec sleep 600 ;;\n"
                                           "JUNK) echo 'not an answer at all, but long enough for a header'; "
                                           "exit 0 ;;\n"
                                           "HALF) head -c 9 '" + folder / "answer" + "'; exit 0 ;;\n"
                                           "KILL) kill -9 $$ ;;\n"
                                           "FAIL) exit 3 ;;\n"
                                           "*) exec \"$REAL\" \"$@\" ;;\n"
                                           "esac");
    PictureHelperPool pool({.program = program, .exitGrace = 5s});
    const struct {
        const char* name;
        QByteArray bytes;
        const char* cause;
    } faults[] = {
        {"stays.jpg", "STAY", "did not end after answering"},
        {"junk.jpg", "JUNK", "gave no answer that could be read"},
        {"half.jpg", "HALF", "gave no answer that could be read"},
        {"killed.jpg", "KILL", "ended with signal 9 (Killed)"},
        {"fails.jpg", "FAIL", "failed with exit status 3"},
    };
    EXPECT_EQ(decode(pool, photo("first.jpg")).image.size(), QSize(64, 48));
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : faults) {
            SCOPED_TRACE(c.name);
            const PictureAnswer answer = decode(pool, picture(c.name, c.bytes));
            EXPECT_TRUE(answer.image.isNull());
            EXPECT_FALSE(answer.beyondLimits) << "tried again next time";
            EXPECT_NE(answer.refusal.indexOf(QString::fromUtf8(c.cause)), -1) << answer.refusal.toStdString();
            // The next picture in the same lane is decoded as ever.
            EXPECT_EQ(decode(pool, photo("next.jpg")).image.size(), QSize(64, 48));
        }
    }
    EXPECT_EQ(linesOf(folder / "runs"), 21u) << "every picture had a helper of its own";
    for (const auto& c : faults)
        EXPECT_EQ(logged(program + " " + c.cause), 1u) << "one line for each cause: " << c.cause;
    std::ifstream stayed(folder / "stayed");
    for (pid_t pid = 0; stayed >> pid;)
        EXPECT_TRUE(processEnds(pid, 0)) << "the helper that stayed was ended";
}

TEST_F(PictureHelperPoolTest, AHelperThatCannotStartIsToldOnceAndNothingIsKeptAgainstThePictures)
{
    const std::string missing = folder / "nowhere/quorvalent-picture";
    const struct {
        const char* name;
        std::string program;
        const char* cause;
    } cases[] = {
        {"missing", missing, "is missing"},
        {"not executable", fakeHelper("exec \"$REAL\" \"$@\"", 0644, "unset"),
         "cannot be started: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureHelperPool pool({.program = c.program});
        for (const char* name : {"a.jpg", "b.jpg", "a.jpg"}) {
            const PictureAnswer answer = decode(pool, photo(name));
            EXPECT_TRUE(answer.image.isNull());
            EXPECT_EQ(answer.refusal.toStdString(), "could not be decoded (the picture helper " + c.program + " " +
                                                        c.cause + ")");
        }
        EXPECT_EQ(logged(c.program + " " + c.cause), 1u);
        // Put right, the helper decodes the very pictures it failed.
        if (c.program == missing)
            (void)fakeHelper("exec \"$REAL\" \"$@\"", 0755, "nowhere");
        else
            ::chmod(c.program.c_str(), 0755);
        EXPECT_EQ(decode(pool, photo("a.jpg")).image.size(), QSize(64, 48));
    }
}

// A decode given up on for want of an answer (a share that stalled) is not
// held against the picture for good: once its wait has passed, the next ask
// decodes it. Until then nothing is started for it.
TEST_F(PictureHelperPoolTest, APictureGivenUpOnIsTriedAgainAfterAWait)
{
    const std::string program = fakeHelper("if [ ! -e '" + folder / "stalled" + "' ]; then\n"
                                           "  : > '" + folder / "stalled" + "'; exec sleep 600\nfi\n"
                                           "exec \"$REAL\" \"$@\"");
    PictureRefusals::Clock::time_point now{};
    PictureHelperPool pool({.program = program, .answerDeadline = 1s, .clock = [&] { return now; }});
    const QString path = photo("on-a-share.jpg");

    const PictureAnswer givenUp = decode(pool, path);
    EXPECT_TRUE(givenUp.image.isNull());
    EXPECT_EQ(givenUp.refusal.toStdString(), "was not decoded within 1 s");
    EXPECT_EQ(logged(path.toStdString() + " was not decoded within 1 s"), 1u);

    now += PictureRefusals::firstRetryAfter - 1s;
    EXPECT_EQ(decode(pool, path).refusal, givenUp.refusal);
    EXPECT_EQ(linesOf(folder / "runs"), 1u) << "no helper while it waits";

    now += 1s;
    EXPECT_EQ(decode(pool, path).image.size(), QSize(64, 48));
    EXPECT_EQ(linesOf(folder / "runs"), 2u);
}

// Quitting ends the helper under way through its pidfd, and no other starts.
TEST_F(PictureHelperPoolTest, StoppingEndsTheHelperUnderWay)
{
    const std::string pidFile = folder / "pid";
    PictureHelperPool pool({.program = fakeHelper("echo $$ > '" + pidFile + "'; exec sleep 600")});
    PictureAnswer answer;
    std::thread decoding([&] { answer = decode(pool, photo("slow.jpg")); });
    pid_t pid = 0;
    ASSERT_TRUE(waitFor([&] { return std::ifstream(pidFile) >> pid && pid > 0; }));
    pool.stopAll();
    decoding.join();
    EXPECT_EQ(answer.refusal.toStdString(), "was not decoded: the application is quitting");
    EXPECT_TRUE(processEnds(pid, 0));
    EXPECT_EQ(decode(pool, photo("after.jpg")).refusal.toStdString(), "was not decoded: the application is quitting");
    EXPECT_EQ(linesOf(folder / "runs"), 1u);
}

// What keeps the results of decodes (a cut-out's record) tells a refusal of
// the picture itself from one that says nothing of it: a helper at fault, a
// decode given up on (also while its wait lasts) and a quitting application
// leave the picture to a later decode.
TEST_F(PictureHelperPoolTest, OnlyThePicturesOwnRefusalIsAVerdictOnIt)
{
    const std::string program = fakeHelper("case \"$(head -c 4 /proc/self/fd/0)\" in\n"
                                           "FAIL) exit 3 ;;\n"
                                           "JUNK) echo 'not an answer at all, but long enough for a header' ;;\n"
                                           "STAL) exec sleep 600 ;;\n"
                                           "*) exec \"$REAL\" \"$@\" ;;\n"
                                           "esac");
    PictureHelperPool pool({.program = program});
    const struct {
        const char* name;
        QString path;
        bool mayDecodeLater;
    } cases[] = {
        {"the helper failed", picture("fails.jpg", "FAIL"), true},
        {"the helper answered garbage", picture("junk.jpg", "JUNK"), true},
        {"not a picture", picture("text.jpg", "TEXT and nothing of a picture"), false},
        {"missing", QString::fromStdString(folder / "missing.jpg"), false},
        {"decoded", photo("photo.jpg"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureAnswer answer = decode(pool, c.path);
        EXPECT_EQ(answer.mayDecodeLater, c.mayDecodeLater) << answer.refusal.toStdString();
    }
    pool.stopAll();
    EXPECT_TRUE(decode(pool, photo("after.jpg")).mayDecodeLater) << "quitting";

    // Given up on at once here, and then remembered while its wait lasts.
    PictureHelperPool stalling({.program = program, .answerDeadline = 1s, .clock = [] {
                                    return PictureRefusals::Clock::time_point{};
                                }});
    const QString stalls = picture("stalls.jpg", "STAL");
    for (const char* when : {"given up on", "while its wait lasts"}) {
        SCOPED_TRACE(when);
        const PictureAnswer answer = decode(stalling, stalls);
        EXPECT_EQ(answer.refusal.toStdString(), "was not decoded within 1 s");
        EXPECT_TRUE(answer.mayDecodeLater);
    }
    EXPECT_EQ(linesOf(folder / "runs"), 5u) << "four pictures and one stall, and no helper while the wait lasts";
}

TEST(PictureRefusalsTest, AGiveUpWaitsLongerEachTimeAndACostlyRefusalHoldsForGood)
{
    using Clock = PictureRefusals::Clock;
    PictureRefusals refusals;
    const FileIdentity stalled{1, 10, 100, 1000};
    const FileIdentity costly{1, 11, 100, 1000};
    const PictureAnswer refusal = PictureAnswer::refused(QStringLiteral("was not decoded within 120 s"), true);
    Clock::time_point now{};
    const std::chrono::seconds waits[] = {60s, 120s, 240s, 480s, 960s, 1920s, 3600s, 3600s};
    for (const std::chrono::seconds wait : waits) {
        SCOPED_TRACE(wait.count());
        EXPECT_EQ(refusals.rememberGivenUp(stalled, refusal, now), wait);
        EXPECT_TRUE(refusals.find(stalled, now + wait - 1s));
        now += wait;
        EXPECT_FALSE(refusals.find(stalled, now));
    }
    refusals.forget(stalled);
    EXPECT_EQ(refusals.rememberGivenUp(stalled, refusal, now), 60s) << "a decode that came through starts afresh";

    refusals.rememberCostly(costly, PictureAnswer::refused(QStringLiteral("is too large"), true));
    EXPECT_TRUE(refusals.find(costly, now + 100 * 3600s));
    FileIdentity changed = costly;
    changed.modifiedNs += 1;
    EXPECT_FALSE(refusals.find(changed, now));
}

} // namespace
} // namespace qv::test
