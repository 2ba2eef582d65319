// The real program dates its reports with the local date it takes at start: helpers for tests
// that hold such a report against a checked one.
#pragma once

#include <ctime>
#include <string>

namespace topo::testing {

// The local date as a report writes it: day, month and year joined by hyphens.
inline std::string localReportDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%d-%m-%Y", &local);
    return text;
}

// A checked report, made with the date checkedDate, as a run dated date writes it.
inline std::string redated(std::string report, const std::string& checkedDate,
                           const std::string& date) {
    report.replace(report.rfind(checkedDate), checkedDate.size(), date);
    return report;
}

// The date of a report written by a run that started on dayBefore (or, past midnight, today).
inline std::string runDate(const std::string& report, const std::string& dayBefore) {
    return report.find(dayBefore) != std::string::npos ? dayBefore : localReportDate();
}

}  // namespace topo::testing
