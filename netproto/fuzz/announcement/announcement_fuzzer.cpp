// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, in arrivals of arbitrary size, to the cutting of what the service sends into
// announcements and texts, as the network link does: whole characters first, the rest kept for the
// next arrival. Checks that every piece lies within the text, that no piece is longer than its
// kind allows, that an item the link would take as a call has a call number and a valid
// date-time, and that what is kept back is only the beginning of an announcement.
#include "platform/codepage.h"
#include "netproto/callannouncement.h"
#include "netproto/replies.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
// Last: its check() macro must not meet the headers above.
#include "testing/fuzzcheck.h"

using namespace callannouncement;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte chooses the code page and the arrival size.
    const bool utf8 = data[0] & 1;
    const std::size_t step = 1 + (data[0] >> 1);
    QByteArray pending;
    QString text;
    for (std::size_t at = 1; at < size; at += step) {
        pending.append(reinterpret_cast<const char*>(data + at), qsizetype(std::min(step, size - at)));
        const qsizetype whole = wholeCharacters(pending, utf8);
        check(whole >= 0 && whole <= pending.size());
        const QByteArray complete = pending.left(whole);
        text += utf8 ? QString::fromUtf8(complete)
                     : QString::fromStdString(platform::ansiToUtf8(complete.toStdString()));
        pending.remove(0, whole);

        const Split split = splitReceived(text);
        check(split.consumed >= 0 && split.consumed <= text.size());
        qsizetype previousEnd = 0;
        for (const Piece& piece : split.pieces) {
            check(piece.end >= previousEnd && piece.end <= split.consumed);
            previousEnd = piece.end;
            // An announcement is at most "#", 64 characters of number, a space and the
            // date-time; anything longer is cut off as overlong, and so is a text beyond a reply.
            check(piece.kind != Piece::Announcement || piece.text.size() <= 84);
            check(piece.kind != Piece::Text || piece.text.size() <= 4096);
            check(piece.kind != Piece::Overlong || piece.text.size() <= 40);
            if (piece.kind == Piece::Announcement) {
                QString number;
                QDateTime time;
                if (ParseCallItem(piece.text, number, time) && !time.isValid()) {
                    std::fprintf(stderr, "item: %s\n", qUtf8Printable(piece.text));
                    fuzzcheck::failed("a call item with an invalid time", __FILE__, __LINE__);
                }
                // What the link takes as a call: a call number and a valid time, nothing else.
                QString callNumber;
                QDateTime callTime;
                if (ReadCall(piece.text, callNumber, callTime) == ItemFault::None) {
                    if (!isCallNumber(callNumber) || !callTime.isValid()) {
                        std::fprintf(stderr, "item: %s\n", qUtf8Printable(piece.text));
                        fuzzcheck::failed("a call without a call number or a valid time", __FILE__, __LINE__);
                    }
                    for (const QChar c : callNumber)
                        check(c.unicode() < 128 && c != u' ' && c != QChar::ReplacementCharacter);
                } else {
                    check(callNumber.isEmpty() && !callTime.isValid());
                }
            }
            isCallCountNotice(piece.text);
            netproto::isCheckConnected(piece.text);
            if (const auto time = netproto::readTimeReply(piece.text))
                check(time->isValid());
        }
        text.remove(0, split.consumed);
        check(text.isEmpty() || announcementStart(text) != Start::Complete);
    }
    return 0;
}
