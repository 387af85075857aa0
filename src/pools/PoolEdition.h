#pragma once

#include <optional>
#include <string>

// When a pool is in force. A pool serves four years from the effective date
// in its header, July 1 to June 30 for the official pools; an older edition
// expires as the next one takes effect.
class PoolEdition {
public:
    struct Date {
        int year = 0;
        int month = 0;
        int day = 0;
        std::string Iso() const; // YYYY-MM-DD
        // Days since 1970-01-01, so that days can be counted and compared.
        int DayNumber() const;
        static Date FromDayNumber(int day_number);
        bool operator<(const Date& other) const;
        bool operator==(const Date& other) const;
    };

    enum class State { NotYetInForce, InForce, Expired };

    explicit PoolEdition(const Date& effective_date);

    // A date written YYYY-MM-DD at the start of text; none when it is not a valid date.
    static std::optional<Date> ParseDate(const std::string& text);
    // The edition a pool file's first header line gives ("Effective=2026-07-01"); none without a
    // date.
    static std::optional<PoolEdition> FromHeader(const std::string& first_line);
    // Today on the local calendar.
    static Date Today();

    const Date& Effective() const { return effective; }
    // The last day in force: four years after the effective date, less a day.
    Date LastDay() const;
    State StateOn(const Date& today) const;
    // "in force until 2027-06-30", "expired 2026-06-30", "in force from 2026-07-01"
    std::string Describe(const Date& today) const;

private:
    Date effective;
};
