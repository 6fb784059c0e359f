#pragma once

namespace boxlink {

// The two programs that own a box read its records with slightly different rules.
enum class BoxProgram {
    Service, // ringwatch
    Client,  // ringdesk
};

// Where the bytes of a box came from.
enum class ReceivePath {
    Serial,
    Usb,
};

} // namespace boxlink
