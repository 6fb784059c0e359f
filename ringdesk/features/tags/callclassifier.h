#pragma once

#include "ringdesk/features/deskfeature/veskmainhooks.h"
#include "ringdesk/features/tags/tagmatcher.h"

class TdmTele;

namespace tags {

// Where the office's choice lives: blocked callers pop nothing and ring nothing unless turned off.
inline const QString kSettingsSection = QStringLiteral("号码标记");
inline const QString kQuietBlockedIdent = QStringLiteral("QuietBlocked");

// The kind a typed word names: the office's words for blocked and VIP, else the word itself.
QString kindOf(const QString& word);

// The tag the one-click command makes of a typed label: the office's words for blocked and VIP set
// that kind, any other label is a kind of its own.
NumberTag tagFromLabel(const QString& number, const QString& label);

// Reads the tag list at each call, so that what another desk tagged counts at once.
class CallClassifier {
public:
    explicit CallClassifier(TdmTele& dm) : m_dm(dm) {}
    CallTag classify(const QString& number);

private:
    TdmTele& m_dm;
};

}  // namespace tags
