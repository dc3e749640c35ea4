#include "scene/logic/LockClock.h"

#include <cmath>
#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace qv::LockClock {

namespace {

icu::UnicodeString unicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

icu::Locale localeOf(const DateSettings& settings)
{
    const std::string name = settings.locale.empty() ? environmentTimeLocale() : settings.locale;
    return icu::Locale::createCanonical(icuLocaleName(name).c_str());
}

std::unique_ptr<icu::TimeZone> zoneOf(const DateSettings& settings)
{
    if (settings.timeZone.empty())
        return std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone());
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(unicode(settings.timeZone)));
}

// The locale's pattern for a skeleton or template; empty when it has none.
icu::UnicodeString bestPattern(const icu::Locale& locale, std::string_view skeleton)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator)
        return {};
    const icu::UnicodeString pattern = generator->getBestPattern(unicode(skeleton), status);
    return U_FAILURE(status) ? icu::UnicodeString() : pattern;
}

// Whether the pattern has an am/pm field; letters inside quotes are literal
// text, not fields.
bool hasAmPmField(const icu::UnicodeString& pattern)
{
    bool quoted = false;
    for (int32_t i = 0; i < pattern.length(); ++i) {
        const char16_t c = pattern.charAt(i);
        if (c == u'\'')
            quoted = !quoted;
        else if (c == u'a' && !quoted)
            return true;
    }
    return false;
}

HourCycle localeHourCycle(const icu::Locale& locale)
{
    return hasAmPmField(bestPattern(locale, hourSkeleton)) ? HourCycle::twelve : HourCycle::twentyFour;
}

std::string formatted(double date, const icu::UnicodeString& pattern, const icu::Locale& locale,
                      const DateSettings& settings)
{
    if (!std::isfinite(date))
        return {};
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(pattern, locale, status);
    if (U_FAILURE(status))
        return {};
    if (std::unique_ptr<icu::TimeZone> zone = zoneOf(settings))
        formatter.adoptTimeZone(zone.release());
    icu::UnicodeString text;
    formatter.format(date * 1000.0, text);
    return utf8(text);
}

} // namespace

std::string timePattern(const DateSettings& settings)
{
    const HourCycle cycle = settings.hourCycle ? *settings.hourCycle : localeHourCycle(localeOf(settings));
    return std::string(cycle == HourCycle::twelve ? twelveHourPattern : twentyFourHourPattern);
}

std::string timeText(double date, const DateSettings& settings)
{
    return formatted(date, unicode(timePattern(settings)), localeOf(settings), settings);
}

std::string dateText(double date, const DateSettings& settings)
{
    const icu::Locale locale = localeOf(settings);
    std::string text = formatted(date, bestPattern(locale, dateTemplate), locale, settings);
    std::erase(text, ',');
    return text;
}

double nextMinute(double date)
{
    return (std::floor(date / 60.0) + 1.0) * 60.0;
}

Reading read(const Clock& clock, const DateSettings& settings)
{
    const double now = clock.now();
    return Reading{dateText(now, settings), timeText(now, settings), nextMinute(now)};
}

Metrics metrics(double s)
{
    return Metrics{
        .dateLineSize = dateLineSize * s,
        .timeSize = timeSize * s,
        .timeKerning = timeKerning * s,
        .shadowRadius = shadowRadius * s,
        .shadowOffsetY = shadowOffsetY * s,
        .timeTopMargin = timeTopMargin * s,
        .stackSpacing = stackSpacing * s,
        .stackTopMargin = stackTopMargin * s,
    };
}

} // namespace qv::LockClock
