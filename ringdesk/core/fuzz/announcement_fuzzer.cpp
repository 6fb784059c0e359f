// Feeds arbitrary bytes, in arrivals of arbitrary size, to the cutting of what the service sends into
// announcements and texts, as the network link does: whole characters first, the rest kept for the
// next arrival. Checks that every piece lies within the text, that a call item reads as a valid
// date-time, and that what is kept back is only the beginning of an announcement.
#include "platform/codepage.h"
#include "ringdesk/core/callannouncement.h"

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
            if (piece.kind == Piece::Announcement) {
                // Items in another form than the service's are passed on too; a call item is one
                // that reads as a number (a box may send none) and a valid date-time.
                QString number;
                QDateTime time;
                if (ParseCallItem(piece.text, number, time) && !time.isValid()) {
                    std::fprintf(stderr, "item: %s\n", qUtf8Printable(piece.text));
                    fuzzcheck::failed("a call item with an invalid time", __FILE__, __LINE__);
                }
            }
            isCallCountNotice(piece.text);
        }
        text.remove(0, split.consumed);
        check(text.isEmpty() || announcementStart(text) != Start::Complete);
    }
    return 0;
}
