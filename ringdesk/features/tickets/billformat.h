// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Ticket lines turned into the byte streams of the receipt printer types. Texts are bytes of the
// printers' code page (GB18030): a byte of 0x80 or more starts a double-byte character. Inside a line
// ESC "0" starts an enlarged run and ESC "1" ends it.

inline constexpr char kEnlargeOn[] = "\x1b\x30";
inline constexpr char kEnlargeOff[] = "\x1b\x31";

// The command bytes of one printer type: what the ticket starts with and what wraps enlarged text.
struct BillTypeCodes {
    QByteArray reset;
    QByteArray enlargeOn;
    QByteArray enlargeOff;
};
// Types above 9 (and below 0) have none.
BillTypeCodes billTypeCodes(int printerType);

// The fonts of the font bit-image type.
inline constexpr int kBigFontSize = 30;
inline constexpr int kNormalFontSize = 18;
inline constexpr char kTicketFontName[] = "宋体";

// One line formatted for the printer type; enlarged is the state the line starts in. hzkPath is the
// glyph file of type 4.
QByteArray BillFormatText(int printerType, const QByteArray& text, bool enlarged, const QString& hzkPath);

// Kanji mode on (FS &) before double-byte text and off (FS .) before single-byte text.
QByteArray KanjiModeWrap(const QByteArray& text);

// left, spaces and right, width bytes long; left and right joined uncut when they do not fit.
QByteArray PadJoin(const QByteArray& left, const QByteArray& right, int width);

// Text of the suite (UTF-8 inside QString) as the printers' bytes, and back.
QByteArray ticketBytes(const QString& text);
QString ticketText(const QByteArray& bytes);
