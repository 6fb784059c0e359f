// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the record extractor, the receive and acknowledgement buffers and the reply
// search, in arrivals of arbitrary size, and checks that nothing reads out of bounds and that every
// buffer stays within its length rule.
#include "boxlink/protocol/ackbuffer.h"
#include "boxlink/protocol/boxframes.h"
#include "boxlink/protocol/callacceptance.h"
#include "boxlink/protocol/calldate.h"
#include "boxlink/protocol/receivebuffer.h"
#include "boxlink/protocol/recordextractor.h"
#include "boxlink/protocol/replyaccumulator.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
// Last: its check() macro must not meet the headers above.
#include "testing/fuzzcheck.h"

using namespace boxlink;

namespace {

void checkRecord(const BoxRecord& record, std::size_t available)
{
    check(record.messageType == kSingleDataMessage || record.messageType == kMultipleDataMessage);
    check(record.dateText.size() <= available && record.number.size() <= available);
    const BoxDateTime now{2026, 12, 31, 23, 59, 59};
    check(isValidDateTime(ParseBoxTime(record.dateText, now)));
    for (const bool trusting : {false, true})
        (void)acceptRecord(record, {.trustChecksummed = trusting, .dotsInDamagedNumber = !trusting,
                                    .sendDtmfByKeyboard = true});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ByteView all(data, size);

    // The whole input at once, with the line running and paused.
    for (const bool paused : {false, true}) {
        const Extraction once = extractRecord(all, paused);
        check(once.consumed <= size);
        if (once.found()) {
            check(once.recordStart + kSyncWindow - 1 + 8 <= size);
            check(once.recordStart < once.consumed);
            checkRecord(once.record, size);
        } else if (once.status == Extraction::Status::NoSync) {
            check(once.consumed == 0);
        } else if (once.status == Extraction::Status::Dropped) {
            check(once.recordStart < once.consumed);
        } else {
            check(!paused);
            check(once.consumed == once.recordStart);
        }
    }

    // The same bytes in arrivals: two bytes give the size of each arrival (0..511), then the bytes.
    ReceiveBuffer live, upload;
    AckBuffer ack;
    ReplyAccumulator replies;
    bool replied = false;
    std::size_t largestArrival = 0;
    std::size_t pos = 0;
    while (pos + 2 <= size) {
        const std::size_t want = data[pos] | ((data[pos + 1] & 0x01u) << 8);
        pos += 2;
        const std::size_t take = want < size - pos ? want : size - pos;
        const ByteView chunk = all.subspan(pos, take);
        pos += take;
        largestArrival = take > largestArrival ? take : largestArrival;

        for (const BoxRecord& r : live.takeArrival(chunk).records)
            checkRecord(r, size);
        check(live.size() <= ReceiveBuffer::kCutAbove);

        upload.append(chunk);
        for (const BoxRecord& r : upload.extractAll().records)
            checkRecord(r, size);
        upload.cutForUpload();
        check(upload.size() < ReceiveBuffer::kUploadCutAt);

        (void)ack.arrive(chunk);
        // What a pause leaves is no record start: noise, or nothing.
        if (take % 7 == 0) {
            (void)live.extractAll(true);
            check(extractRecord(live.bytes()).status == Extraction::Status::NoSync);
        }
        check(ack.size() <= AckBuffer::kCutAbove);

        if (!replied) {
            const ReplySearch found = replies.append(chunk);
            check(found.payload.size() <= 255);
            replied = found.complete();
            // Marker, length, at most 255 payload bytes and the checksum, plus one arrival.
            check(replies.bytes().size() <= 4 + 1 + 255 + 1 + largestArrival);
        }
    }
    return 0;
}
