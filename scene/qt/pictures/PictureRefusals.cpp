#include "scene/qt/pictures/PictureRefusals.h"

#include <algorithm>
#include <sys/stat.h>

namespace qv {

namespace {

// Far more files than the application shows in a session.
constexpr size_t rememberedRefusals = 512;

} // namespace

FileIdentity FileIdentity::of(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return {};
    return {info.st_dev, info.st_ino, info.st_size,
            int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

std::optional<PictureAnswer> PictureRefusals::find(const FileIdentity& file, Clock::time_point now)
{
    const std::scoped_lock hold(m_mutex);
    const auto found = m_refusals.find(file);
    if (found == m_refusals.end() || (found->second.until && now >= *found->second.until))
        return std::nullopt;
    return found->second.answer;
}

void PictureRefusals::rememberCostly(const FileIdentity& file, const PictureAnswer& answer)
{
    const std::scoped_lock hold(m_mutex);
    makeRoom();
    m_refusals.insert_or_assign(file, Refusal{PictureAnswer::refused(answer.refusal, true), std::nullopt});
}

std::chrono::seconds PictureRefusals::rememberGivenUp(const FileIdentity& file, const PictureAnswer& answer,
                                                      Clock::time_point now)
{
    const std::scoped_lock hold(m_mutex);
    makeRoom();
    Refusal& refusal = m_refusals[file];
    refusal.answer = PictureAnswer::refused(answer.refusal, answer.beyondLimits);
    refusal.answer.mayDecodeLater = true;
    refusal.wait = refusal.wait.count() == 0 ? firstRetryAfter : std::min(refusal.wait * 2, longestRetryAfter);
    refusal.until = now + refusal.wait;
    return refusal.wait;
}

void PictureRefusals::forget(const FileIdentity& file)
{
    const std::scoped_lock hold(m_mutex);
    m_refusals.erase(file);
}

void PictureRefusals::makeRoom()
{
    if (m_refusals.size() >= rememberedRefusals)
        m_refusals.clear();
}

} // namespace qv
