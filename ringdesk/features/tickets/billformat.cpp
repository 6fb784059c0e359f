// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tickets/billformat.h"

#include "platform/codepage.h"
#include "ringdesk/features/tickets/fontbitimage.h"
#include "ringdesk/features/tickets/hzkbitimage.h"

#include <functional>

namespace {

// The size is passed explicitly so that zero bytes inside the sequences, such as the one in
// "\x1b\x78\x00", stay in the array; constructing from the pointer alone would stop at the first
// zero byte.
QByteArray bytes(const char* data, int size)
{
    return QByteArray(data, size);
}

// Splits the text at the enlarge markers into runs of alternating state, starting in `enlarged`,
// and renders each run.
QByteArray renderRuns(QByteArray text, bool enlarged,
                      const std::function<QByteArray(const QByteArray& run, bool enlarged)>& render)
{
    QByteArray out;
    // Runs alternate state, so the marker searched for is always the one that flips the current
    // state. A marker of the other kind stays inside the run's bytes.
    bool state = enlarged;
    while (!text.isEmpty()) {
        const QByteArray marker = state ? QByteArray(kEnlargeOff) : QByteArray(kEnlargeOn);
        const qsizetype at = text.indexOf(marker);
        QByteArray run;
        if (at >= 0) {
            run = text.left(at);
            // Skips the two bytes of the marker. Example: "ab" ESC"0" "cd" ESC"1" "ef", starting
            // not enlarged, yields "ab" normal, "cd" enlarged and "ef" normal. A leading marker
            // produces an empty first run, which is still rendered.
            text = text.mid(at + 2);
        } else {
            run = text;
            text.clear();
        }
        out += render(run, state);
        state = !state;
    }
    return out;
}

}  // namespace

BillTypeCodes billTypeCodes(int printerType)
{
    const QByteArray fsOn = bytes("\x1c\x0e", 2);
    const QByteArray kanjiOn = bytes("\x1c\x57\x01\x1b\x21\x31", 6);
    const QByteArray kanjiOff = bytes("\x1c\x57\x00\x1b\x21\x01", 6);
    // Types 3 and 7 share the same kanji sequences. The default case gives all three fields empty.
    switch (printerType) {
    case 0:
        return {bytes("\x1b\x40\x1c\x26\x1b\x78\x00\x1b\x55\x00\x1c\x78\x01", 13), fsOn,
                bytes("\x1c\x78\x01", 3)};
    case 1:
        return {{}, fsOn, bytes("\x1c\x78\x01", 3)};
    case 2:
        return {{}, fsOn, bytes("\x1c\x14", 2)};
    case 3:
    case 7:
        return {{}, kanjiOn, kanjiOff};
    case 6:
        return {bytes("\x1b\x40\x1b\x78\x00\x1b\x4d", 7), {}, {}};
    case 8:
        return {bytes("\x1d\x53\x32", 3), bytes("\x1b\x0e", 2), bytes("\x1b\x14", 2)};
    case 9:
        return {bytes("\x1b\x40", 2), bytes("\x1b\x0e", 2), bytes("\x1b\x14", 2)};
    default:  // 4 renders its own images; 5 and the unknown types send the line unchanged
        return {};
    }
}

QByteArray BillFormatText(int printerType, const QByteArray& text, bool enlarged, const QString& hzkPath)
{
    QByteArray on;
    QByteArray off;
    QByteArray body = text;
    switch (printerType) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 7:
    case 8:
    case 9: {
        const BillTypeCodes codes = billTypeCodes(printerType);
        on = codes.enlargeOn;
        off = codes.enlargeOff;
        // The markers inside the line are swapped in place for the type's own sequences. Types 5
        // and unknown types keep the markers as plain bytes.
        body.replace(QByteArray(kEnlargeOn), on);
        body.replace(QByteArray(kEnlargeOff), off);
        if (printerType == 3 || printerType == 7)
            body = KanjiModeWrap(body);
        break;
    }
    case 4:
        body = renderRuns(body, enlarged, [&hzkPath](const QByteArray& run, bool big) {
            return HzkBitImage(run, big, hzkPath);
        });
        break;
    case 6:
        body = renderRuns(body, enlarged, [](const QByteArray& run, bool big) {
            return FontBitImage(run, big ? kBigFontSize : kNormalFontSize,
                                QString::fromUtf8(kTicketFontName));
        });
        break;
    default:
        break;
    }
    // Only the command types ever set on/off, so types 4 and 6 get nothing here. A command-type
    // line that starts enlarged is framed as enlargeOn + body + enlargeOff.
    if (!enlarged) {
        on.clear();
        off.clear();
    }
    return on + body + off;
}

QByteArray KanjiModeWrap(const QByteArray& text)
{
    static const QByteArray kanjiIn = bytes("\x1c\x26", 2);
    static const QByteArray kanjiOut = bytes("\x1c\x2e", 2);
    QByteArray out;
    if (text.isEmpty())
        return out;
    // The first byte sets the starting state. A line that opens with a double-byte character
    // therefore gets FS & before it, and the loop does not add it again.
    bool inKanji = quint8(text[0]) > 0x7f;
    if (inKanji)
        out += kanjiIn;
    for (const char c : text) {
        const quint8 b = quint8(c);
        // Bytes below 0x20 (controls) leave the state as it is. Example: "A", 0xB0, 0xA1, "B"
        // becomes "A", FS &, 0xB0, 0xA1, FS ., "B".
        if (b >= 0x20 && b <= 0x7f) {
            if (inKanji)
                out += kanjiOut;
            inKanji = false;
        } else if (b >= 0x80) {
            if (!inKanji)
                out += kanjiIn;
            inKanji = true;
        }
        out += c;
    }
    // Kanji mode is closed at the end so that the next line starts in single-byte mode.
    if (inKanji)
        out += kanjiOut;
    return out;
}

QByteArray PadJoin(const QByteArray& left, const QByteArray& right, int width)
{
    // Example: left of 4 bytes, right of 3, width 10 gives 3 spaces. A negative gap gives none, so
    // the result is wider than width.
    const qsizetype gap = width - left.size() - right.size();
    return left + QByteArray(gap > 0 ? gap : 0, ' ') + right;
}

QByteArray ticketBytes(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The conversion goes QString → UTF-8 → GB18030 through the platform code-page helper.
    // ticketText does the reverse.
    return QByteArray::fromStdString(platform::utf8ToGb18030(std::string_view(utf8.data(), utf8.size())));
}

QString ticketText(const QByteArray& bytes)
{
    return QString::fromStdString(platform::gb18030ToUtf8(std::string_view(bytes.data(), bytes.size())));
}
