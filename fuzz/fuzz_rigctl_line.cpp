// The remote-control listener's input: any bytes from a client, cut into lines in pieces of any
// size, each line read as a command and answered. Whatever arrives, the framer holds no more than
// one line, hands over only printable lines of at most 1024 bytes, every answer is whole (one
// LF at its end, printable, an RPRT record last unless it is a get's values), and a frequency
// taken becomes an entry text that Set turns back into exactly that frequency.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "receiver/FrequencyText.h"
#include "remote/Rigctl.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "%s\n  detail: [%.*s]\n", what, int(detail.size()), detail.data());
    std::abort();
}

void CheckAnswer(const remote::Request& request, const std::string& answer) {
    if (request.row && request.row->kind == remote::Kind::Quit) {
        if (!answer.empty()) Fail("quit answered", answer);
        return;
    }
    if (answer.empty() || answer.back() != '\n') Fail("answer without its line end", answer);
    for (const char c : answer) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n') || byte > 0x7E) Fail("answer not printable", answer);
    }
    const std::size_t last = answer.find_last_of("\n;|,", answer.size() - 2);
    const std::string_view tail =
        std::string_view(answer).substr(last == std::string::npos ? 0 : last + 1);
    if (request.error != remote::kOk && !tail.starts_with("RPRT -"))
        Fail("refused request without its error code", answer);
    if (request.Extended() && !tail.starts_with("RPRT "))
        Fail("extended answer without RPRT", answer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first byte sets the size of the pieces the socket hands over.
    const std::size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
    remote::LineFramer framer;
    std::size_t at = 0;
    while (true) {
        if (framer.Room() == 0) {
            if (!framer.Next()) Fail("full framer gives nothing", input);
            continue;
        }
        if (const auto item = framer.Next()) {
            if (item->refused) {
                if (!item->line.empty()) Fail("refused item with a line", item->line);
                continue;
            }
            if (item->line.size() > remote::kMaxLineBytes) Fail("line too long", item->line);
            for (const char c : item->line) {
                const auto byte = static_cast<unsigned char>(c);
                if ((byte < 0x20 && c != '\t') || byte > 0x7E)
                    Fail("line not printable", item->line);
            }
            const remote::Request request = remote::ParseRequest(item->line);
            // Answer as a panel would that runs nothing: an error, or a get's values.
            remote::Reply reply{request.error, {}};
            if (request.error == remote::kOk && request.row->kind == remote::Kind::Get)
                reply.values = request.args.empty() ? std::vector<std::string>{"0"} : request.args;
            CheckAnswer(request, remote::FormatReply(request, reply));
            if (request.error == remote::kOk) {
                CheckAnswer(request, remote::FormatReply(request, {remote::kInvalidParameter, {}}));
                for (const std::string& arg : request.args) {
                    // A frequency taken is one Set sends exactly, from an entry text without
                    // trailing zeros.
                    if (const auto hz = remote::ParseFrequencyHz(arg)) {
                        const std::string text = remote::EntryTextForHz(*hz);
                        if (*hz < 0 || receiver::ConvertFrequency(text).hz != *hz)
                            Fail("entry text does not give the frequency back", text);
                        if (text.find('.') != std::string::npos && text.back() == '0')
                            Fail("entry text with trailing zeros", text);
                    }
                    if (const auto level = remote::ParseLevel(arg))
                        if (*level < 0 || *level > 255) Fail("level outside 0..255", arg);
                }
            }
            continue;
        }
        if (at >= size) break;
        const std::size_t take = std::min({piece, framer.Room(), size - at});
        framer.Append(input.substr(at, take));
        at += take;
    }
    return 0;
}
