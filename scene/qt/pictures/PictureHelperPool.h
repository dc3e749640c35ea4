#pragma once

#include "scene/qt/pictures/HelperFaults.h"
#include "scene/qt/pictures/PictureHelper.h"
#include "scene/qt/pictures/PictureRefusals.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace qv {

class HelperProcess;

// The picture helpers of one program, run one at a time in each lane. The
// application has one (PictureHelper); tests make their own around helpers
// that misbehave.
class PictureHelperPool {
public:
    static constexpr const char* programName = "quorvalent-picture";

    struct Settings {
        // Run as it is named: never looked up in PATH.
        std::string program;
        // A helper that neither answers nor uses up its processor time (a
        // file on a stalled share) is given up on after this long.
        std::chrono::milliseconds answerDeadline = std::chrono::seconds(120);
        // A helper that has answered has nothing left to do but end; one that
        // does not is ended, so that its lane goes on.
        std::chrono::milliseconds exitGrace = std::chrono::seconds(10);
        // When a picture given up on may be tried again.
        std::function<PictureRefusals::Clock::time_point()> clock = PictureRefusals::Clock::now;
    };

    explicit PictureHelperPool(Settings settings);

    // As PictureHelper::decode().
    [[nodiscard]] PictureAnswer decode(const PictureHelper::Request& request);
    // As PictureHelper::stopAll().
    void stopAll();

private:
    enum class Outcome { answered, costly, givenUp, failed, quitting };
    struct Decoded {
        PictureAnswer answer;
        Outcome outcome = Outcome::failed;
    };

    // The helpers under way, by their pidfds, so that a quitting application
    // can end them.
    class Running {
    public:
        // A helper's place among them, from its start until it is reaped: its
        // pidfd is closed only after it has left.
        class Entry {
        public:
            Entry(Running& running, const HelperProcess& helper);
            Entry(const Entry&) = delete;
            Entry& operator=(const Entry&) = delete;
            ~Entry();

            // False once stopAll() has come: the helper is then not to go on.
            [[nodiscard]] bool added() const { return m_added; }

        private:
            Running& m_running;
            const HelperProcess& m_helper;
            bool m_added;
        };

        [[nodiscard]] bool stopping();
        void stopAll();

    private:
        bool add(const HelperProcess& helper);
        void remove(const HelperProcess& helper);

        std::mutex m_mutex;
        std::set<int> m_handles;
        bool m_stopping = false;
    };

    std::mutex& turnOf(PictureHelper::Lane lane);
    Decoded run(const PictureHelper::Request& request, int picture);
    Decoded judge(const PictureHelper::Request& request, std::optional<PictureAnswer> answer, int status,
                  bool givenUp, bool endedHere);
    static Decoded quitting();
    Decoded fault(const std::string& cause, const PictureHelper::Request& request);
    void remember(const FileIdentity& file, const Decoded& decoded, const QString& path);

    Settings m_settings;
    Running m_running;
    PictureRefusals m_refusals;
    HelperFaults m_faults;
    std::mutex m_onScreen;
    std::mutex m_background;
};

} // namespace qv
