#pragma once

#include <mutex>
#include <set>
#include <string>

namespace qv {

// What went wrong with the picture helper itself, told in the log once per
// cause: a helper that is missing, cannot be started, is killed or answers
// nothing readable fails every picture alike, and a line for each would drown
// the log. Safe to use from any thread.
class HelperFaults {
public:
    explicit HelperFaults(std::string program) : m_program(std::move(program)) {}

    // `cause` follows the helper's name ("is missing"); `picture` is the file
    // it was decoding, for the first time the cause is seen.
    void tell(const std::string& cause, const std::string& picture);

private:
    std::string m_program;
    std::mutex m_mutex;
    std::set<std::string> m_told;
};

} // namespace qv
