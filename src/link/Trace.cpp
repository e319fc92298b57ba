/*
 * Writes a trace as timed text lines and reads such a file back. TraceWriter puts every line
 * through line(), which stamps the time since the trace began and flushes under a lock, so lines
 * from several threads stay whole. hexBytes gives frames their text form, and readTrace parses it
 * back together with the note and call lines into TraceLine records.
 */
#include "link/Trace.h"

#include <cctype>
#include <cinttypes>
#include <sstream>

namespace kordan::link {

TraceWriter::TraceWriter(LinkClock& clock) : clock_(clock), start_(clock.now()) {}

TraceWriter::~TraceWriter() {
    if (file_)
        std::fclose(file_);
}

// Reopening closes the previous file and restarts the time base, so the first line of each file
// counts from zero.
bool TraceWriter::open(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (file_)
        std::fclose(file_);
    file_ = std::fopen(path.c_str(), "w");
    if (!file_)
        return false;
    start_ = clock_.now();
    std::fputs("# kordan trace 1: seconds, then > to the adapter, < from it, note, call\n", file_);
    std::fflush(file_);
    return true;
}

void TraceWriter::line(std::string_view kind, std::string_view rest) {
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    // 4210 microseconds print as "0.004210": whole seconds, then six zero-padded digits. The blank
    // before rest is left out when rest is empty, as for a note with no text.
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(clock_.now() - start_).count();
    std::fprintf(file_, "%" PRId64 ".%06" PRId64 " %.*s%s%.*s\n", int64_t(micros / 1000000),
                 int64_t(micros % 1000000), int(kind.size()), kind.data(), rest.empty() ? "" : " ",
                 int(rest.size()), rest.data());
    // Flushing each line keeps everything written so far in the file if the program stops without
    // closing it.
    std::fflush(file_);
}

void TraceWriter::frame(Direction direction, std::span<const uint8_t> bytes) {
    line(direction == Direction::ToAdapter ? ">" : "<", hexBytes(bytes));
}

void TraceWriter::note(std::string_view text) {
    line("note", text);
}

void TraceWriter::call(std::string_view text) {
    line("call", text);
}

// {0x0C, 0x5E} gives "0C 5E"; an empty span gives an empty string.
std::string hexBytes(std::span<const uint8_t> bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (uint8_t b : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

namespace {

// Each word must be exactly two hexadecimal digits, so stoul never meets a bad word; a line with
// no bytes at all is accepted.
bool parseHex(std::istream& words, std::vector<uint8_t>& out) {
    std::string w;
    while (words >> w) {
        if (w.size() != 2 || !std::isxdigit(uint8_t(w[0])) || !std::isxdigit(uint8_t(w[1])))
            return false;
        out.push_back(uint8_t(std::stoul(w, nullptr, 16)));
    }
    return true;
}

} // namespace

// number counts every line read, comments and blank ones included, so badLine names the line as it
// stands in the file.
std::optional<std::vector<TraceLine>> readTrace(std::istream& in, int* badLine) {
    std::vector<TraceLine> lines;
    std::string text;
    int number = 0;
    auto bad = [&] {
        if (badLine)
            *badLine = number;
        return std::nullopt;
    };
    while (std::getline(in, text)) {
        ++number;
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream words(text);
        TraceLine l;
        std::string kind;
        if (!(words >> l.seconds >> kind))
            return bad();
        if (kind == ">" || kind == "<") {
            l.kind = kind == ">" ? TraceLine::Kind::ToAdapter : TraceLine::Kind::FromAdapter;
            if (!parseHex(words, l.bytes))
                return bad();
        } else if (kind == "note" || kind == "call") {
            l.kind = kind == "note" ? TraceLine::Kind::Note : TraceLine::Kind::Call;
            // Drops the blanks after the kind word and keeps the rest of the line, inner blanks
            // included, as text.
            std::getline(words >> std::ws, l.text);
        } else {
            return bad();
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

} // namespace kordan::link
