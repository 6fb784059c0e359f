// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, as a TCP client may send them, through the service's command path: the code
// page decoding, the split into command word and argument, the parse, and the reply texts built from
// what was parsed, encoded back for the wire; a command written again from what was read reads back
// as the same command.
#include "netproto/callannouncement.h"
#include "netproto/clientcommand.h"
#include "netproto/replies.h"
#include "platform/codepage.h"
#include "ringwatch/protocoltext.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
// Last: its check() macro must not meet the headers above.
#include "testing/fuzzcheck.h"

namespace {

void encode(const QString& reply)
{
    const std::string bytes = platform::utf8ToAnsi(reply.toStdString());
    check(bytes.size() <= size_t(reply.size()) * 4 + 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QString received = QString::fromStdString(platform::ansiToUtf8(bytes));

    const CommandText split = splitCommandText(received);
    check(split.word.size() <= 4);
    check(split.word.size() <= received.size() && split.argument.size() <= received.size());

    const ClientCommand command = parseClientCommand(received);
    switch (command.kind) {
    case CommandKind::ReadSince:
        check(command.since.isValid());
        encode(callannouncement::announcement(QStringLiteral("1"), command.since));
        break;
    case CommandKind::BadArgument:
        check(!command.error.isEmpty());
        break;
    case CommandKind::Dial:
    case CommandKind::SetPort:
    case CommandKind::Add:
    case CommandKind::ConnReport:
        encode(command.text);
        break;
    default:
        break;
    }
    encode(netproto::greeting(received, command.index));

    const QString written = writeClientCommand(command);
    if (!written.isEmpty()) {
        const ClientCommand again = parseClientCommand(written);
        if (again.kind != command.kind || again.index != command.index || again.since != command.since) {
            std::fprintf(stderr, "received: %s\nwritten: %s\n", qUtf8Printable(received), qUtf8Printable(written));
            fuzzcheck::failed("a command that does not read back as written", __FILE__, __LINE__);
        }
    }
    protocoltext::isClientAllowed(received, split.argument);
    protocoltext::isDigitsAndDots(received);

    int value = 0;
    if (parseDecimal(received, value)) {
        int again = 0;
        check(parseDecimal(QString::number(value), again) && again == value);
    }
    QDateTime time;
    if (parseClientDateTime(received, time))
        check(time.isValid());
    return 0;
}
