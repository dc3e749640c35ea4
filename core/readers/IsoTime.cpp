#include "core/readers/IsoTime.h"

#include "core/sys/Clock.h"

#include <cmath>
#include <ctime>
#include <fmt/format.h>

namespace qv {

namespace {

// Reads a fixed number of decimal digits.
class Cursor {
public:
    explicit Cursor(std::string_view text) : m_text(text) {}

    bool digits(int count, int& value)
    {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (m_pos >= m_text.size() || !isDigit(m_text[m_pos]))
                return false;
            value = value * 10 + (m_text[m_pos++] - '0');
        }
        return true;
    }
    bool literal(char c)
    {
        if (m_pos >= m_text.size() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }
    // At least one digit after the decimal point, as a fraction of a second.
    bool fraction(double& value)
    {
        double scale = 0.1;
        value = 0;
        const size_t start = m_pos;
        while (m_pos < m_text.size() && isDigit(m_text[m_pos])) {
            value += (m_text[m_pos++] - '0') * scale;
            scale /= 10;
        }
        return m_pos > start;
    }
    [[nodiscard]] char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    [[nodiscard]] bool atEnd() const { return m_pos == m_text.size(); }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    std::string_view m_text;
    size_t m_pos = 0;
};

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Seconds east of UTC, from "Z" or "+hh:mm" / "-hh:mm".
std::optional<int> zoneOffset(Cursor& in)
{
    if (in.literal('Z'))
        return 0;
    const char sign = in.peek();
    if (sign != '+' && sign != '-')
        return std::nullopt;
    in.literal(sign);
    int hours = 0;
    int minutes = 0;
    if (!in.digits(2, hours) || !in.literal(':') || !in.digits(2, minutes) || hours > 23 || minutes > 59)
        return std::nullopt;
    const int offset = hours * 3600 + minutes * 60;
    return sign == '+' ? offset : -offset;
}

} // namespace

std::optional<double> parseIsoTime(std::string_view text)
{
    Cursor in(text);
    LocalDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    double fraction = 0;
    if (!in.digits(4, date.year) || !in.literal('-') || !in.digits(2, date.month) || !in.literal('-') ||
        !in.digits(2, date.day) || !in.literal('T') || !in.digits(2, hour) || !in.literal(':') ||
        !in.digits(2, minute) || !in.literal(':') || !in.digits(2, second) || !in.literal('.') || !in.fraction(fraction))
        return std::nullopt;
    const auto offset = zoneOffset(in);
    if (!offset || !in.atEnd())
        return std::nullopt;
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > daysInMonth(date.year, date.month) ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const double days = static_cast<double>(daysFromCivil(date));
    return days * 86400 + hour * 3600 + minute * 60 + second + fraction - *offset;
}

std::string isoTimeText(double seconds)
{
    double whole = std::floor(seconds);
    long long millis = std::llround((seconds - whole) * 1000);
    if (millis == 1000) {
        whole += 1;
        millis = 0;
    }
    const std::time_t t = static_cast<std::time_t>(whole);
    std::tm utc{};
    gmtime_r(&t, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                       utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
}

} // namespace qv
