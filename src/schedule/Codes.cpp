/*
 * Puts short codes into words by searching the sorted tables. Lookup does the searching, and the
 * other functions split a code into parts, look each up and join the names found. A code the
 * tables lack comes back as its own text, so callers still have something to show.
 */
#include "schedule/Codes.h"

#include <algorithm>

namespace schedule {

std::string_view Lookup(std::span<const CodeRow> table, std::string_view code) {
    // The binary search needs the table in ascending order of code; a row out of order could be
    // missed.
    const auto row =
        std::lower_bound(table.begin(), table.end(), code,
                         [](const CodeRow& r, std::string_view c) { return r.code < c; });
    if (row == table.end() || row->code != code) return {};
    return row->name;
}

std::string LanguageNames(std::string_view codes) {
    std::string names;
    while (!codes.empty()) {
        const std::size_t comma = codes.find(',');
        const std::string_view code = codes.substr(0, comma);
        const std::string_view name = Lookup(kLanguages, code);
        // Empty entries are skipped, so "D,,E" gives the same two names as "D,E".
        if (!code.empty()) {
            if (!names.empty()) names += ", ";
            names += name.empty() ? code : name;
        }
        if (comma == std::string_view::npos) break;
        codes.remove_prefix(comma + 1);
    }
    return names;
}

std::string TargetName(std::string_view code) {
    if (const std::string_view area = Lookup(kTargetAreas, code); !area.empty())
        return std::string(area);
    // The whole code was tried first, so splitting happens only when it is no area itself: "NAm"
    // becomes "N" and "Am". Both halves must be known, or it is taken as a country.
    if (code.size() > 1) {
        const std::string_view prefix = Lookup(kTargetPrefixes, code.substr(0, 1));
        const std::string_view area = Lookup(kTargetAreas, code.substr(1));
        if (!prefix.empty() && !area.empty()) return std::string(prefix) + " " + std::string(area);
    }
    return CountryName(code);
}

std::string CountryName(std::string_view itu) {
    const std::string_view name = Lookup(kCountries, itu);
    return std::string(name.empty() ? itu : name);
}

std::string SiteName(std::string_view itu, std::string_view remarks) {
    std::string_view country = itu;
    std::string_view letters = remarks;
    if (remarks.starts_with('/')) {
        const std::size_t dash = remarks.find('-');
        // In "/LTU-v" the dash is at 4, so three characters from 1 give "LTU" and the rest is "v".
        country = remarks.substr(1, dash == std::string_view::npos ? dash : dash - 1);
        letters = dash == std::string_view::npos ? std::string_view() : remarks.substr(dash + 1);
    }
    std::string key(country);
    if (!letters.empty()) key += "-" + std::string(letters);
    if (const std::string_view site = Lookup(kSites, key); !site.empty()) return std::string(site);
    if (letters.empty()) return CountryName(country);
    return CountryName(country) + " (" + std::string(letters) + ")";
}

}  // namespace schedule
