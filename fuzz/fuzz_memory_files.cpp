// The memories' readers on any bytes: the list's own file and the import, told from the content.
// Neither may fail other than by its report. Every row read is one the panel can send, an import
// placed among the list's rows shares no location with them, and writing the rows gives a file
// that reads back as the same rows (the list's file as CHIRP CSV, an import through both export
// formats).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "memories/Memory.h"
#include "receiver/Commands.h"
#include "receiver/FrequencyText.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "%s\n  detail: [%.*s]\n", what, int(detail.size()), detail.data());
    std::abort();
}

void CheckRows(const std::vector<memories::Memory>& rows) {
    for (const memories::Memory& row : rows) {
        if (row.hz < 0 || row.location < 0 || row.mode < 0 ||
            row.mode >= int(receiver::kModes.size()) || row.filter < 0 ||
            row.filter >= int(receiver::kFilters.size())) {
            Fail("a row the panel cannot send", row.name);
        }
    }
}

// Placed rows share no location with each other or with the list.
void CheckPlaced(const std::vector<memories::Memory>& list,
                 const std::vector<memories::Memory>& placed) {
    std::set<int> locations;
    for (const memories::Memory& row : list) {
        locations.insert(row.location);
    }
    for (const memories::Memory& row : placed) {
        if (!locations.insert(row.location).second) {
            Fail("an imported row shares a location", row.name);
        }
    }
}

void CheckSame(const std::vector<memories::Memory>& before,
               const std::vector<memories::Memory>& after, bool whole, std::string_view written) {
    if (before.size() != after.size()) {
        Fail("written rows read back as another number of rows", written);
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        const memories::Memory& a = before[i];
        const memories::Memory& b = after[i];
        if (a.hz != b.hz || a.mode != b.mode || a.filter != b.filter ||
            (whole && (a.location != b.location || a.name != b.name || a.skip != b.skip ||
                       a.comment != b.comment))) {
            Fail("a written row reads back otherwise", written);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const memories::ReadResult list = memories::ReadListFile(bytes);
    CheckRows(list.rows);
    const std::string rewritten = memories::WriteListFile(list.rows);
    const memories::ReadResult again = memories::ReadListFile(rewritten);
    if (again.failure) {
        Fail("the list's own file does not read back", again.failure->reason);
    }
    CheckSame(list.rows, again.rows, true, rewritten);

    memories::ImportResult imported = memories::Import(bytes);
    memories::PlaceImported(list.rows, imported);
    CheckRows(imported.rows);
    CheckPlaced(list.rows, imported.rows);
    if (imported.report.failure && !imported.rows.empty()) {
        Fail("a failed import gave rows", imported.report.Summary());
    }
    if (imported.report.imported != imported.rows.size() ||
        imported.report.imported + imported.report.skipped.size() != imported.report.read) {
        Fail("the report does not count the rows", imported.report.Summary());
    }
    (void)imported.report.Details();
    for (const memories::FileFormat format :
         {memories::FileFormat::Chirp, memories::FileFormat::Gqrx}) {
        const std::string exported = memories::Export(imported.rows, format);
        const memories::ImportResult back = memories::Import(exported);
        if (back.report.failure || !back.report.skipped.empty()) {
            Fail("an export does not import", back.report.Summary());
        }
        CheckSame(imported.rows, back.rows, format == memories::FileFormat::Chirp, exported);
    }
    return 0;
}
