// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulator.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <stdexcept>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace boxsim {

namespace {

// Pause between the two pieces of a split record, long enough for the reader to see two arrivals.
constexpr auto kSplitPause = std::chrono::milliseconds(150);
// Pause after each uploaded record: a box sends its stored calls one by one.
constexpr auto kUploadPace = std::chrono::milliseconds(40);

// Splits on whitespace; runs of blanks give no empty words, and a blank line gives an empty list.
std::vector<std::string> splitWords(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Exactly eight ASCII digits; the digits are not checked as a real month, day or time.
bool isDate(const std::string& w)
{
    if (w.size() != 8)
        return false;
    for (char c : w) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// strtol alone accepts trailing text and reports overflow only through errno, so both are checked
// and an empty word is refused; a leading sign still parses, which callers handle by checking the
// range.
bool parseCount(const std::string& w, long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtol(w.c_str(), &end, 10);
    return !w.empty() && *end == '\0' && errno == 0;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Hex digits only: a sign or a "0x" would otherwise slip through as another byte.
bool parseHex(const std::vector<std::string>& words, std::size_t from, Bytes& out)
{
    // Words are joined first, so "00 ff" and "00ff" give the same bytes and a byte may span two
    // words; no words at all gives no bytes and true.
    std::string digits;
    for (std::size_t i = from; i < words.size(); ++i)
        digits += words[i];
    // An odd digit count, as in "raw F", is refused before any byte is produced.
    if (digits.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = hexDigit(digits[i]);
        const int low = hexDigit(digits[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return true;
}

// The text after the first `count` words of `line`, as typed.
std::string restOfLine(const std::string& line, int count)
{
    // Each pass skips leading blanks, then the word; a line that runs out early gives an empty
    // string. For "version V2.10 box" and count 1 the result is "V2.10 box", inner spacing kept.
    std::size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        pos = line.find_first_of(" \t", pos);
        if (pos == std::string::npos)
            return {};
    }
    pos = line.find_first_not_of(" \t", pos);
    return pos == std::string::npos ? std::string() : line.substr(pos);
}

std::string hexText(const Bytes& bytes)
{
    std::string out;
    char buf[4];
    for (auto b : bytes) {
        // Four bytes hold a space, two hex digits and the terminator; the first byte gets no
        // leading space.
        std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", b);
        out += buf;
    }
    return out;
}

}  // namespace

// Local time of the machine running the simulator, used wherever a command gives no date.
std::string clockDate()
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%m%d%H%M", &local);
    return buf;
}

Simulator::~Simulator()
{
    // Both ends come from openpty in open(); -1 means open() never succeeded.
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

bool Simulator::open()
{
    char name[256] = {};
    termios raw{};
    // Raw mode keeps the terminal from translating or echoing bytes, so frames pass through
    // unchanged both ways.
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    // openpty writes the slave's device name into name, which devicePath() later returns.
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        std::fprintf(stderr, "boxsim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
        return false;
    }
    m_path = name;
    return true;
}

int Simulator::run(int commandFd, bool stayAfterEof)
{
    // Command input not yet ended by a newline, kept across reads.
    std::string pending;
    bool commandsOpen = true;
    while (!m_quit) {
        // Once the commands have ended the second descriptor is -1, which poll ignores, so only
        // the line is served.
        pollfd fds[2] = {{m_master, POLLIN, 0}, {commandsOpen ? commandFd : -1, POLLIN, 0}};
        // No timeout: the loop sleeps until the PC or the command input has something.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        // The line is read before the commands in each round, so a PC frame that came together
        // with a command is answered first.
        if (fds[0].revents & POLLIN)
            readFromPc();
        else if (fds[0].revents & (POLLERR | POLLNVAL))
            return 1;  // the line is gone; nothing more to serve
        // POLLHUP counts too, so ended input still leads to the read that returns 0.
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buf[512];
            const ssize_t n = ::read(commandFd, buf, sizeof buf);
            // End of input or a read error: without stayAfterEof the loop ends with exit code 0;
            // with it, only the line is served from now on.
            if (n <= 0) {
                commandsOpen = false;
                if (!stayAfterEof)
                    break;
                continue;
            }
            pending.append(buf, static_cast<std::size_t>(n));
            // Every complete line in the buffer runs in order, but after quit the rest of the
            // buffer is not carried out.
            for (auto nl = pending.find('\n'); nl != std::string::npos && !m_quit; nl = pending.find('\n')) {
                std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                // A trailing carriage return is dropped so commands sent with CRLF endings still
                // match.
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                std::string error;
                // Blank lines get neither ok nor error, so each answer belongs to one real
                // command.
                if (splitWords(line).empty())
                    continue;
                if (execute(line, error))
                    std::printf("ok\n");
                else
                    std::printf("error: %s\n", error.c_str());
                // Flushed after each answer, since the program driving the simulator waits for it
                // and output to a pipe is not line-buffered.
                std::fflush(stdout);
            }
        }
    }
    return 0;
}

bool Simulator::execute(const std::string& line, std::string& error)
{
    const std::vector<std::string> words = splitWords(line);
    if (words.empty())
        return true;
    const std::string& verb = words[0];

    // badsum and split are prefixes, so a line starting with them goes to sendRecord, which
    // refuses any kind it does not know.
    if (verb == "call" || verb == "mcall" || verb == "dtmf" || verb == "badsum" || verb == "split")
        return sendRecord(words, error);

    if (verb == "raw") {
        Bytes bytes;
        if (!parseHex(words, 1, bytes)) {
            error = "raw wants hex bytes";
            return false;
        }
        send(bytes);
        return true;
    }
    // line with any other word count falls through to the unknown-command error.
    if (verb == "line" && words.size() == 2) {
        long v = 0;
        // The state is sent as one byte of the line-check reply, hence 0..255.
        if (!parseCount(words[1], v) || v < 0 || v > 255) {
            error = "line wants a number 0..255";
            return false;
        }
        m_lineState = static_cast<int>(v);
        return true;
    }
    // The conditional picks which flag to set; only the exact words on and off are accepted.
    if ((verb == "refuse" || verb == "silent") && words.size() == 2 &&
        (words[1] == "on" || words[1] == "off")) {
        (verb == "refuse" ? m_refuseDial : m_silent) = words[1] == "on";
        return true;
    }
    // A third word must be a date; anything else falls through to the unknown-command error.
    if (verb == "store" && (words.size() == 2 || (words.size() == 3 && isDate(words[2])))) {
        const StoredCall call{words[1], words.size() == 3 ? words[2] : clockDate()};
        try {
            // Building the record throws length_error for a number too long to frame with its
            // date, so such a call is never stored.
            singleDataRecord(call.date, call.number, false);  // refused now rather than at upload
        } catch (const std::length_error& e) {
            error = e.what();
            return false;
        }
        m_stored.push_back(call);
        return true;
    }
    if (verb == "version") {
        // A bare "version" sends only the carriage return.
        const std::string text = restOfLine(line, 1) + "\r";
        send(Bytes(text.begin(), text.end()));
        return true;
    }
    if (verb == "quit") {
        // run stops after this line.
        m_quit = true;
        return true;
    }
    error = "unknown command: " + line;
    return false;
}

bool Simulator::sendRecord(const std::vector<std::string>& words, std::string& error)
{
    bool damaged = false;
    long splitAt = -1;
    std::size_t i = 0;
    // Prefixes may come in any order and repeat; a later split replaces an earlier count. A split
    // as the last word is left to the check below.
    for (;;) {
        if (i < words.size() && words[i] == "badsum") {
            damaged = true;
            ++i;
        } else if (i + 1 < words.size() && words[i] == "split") {
            if (!parseCount(words[i + 1], splitAt) || splitAt < 0) {
                error = "split wants a byte count";
                return false;
            }
            i += 2;
        } else {
            break;
        }
    }
    // A kind and at least one more word must follow the prefixes.
    if (i + 1 >= words.size()) {
        error = "call, mcall or dtmf with a number expected";
        return false;
    }
    const std::string& kind = words[i];
    const std::string& number = words[i + 1];
    // The third word is a date only if it is eight digits; otherwise the clock's date is used and,
    // for mcall, that word begins the name.
    const bool dated = i + 2 < words.size() && isDate(words[i + 2]);
    const std::string date = dated ? words[i + 2] : clockDate();

    Bytes record;
    try {
        // call takes nothing past the optional date.
        if (kind == "call" && i + 2 + (dated ? 1 : 0) == words.size()) {
            record = singleDataRecord(date, number, damaged);
        } else if (kind == "mcall") {
            std::string name;
            // The remaining words are joined with single spaces: "mcall 110 ZHANG SAN" gives the
            // clock's date and the name ZHANG SAN.
            for (std::size_t w = i + 2 + (dated ? 1 : 0); w < words.size(); ++w)
                name += (name.empty() ? "" : " ") + words[w];
            record = multipleDataRecord(date, number, name, damaged);
        } else if (kind == "dtmf" && i + 2 == words.size()) {
            // dtmf takes the digits alone and always the clock's date; any third word is refused.
            record = dtmfRecord(clockDate(), number, damaged);
        } else {
            error = "call NUMBER [MMDDhhmm], mcall NUMBER [MMDDhhmm] [NAME] or dtmf DIGITS expected";
            return false;
        }
    } catch (const std::length_error& e) {
        error = e.what();
        return false;
    }
    // A count of 0 or one past the record's size is allowed; sendInTwo then sends an empty piece
    // on one side of the pause.
    if (splitAt >= 0)
        sendInTwo(record, static_cast<std::size_t>(splitAt));
    else
        send(record);
    return true;
}

void Simulator::readFromPc()
{
    std::uint8_t buf[512];
    // A failed or empty read is ignored; the next poll round tries again.
    const ssize_t n = ::read(m_master, buf, sizeof buf);
    if (n <= 0)
        return;
    m_reader.append(buf, static_cast<std::size_t>(n));
    // One read may complete several frames, or only part of one; the reader keeps the rest for the
    // next read.
    while (auto frame = m_reader.next())
        answer(*frame);
}

void Simulator::answer(const PcFrame& frame)
{
    // A frame with a bad checksum is logged with all its bytes and gets no reply.
    if (!frame.checksumOk) {
        std::fprintf(stderr, "rx bad %s\n", hexText(frame.raw).c_str());
        return;
    }
    std::string text;
    // The dial frame's data is logged as text, other data in hex, so log lines read like "rx D1
    // 123".
    if (frame.code == 0xD1)
        text.assign(frame.data.begin(), frame.data.end());
    else
        text = hexText(frame.data);
    std::fprintf(stderr, "rx %02X%s%s\n", frame.code, text.empty() ? "" : " ", text.c_str());

    // Silent mode still logs every frame, so tests can see that a command arrived though nothing
    // answered it.
    if (m_silent)
        return;
    switch (frame.code) {
    case 0xD0:
        // With state 0 the reply is FF 55 AA 00 02 00 00 FE.
        send(replyFrame({0x00, static_cast<std::uint8_t>(m_lineState)}));
        break;
    case 0xD1:
        // 01 when dialling is refused, 00 when accepted.
        send(replyFrame({static_cast<std::uint8_t>(m_refuseDial ? 0x01 : 0x00)}));
        break;
    case 0xD2: {
        // The count goes out high byte first and stops at 0xFFFF: two stored calls give the
        // payload 00 00 02.
        const std::size_t count = std::min<std::size_t>(m_stored.size(), 0xFFFF);
        send(replyFrame(
            {0x00, static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count & 0xFF)}));
        break;
    }
    case 0xD3:
        // Stored calls go out as single-data records in the order stored; the whole upload blocks
        // the loop, so commands wait until it ends.
        for (const StoredCall& call : m_stored) {
            send(singleDataRecord(call.date, call.number, false));
            std::this_thread::sleep_for(kUploadPace);
        }
        // Cleared before the closing 00 reply, so a count query after the upload reports 0.
        m_stored.clear();
        send(replyFrame({0x00}));
        break;
    default:  // E2 and anything unknown: no reply
        break;
    }
}

void Simulator::send(const Bytes& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes; the loop goes on from where it stopped.
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Any other error drops the rest of these bytes without telling the caller.
            std::fprintf(stderr, "boxsim: write failed: %s\n", std::strerror(errno));
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

void Simulator::sendInTwo(const Bytes& bytes, std::size_t first)
{
    // A count past the end is clamped, leaving the second piece empty.
    first = std::min(first, bytes.size());
    send(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(first)));
    // The pause blocks the whole loop, command handling included.
    std::this_thread::sleep_for(kSplitPause);
    send(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(first), bytes.end()));
}

}  // namespace boxsim
