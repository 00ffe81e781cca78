#pragma once

// EiBi's codes in words: languages, countries (ITU), target areas and transmitter sites, as the
// README of EiBi's lists gives them. The tables are generated (tools/schedule-codes, into
// CodeTables.cpp), each sorted by its code.

#include <span>
#include <string>
#include <string_view>

namespace schedule {

struct CodeRow {
    std::string_view code;
    std::string_view name;
};

extern const std::span<const CodeRow> kLanguages;
extern const std::span<const CodeRow> kCountries;
extern const std::span<const CodeRow> kTargetAreas;
// The letters before an area's code: "C" Central, "N" North, ...
extern const std::span<const CodeRow> kTargetPrefixes;
// "CAN-t" for a lettered site of a country, "CAN" for the country's main site.
extern const std::span<const CodeRow> kSites;

// The name of a code in a table; nothing when the table does not hold it.
std::string_view Lookup(std::span<const CodeRow> table, std::string_view code);

// A row's languages in words: "D,E" -> "German, English"; an unknown code stays as it is.
std::string LanguageNames(std::string_view codes);
// A target area in words: an area ("Eu"), a prefixed area ("NAm": "North America") or a
// country; an unknown code stays as it is.
std::string TargetName(std::string_view code);
// The country of an ITU code in words; an unknown code stays as it is.
std::string CountryName(std::string_view itu);
// Where a row is sent from, from its remarks and the station's country: "t" a site of the
// station's country, "/LTU-v" a site abroad, "/UAE" a country abroad; empty remarks give the
// country's main site. A site the tables do not know is named by its country and code.
std::string SiteName(std::string_view itu, std::string_view remarks);

}  // namespace schedule
