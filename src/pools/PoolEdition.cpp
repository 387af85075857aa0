/*
 * Decides whether a pool edition is in force on a given day, from the date in the pool's header.
 * ParseDate checks a YYYY-MM-DD text against the calendar, and FromHeader feeds it the part after
 * the first "=". The edition then derives its last day four years on, and StateOn and Describe
 * compare a day against both ends. Dates compare field by field, and DayNumber and FromDayNumber
 * convert them to and from a plain day count for arithmetic.
 */
#include "PoolEdition.h"

#include "PlatformFiles.h"

#include <cstdio>
#include <ctime>

namespace {

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Month must be 1 to 12, since it indexes the table directly; February gets 29 in a leap year, so
// 1900 gives 28 and 2000 gives 29.
int DaysIn(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads `length` characters from `from` as a decimal number without checking them, so callers must
// check first that they are digits; "2026" gives 2026.
int Number(const std::string& text, std::size_t from, std::size_t length) {
    int value = 0;
    for (std::size_t i = from; i < from + length; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

} // namespace

std::string PoolEdition::Date::Iso() const {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

// The proleptic Gregorian calendar counted in days, after Howard Hinnant's
// days_from_civil and civil_from_days: eras of 400 years of 146097 days, each
// year taken from March so that a leap day comes last.
int PoolEdition::Date::DayNumber() const {
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int year_of_era = y - era * 400;
    // (153·m + 2)/5 is the number of days before shifted month m, counted from March: 0 for March,
    // 31 for April, 306 for January.
    const int day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // Traced for 1970-01-01: y is 1969, era 4, year_of_era 369, day_of_year 306 and day_of_era
    // 135080, and 4·146097 + 135080 − 719468 gives 0.
    return era * 146097 + day_of_era - 719468;
}

PoolEdition::Date PoolEdition::Date::FromDayNumber(int day_number) {
    const int z = day_number + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int day_of_era = z - era * 146097;
    // Removes the era's leap days before dividing by 365, so the last day of a leap year still
    // maps to its own year.
    const int year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const int day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const int shifted_month = (5 * day_of_year + 2) / 153;
    const int month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month,
            day_of_year - (153 * shifted_month + 2) / 5 + 1};
}

bool PoolEdition::Date::operator<(const Date& other) const {
    if (year != other.year)
        return year < other.year;
    if (month != other.month)
        return month < other.month;
    return day < other.day;
}

bool PoolEdition::Date::operator==(const Date& other) const {
    return year == other.year && month == other.month && day == other.day;
}

PoolEdition::PoolEdition(const Date& effective_date) : effective(effective_date) {}

std::optional<PoolEdition::Date> PoolEdition::ParseDate(const std::string& text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos || text.size() < start + 10)
        return std::nullopt;
    for (std::size_t i = 0; i < 10; ++i) {
        const char c = text[start + i];
        if ((i == 4 || i == 7) ? c != '-' : !IsDigit(c))
            return std::nullopt;
    }
    // A digit right after the tenth character means a longer number, as in "2026-07-011", and is
    // refused; other trailing text is allowed.
    if (text.size() > start + 10 && IsDigit(text[start + 10]))
        return std::nullopt;
    Date date{Number(text, start, 4), Number(text, start + 5, 2), Number(text, start + 8, 2)};
    // Checked against the real calendar: year 0, month 13 or "2025-02-29" fail, while "2024-02-29"
    // passes.
    if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > DaysIn(date.year, date.month))
        return std::nullopt;
    return date;
}

std::optional<PoolEdition> PoolEdition::FromHeader(const std::string& first_line) {
    // As the pool reader takes a header value: what follows the first "=".
    const std::size_t eq = first_line.find('=');
    const std::optional<Date> date =
        ParseDate(eq == std::string::npos ? first_line : first_line.substr(eq + 1));
    if (!date)
        return std::nullopt;
    return PoolEdition(*date);
}

PoolEdition::Date PoolEdition::Today() {
    const std::tm local = PlatformFiles::LocalTime(std::time(nullptr));
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

PoolEdition::Date PoolEdition::LastDay() const {
    // Same month and day four years on, then one day back: 2026-07-01 gives 2030-07-01 and then
    // 2030-06-30.
    Date last{effective.year + 4, effective.month, effective.day};
    // A February 29 start overflows when the year four on is not leap: 2096-02-29 sets day 29 in
    // 2100, which the decrement below brings to 2100-02-28.
    if (last.day > DaysIn(last.year, last.month)) // February 29 four years on
        last.day = DaysIn(last.year, last.month) + 1;
    // A start on the first of a month borrows from the month before: 2026-01-01 ends on
    // 2029-12-31.
    if (--last.day == 0) {
        if (--last.month == 0) {
            last.month = 12;
            --last.year;
        }
        last.day = DaysIn(last.year, last.month);
    }
    return last;
}

PoolEdition::State PoolEdition::StateOn(const Date& today) const {
    // Both ends count as in force: the effective day and the last day both give InForce.
    if (today < effective)
        return State::NotYetInForce;
    if (LastDay() < today)
        return State::Expired;
    return State::InForce;
}

std::string PoolEdition::Describe(const Date& today) const {
    switch (StateOn(today)) {
    case State::NotYetInForce:
        return "in force from " + effective.Iso();
    case State::Expired:
        return "expired " + LastDay().Iso();
    case State::InForce:
        break;
    }
    return "in force until " + LastDay().Iso();
}
