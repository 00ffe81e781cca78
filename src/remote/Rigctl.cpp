/*
 * Cuts a byte stream into lines, reads each line into a Request and turns a Request with its Reply
 * back into answer bytes. Received bytes enter through Append, Next hands out whole lines or
 * refusals, ParseRequest looks the command up in kCommands, and FormatReply shapes the answer by
 * the row found there. Parsing and formatting keep no state between calls, while the framer
 * carries its buffer and dropping state from one call to the next.
 */
#include "remote/Rigctl.h"

#include "core/Conversions.h"

namespace remote {
namespace {

// ParseRequest matches against this whole list, so a VFO the panel lacks, such as VFOB, lands in
// request.vfo instead of being counted as a value.
constexpr std::array<std::string_view, 15> kVfoNames{"VFOA",  "VFOB",  "VFOC", "currVFO", "VFO",
                                                     "MEM",   "Main",  "Sub",  "TX",      "RX",
                                                     "MainA", "MainB", "SubA", "SubB",    "None"};
constexpr std::array<std::string_view, 2> kOwnVfos{"VFOA", "currVFO"};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsExtendedPrefix(char c) {
    return c == '+' || c == ';' || c == '|' || c == ',';
}

std::vector<std::string> SplitWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsBlank(text[i])) ++i;
        // Trailing blanks leave start at the end of the text, and no empty word is added for them.
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

// Where a line's command name starts: after the extended prefix and the blanks.
std::size_t CommandStart(std::string_view line) {
    std::size_t i = !line.empty() && IsExtendedPrefix(line[0]) ? 1 : 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    // Equals line.size() when only a prefix and blanks are there, which remove_prefix still
    // accepts.
    return i;
}

const CommandRow* FindCommand(std::string_view name, bool longName) {
    for (const CommandRow& row : kCommands) {
        if (longName ? row.longName == name
                     : (name.size() == 1 && row.shortName != '\0' && row.shortName == name[0]))
            return &row;
    }
    return nullptr;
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
    if (!line.empty() && IsExtendedPrefix(line[0]))
        request.separator = line[0] == '+' ? '\n' : line[0];
    line.remove_prefix(CommandStart(line));
    const bool longName = !line.empty() && line.front() == '\\';
    if (longName) line.remove_prefix(1);

    std::size_t nameEnd = 0;
    if (longName) {
        while (nameEnd < line.size() && !IsBlank(line[nameEnd])) ++nameEnd;
    } else if (!line.empty()) {
        nameEnd = 1;  // a short name is one character; arguments may follow without a blank
    }
    request.name = std::string(line.substr(0, nameEnd));
    request.args = SplitWords(line.substr(nameEnd));
    // Built before the VFO argument is taken out, so the extended header repeats it: "+F VFOA
    // 7100000" echoes "VFOA 7100000".
    for (const std::string& word : request.args)
        request.echo.append(request.echo.empty() ? "" : " ").append(word);

    request.row = FindCommand(request.name, longName);
    if (!request.row) {
        request.error = kNotImplemented;
        return request;
    }
    // set_vfo has takesVfo false, so its VFO name stays in args and counts as its one required
    // argument.
    if (request.row->takesVfo && !request.args.empty() && IsVfoName(request.args.front())) {
        request.vfo = request.args.front();
        request.args.erase(request.args.begin());
    }
    // Counted without the VFO: "F VFOA 7100000" leaves one argument and passes, "F VFOA" leaves
    // none and is invalid.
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
        // A get that succeeds sends no code line in the default protocol; its values alone are the
        // answer.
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
            // Values beyond the row's named keys go out bare, as all of dump_state's do.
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

// ---- Lines ----------------------------------------------------------------------------------

namespace {

// A whole line with its CR LF.
constexpr std::size_t kMaxLineWithEnd = kMaxLineBytes + 2;

bool IsCommandCharacter(char c) {
    for (const CommandRow& row : kCommands)
        if (row.shortName != '\0' && row.shortName == c) return true;
    return false;
}

// Printable ASCII and tab, and at the command's place any command character.
bool IsText(std::string_view line) {
    const std::size_t command = CommandStart(line);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        const bool printable = (byte >= 0x20 && byte <= 0x7E) || line[i] == '\t';
        // The exception holds for one position only: 0x8B passes as the command but is refused
        // among the arguments.
        if (!printable && !(i == command && IsCommandCharacter(line[i]))) return false;
    }
    return true;
}

}  // namespace

std::size_t LineFramer::Room() const {
    // Append does not enforce the limit, so the test keeps the unsigned subtraction from wrapping.
    return buffer_.size() < kMaxLineWithEnd ? kMaxLineWithEnd - buffer_.size() : 0;
}

void LineFramer::Append(std::string_view bytes) {
    buffer_.append(bytes);
}

// One Append can bring several lines, so call this until it returns nothing.
std::optional<LineFramer::Item> LineFramer::Next() {
    const std::size_t end = buffer_.find('\n');
    if (dropping_) {
        if (end != std::string::npos) {
            buffer_.erase(0, end + 1);
            dropping_ = false;
            // What follows the LF is a new line; with dropping_ now false this recurses only once.
            return Next();
        }
        dropped_ += buffer_.size();
        buffer_.clear();
        if (dropped_ <= kMaxDroppedBytes) return std::nullopt;
        // dropping_ stays set, so the same endless line is refused again after each further run of
        // more than kMaxDroppedBytes.
        dropped_ = 0;
        return Item{true, {}};
    }
    if (end == std::string::npos) {
        // The longest good line is 1024 bytes plus CR LF, 1026 in all, so 1026 bytes without an LF
        // are already too long.
        if (buffer_.size() < kMaxLineWithEnd) return std::nullopt;
        buffer_.clear();
        dropping_ = true;
        dropped_ = 0;
        return Item{true, {}};
    }
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Catches 1025 bytes before the LF with no CR among them, which the buffer limit lets through.
    if (line.size() > kMaxLineBytes || !IsText(line)) return Item{true, {}};
    return Item{false, std::move(line)};
}

}  // namespace remote
