#include "remote/Rigctl.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "core/Conversions.h"
#include "core/Exception.h"
#include "receiver/Commands.h"
#include "receiver/FrequencyText.h"

namespace remote {
namespace {

constexpr std::array<std::string_view, 15> kVfoNames{"VFOA",  "VFOB",  "VFOC", "currVFO", "VFO",
                                                     "MEM",   "Main",  "Sub",  "TX",      "RX",
                                                     "MainA", "MainB", "SubA", "SubB",    "None"};
constexpr std::array<std::string_view, 2> kOwnVfos{"VFOA", "currVFO"};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::vector<std::string> SplitWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

const CommandRow* FindCommand(std::string_view name, bool longName) {
    for (const CommandRow& row : kCommands) {
        if (longName ? row.longName == name
                     : (name.size() == 1 && row.shortName != '\0' && row.shortName == name[0]))
            return &row;
    }
    return nullptr;
}

// A decimal number as clients write one: [+|-] digits [. digits] [(e|E) [+|-] digits].
struct Decimal {
    std::string_view mantissa;
    long long exponent = 0;
};

std::optional<Decimal> ReadDecimal(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    Decimal decimal{text.substr(0, i), 0};
    if (i == text.size()) return decimal;
    if (text[i] != 'e' && text[i] != 'E') return std::nullopt;
    std::string_view exponent = text.substr(i + 1);
    if (!exponent.empty() && exponent.front() == '+') exponent.remove_prefix(1);
    const auto [end, error] =
        std::from_chars(exponent.data(), exponent.data() + exponent.size(), decimal.exponent);
    if (exponent.empty() || error != std::errc() || end != exponent.data() + exponent.size())
        return std::nullopt;
    return decimal;
}

std::optional<double> ReadNumber(std::string_view text) {
    if (!ReadDecimal(text)) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

bool IsVfoName(std::string_view word) {
    for (std::string_view name : kVfoNames)
        if (name == word) return true;
    return false;
}

bool IsOwnVfo(std::string_view word) {
    for (std::string_view name : kOwnVfos)
        if (name == word) return true;
    return false;
}

Request ParseRequest(std::string_view line) {
    Request request;
    if (!line.empty() && (line[0] == '+' || line[0] == ';' || line[0] == '|' || line[0] == ',')) {
        request.separator = line[0] == '+' ? '\n' : line[0];
        line.remove_prefix(1);
    }
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    const bool longName = !line.empty() && line.front() == '\\';
    if (longName) line.remove_prefix(1);

    std::size_t nameEnd = 0;
    if (longName) {
        while (nameEnd < line.size() && line[nameEnd] != ' ' && line[nameEnd] != '\t') ++nameEnd;
    } else if (!line.empty()) {
        nameEnd = 1;  // a short name is one character; arguments may follow without a blank
    }
    request.name = std::string(line.substr(0, nameEnd));
    std::string_view rest = line.substr(nameEnd);
    request.args = SplitWords(rest);
    for (const std::string& word : request.args)
        request.echo.append(request.echo.empty() ? "" : " ").append(word);

    request.row = FindCommand(request.name, longName);
    if (!request.row) {
        request.error = kNotImplemented;
        return request;
    }
    if (request.row->takesVfo && !request.args.empty() && IsVfoName(request.args.front())) {
        request.vfo = request.args.front();
        request.args.erase(request.args.begin());
    }
    if (request.args.size() < request.row->minArgs || request.args.size() > request.row->maxArgs)
        request.error = kInvalidParameter;
    return request;
}

std::string FormatReply(const Request& request, const Reply& reply) {
    if (request.row && request.row->kind == Kind::Quit) return {};
    const bool values = reply.code == kOk && request.row && request.row->kind == Kind::Get;
    const std::string code = "RPRT " + core::IntToStr(reply.code);
    std::string answer;
    if (!request.Extended()) {
        if (!values) return code + "\n";
        for (const std::string& value : reply.values) answer.append(value).append("\n");
        return answer;
    }
    const char end = request.separator;
    answer.append(request.row ? request.row->longName : std::string_view(request.name));
    answer.append(":");
    if (!request.echo.empty()) answer.append(" ").append(request.echo);
    answer.push_back(end);
    if (values) {
        for (std::size_t i = 0; i < reply.values.size(); ++i) {
            const std::string_view key = i < request.row->keys.size() ? request.row->keys[i] : "";
            if (!key.empty()) answer.append(key).append(": ");
            answer.append(reply.values[i]).push_back(end);
        }
    }
    return answer.append(code).append("\n");
}

std::string RefusedLineReply() {
    return "RPRT " + core::IntToStr(kRefusedLine) + "\n";
}

// ---- Values ---------------------------------------------------------------------------------

std::optional<std::int32_t> ParseFrequencyHz(std::string_view text) {
    const std::optional<Decimal> decimal = ReadDecimal(text);
    if (!decimal) return std::nullopt;
    // Hz are MHz six places further right; the conversion holds any exponent.
    const long long exponent =
        decimal->exponent < -1'000'000'000'000 ? -1'000'000'000'000 : decimal->exponent - 6;
    try {
        return receiver::ConvertFrequency(std::string(decimal->mantissa) + "e" +
                                          core::IntToStr(exponent))
            .hz;
    } catch (const core::Exception&) {
        return std::nullopt;
    }
}

std::string EntryTextForHz(std::int32_t hz) {
    std::string text = core::IntToStr(hz / 1'000'000);
    std::string fraction = core::IntToStr(hz % 1'000'000);
    fraction.insert(0, 6 - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text.append(".").append(fraction);
    return text;
}

std::optional<int> ParseLevel(std::string_view text) {
    const std::optional<double> value = ReadNumber(text);
    if (!value || *value < 0.0 || *value > 1.0) return std::nullopt;
    return static_cast<int>(std::lround(*value * receiver::kMaxLevel));
}

std::string FormatLevel(int level) {
    char text[32];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(level) / receiver::kMaxLevel);
    return text;
}

std::optional<bool> ParseSwitch(std::string_view text) {
    const std::optional<double> value = ReadNumber(text);
    if (!value) return std::nullopt;
    return *value != 0.0;
}

std::optional<int> ModeIndexForName(std::string_view name) {
    for (const ModeName& mode : kModeNames) {
        if (mode.name != name) continue;
        for (std::size_t i = 0; i < receiver::kModes.size(); ++i)
            if (receiver::kModes[i].text == mode.panelMode) return static_cast<int>(i);
    }
    return std::nullopt;
}

std::string_view NameForMode(std::string_view panelMode) {
    const std::optional<int> index = receiver::ModeIndexForCode(receiver::ModeCode(panelMode));
    const std::string_view text =
        receiver::kModes[static_cast<std::size_t>(index.value_or(0))].text;
    for (const ModeName& mode : kModeNames)
        if (mode.panelMode == text) return mode.name;
    return kModeNames.front().name;
}

int FilterWidthHz(int filterIndex) {
    const std::optional<std::string_view> text = receiver::FilterText(filterIndex);
    if (!text) return 0;
    int kilohertz = 0;
    std::from_chars(text->data(), text->data() + text->size(), kilohertz);
    return kilohertz * 1000;
}

int FilterWidthForText(std::string_view filterText) {
    return FilterWidthHz(
        receiver::FilterIndexForCode(receiver::FilterCode(filterText)).value_or(0));
}

Passband FilterForPassband(std::string_view text) {
    long long hz = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), hz);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || hz < -1)
        return {false, std::nullopt};
    if (hz <= 0) return {};
    const int last = static_cast<int>(receiver::kFilters.size()) - 1;
    for (int i = 0; i < last; ++i)
        if (hz <= FilterWidthHz(i)) return {true, i};
    return {true, last};
}

std::vector<std::string> DumpState() {
    unsigned modes = 0;
    for (const ModeName& mode : kModeNames) modes |= mode.bit;
    const std::string modeMask = "0x" + core::IntToHex(modes, 1);
    std::vector<std::string> lines{
        "1",  // protocol version
        "2",  // radio model: NET rigctl
        "1",  // ITU region
        // receive range: from, to, modes, low and high power (none), VFO A, no antenna
        "0.000000 " + core::IntToStr(receiver::kMaxHz) + ".000000 " + modeMask + " -1 -1 0x1 0x0",
        "0 0 0 0 0 0 0",  // end of the receive ranges
        "0 0 0 0 0 0 0",  // no transmit range
        modeMask + " 1",  // tuning step: 1 Hz in every mode
        "0 0",            // end of the tuning steps
    };
    for (int i = 0; i < static_cast<int>(receiver::kFilters.size()); ++i)
        lines.push_back(modeMask + " " + core::IntToStr(FilterWidthHz(i)));
    lines.push_back("0 0");  // end of the filters
    // No RIT, XIT or IF shift offsets, no announces, no preamps or attenuator steps, and no
    // functions, levels or parameters advertised in the masks (the commands above still answer).
    for (const char* line :
         {"0", "0", "0", "0", "0", "0", "0x0", "0x0", "0x0", "0x0", "0x0", "0x0"})
        lines.emplace_back(line);
    for (const char* line :
         {"vfo_ops=0x0", "ptt_type=0x0", "targetable_vfo=0x0", "has_set_vfo=1", "has_get_vfo=1",
          "has_set_freq=1", "has_get_freq=1", "has_set_conf=0", "has_get_conf=0", "has_power2mW=0",
          "has_mW2power=0", "timeout=0", "done"})
        lines.emplace_back(line);
    return lines;
}

// ---- Lines ----------------------------------------------------------------------------------

namespace {

// A whole line with its CR LF.
constexpr std::size_t kMaxLineWithEnd = kMaxLineBytes + 2;

bool Printable(std::string_view line) {
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte > 0x7E) return false;
    }
    return true;
}

}  // namespace

std::size_t LineFramer::Room() const {
    return buffer_.size() < kMaxLineWithEnd ? kMaxLineWithEnd - buffer_.size() : 0;
}

void LineFramer::Append(std::string_view bytes) {
    buffer_.append(bytes);
}

std::optional<LineFramer::Item> LineFramer::Next() {
    const std::size_t end = buffer_.find('\n');
    if (skipped_ > 0) {
        // The rest of a refused line is dropped up to its LF; another line's length of it
        // without one is refused again.
        if (end != std::string::npos) {
            buffer_.erase(0, end + 1);
            skipped_ = 0;
            return Next();
        }
        skipped_ += buffer_.size();
        buffer_.clear();
        if (skipped_ <= kMaxLineWithEnd) return std::nullopt;
        skipped_ = 1;
        return Item{true, {}};
    }
    if (end == std::string::npos) {
        if (buffer_.size() < kMaxLineWithEnd) return std::nullopt;
        buffer_.clear();
        skipped_ = 1;
        return Item{true, {}};
    }
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLineBytes || !Printable(line)) return Item{true, {}};
    return Item{false, std::move(line)};
}

}  // namespace remote
