/*
 * Converts dates and currency amounts between their stored numbers and text. Both date functions
 * pass through a day count relative to 1970-01-01, which formatDateTime turns into a calendar date
 * and parseDateTime builds from one. No state is kept, and input outside the accepted range yields
 * an empty string or false.
 */
#include "platform/jet/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace jet {

namespace {

// Days between 1970-01-01 and the civil date (proleptic Gregorian); and back.
// The usual era-based conversion: an era is 400 years = 146097 days.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last. 1970-01-01 becomes year 1969
    // with doy 306, era 4 and doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The quotients take out the leap days so that the result stays within 0..399: the last day of
    // an era, 146096, gives 145999 / 365 = 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

constexpr std::int64_t kOleEpochFromUnix = -25569;  // 1899-12-30 relative to 1970-01-01

}  // namespace

std::string formatDateTime(double oleDate) {
    // The bound keeps the cast below in range; 9999-12-31 is day 2958465, so no printable date is
    // lost.
    if (!std::isfinite(oleDate) || std::fabs(oleDate) > 3000000.0) return {};
    // The integer part counts days (backwards when negative); the fraction is always the
    // time of day, whatever the sign.
    double whole = std::trunc(oleDate);
    std::int64_t day = static_cast<std::int64_t>(whole);
    std::int64_t seconds = std::llround(std::fabs(oleDate - whole) * 86400.0);
    // Rounding can reach a full day: a fraction of 0.999999 gives 86400 seconds, hence 00:00:00 of
    // the next day.
    if (seconds >= 86400) {
        seconds -= 86400;
        day += 1;
    }
    std::int64_t y;
    unsigned m, d;
    civilFromDays(day + kOleEpochFromUnix, y, m, d);
    if (y < 1 || y > 9999) return {};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u %02lld:%02lld:%02lld",
                  static_cast<long long>(y), m, d, static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return buffer;
}

bool parseDateTime(const std::string& text, double& oleDate) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    int fields =
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail);
    // Three fields are a date alone, at midnight; text after the seconds fills tail, makes seven
    // and is refused.
    if (fields != 3 && fields != 6) return false;
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || h < 0 ||
        mi < 0 || s < 0)
        return false;
    std::int64_t day = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    std::int64_t yy;
    unsigned mm, dd;
    civilFromDays(day, yy, mm, dd);
    // Day 31 passes the range check for every month, so the date must survive a round trip:
    // 2023-02-30 comes back as March 2.
    if (mm != static_cast<unsigned>(mo) || dd != static_cast<unsigned>(d)) return false;
    const double fraction = (h * 3600 + mi * 60 + s) / 86400.0;
    const std::int64_t oleDay = day - kOleEpochFromUnix;
    // Negative days keep a positive time fraction, counted away from zero.
    oleDate = oleDay >= 0 ? static_cast<double>(oleDay) + fraction
                          : static_cast<double>(oleDay) - fraction;
    return true;
}

std::string formatCurrency(std::int64_t tenThousandths) {
    const bool negative = tenThousandths < 0;
    // Negating as unsigned also works for the smallest int64_t, which has no positive counterpart.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(tenThousandths)
                                             : static_cast<std::uint64_t>(tenThousandths);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s%llu.%04llu", negative ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 10000),
                  static_cast<unsigned long long>(magnitude % 10000));
    return buffer;
}

}  // namespace jet
