// The remote-control listener's input: any bytes from a client, cut into lines in pieces of any
// size, each line read as a command and answered by the executor on a model receiver. Whatever
// arrives, the framer holds no more than one line and hands over only text lines of at most 1024
// bytes; every answer is whole (one LF at its end, printable, an RPRT record last unless it is a
// get's values) and never an internal error; what reaches the receiver is in its range; and a
// frequency tuned becomes an entry text that Set turns back into exactly that frequency, which f
// then answers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Conversions.h"
#include "receiver/Commands.h"
#include "receiver/FrequencyText.h"
#include "remote/CommandExecutor.h"
#include "remote/Receiver.h"
#include "remote/Rigctl.h"
#include "remote/Vocabulary.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "%s\n  detail: [%.*s]\n", what, int(detail.size()), detail.data());
    std::abort();
}

// The receiver as the panel holds it; every value it is given is checked against its range.
class ModelReceiver : public remote::Receiver {
public:
    std::optional<std::int32_t> FrequencyHz() const override { return hz_; }
    void Tune(std::int32_t hz) override {
        const std::string text = receiver::FormatFrequencyTextWholeHz(hz);
        if (hz < 0 || receiver::ConvertFrequency(text).hz != hz)
            Fail("entry text does not give the frequency back", text);
        hz_ = hz;
    }
    int Mode() const override { return mode_; }
    int Filter() const override { return filter_; }
    std::uint64_t ModeChanges() const override { return modeChanges_; }
    void SetModeAndFilter(int mode, std::optional<int> filter) override {
        if (!receiver::ModeText(mode)) Fail("no such mode", core::IntToStr(mode));
        if (filter && !receiver::FilterText(*filter))
            Fail("no such filter", core::IntToStr(*filter));
        if (mode != mode_) ++modeChanges_;
        mode_ = mode;
        if (filter) filter_ = *filter;
    }
    int Volume() const override { return volume_; }
    void SetVolume(int level) override {
        if (level < 0 || level > receiver::kMaxLevel) Fail("level outside 0..255", "");
        volume_ = level;
    }
    bool SwitchOn(receiver::Switch) const override { return false; }
    void SetSwitch(receiver::Switch, bool) override {}
    bool RecallMemory(int location) override {
        if (location < 0) Fail("negative location recalled", core::IntToStr(location));
        if (location != 1) return false;
        recalled_ = location;
        return true;
    }
    std::optional<int> RecalledMemory() const override { return recalled_; }
    void Off() override {}
    void Initialize() override {}

private:
    std::optional<int> recalled_;
    std::optional<std::int32_t> hz_ = 145312000;
    int mode_ = 0;
    int filter_ = 0;
    std::uint64_t modeChanges_ = 0;
    int volume_ = 112;
};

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

// Text, but for one command character.
void CheckLine(const std::string& line) {
    if (line.size() > remote::kMaxLineBytes) Fail("line too long", line);
    int commandCharacters = 0;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x20 && byte <= 0x7E) || c == '\t') continue;
        if (c != remote::kGetDcdShortName || ++commandCharacters > 1) Fail("line not text", line);
    }
}

void Answer(remote::CommandExecutor& executor, const std::string& line) {
    const remote::Request request = remote::ParseRequest(line);
    const remote::Reply reply = executor.Execute(request);
    if (reply.code == remote::kInternalError) Fail("internal error", line);
    if (request.error != remote::kOk && reply.code != request.error)
        Fail("refused request run", line);
    CheckAnswer(request, remote::FormatReply(request, reply));
    if (request.error == remote::kOk && reply.code == remote::kOk &&
        request.row->command == remote::Command::SetFreq) {
        // f answers the frequency just set, exactly as the client wrote it, cut to whole Hz.
        const remote::Reply frequency = executor.Execute(remote::ParseRequest("f"));
        const std::optional<std::int32_t> hz = remote::ParseFrequencyHz(request.args[0]);
        if (!hz || frequency.values.size() != 1 || frequency.values[0] != core::IntToStr(*hz))
            Fail("f does not answer the frequency set", line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first byte sets the size of the pieces the socket hands over.
    const std::size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
    ModelReceiver receiver;
    remote::CommandExecutor executor(receiver);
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
            CheckLine(item->line);
            Answer(executor, item->line);
            continue;
        }
        if (at >= size) break;
        const std::size_t take = std::min({piece, framer.Room(), size - at});
        framer.Append(input.substr(at, take));
        at += take;
    }
    return 0;
}
