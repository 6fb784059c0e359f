// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/deskfeature/veskmainhooks.h"
#include "ringdesk/features/tags/tagmatcher.h"
#include "ringdesk/features/tags/tagstore.h"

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

// Keeps the matcher between calls and reads the tag list again when its rows changed (another desk's
// tag counts at the next call); local edits call invalidate().
class CallClassifier {
public:
    explicit CallClassifier(TdmTele& dm) : m_dm(dm) {}
    CallTag classify(const QString& number);
    void invalidate() { m_loaded = false; }

private:
    TdmTele& m_dm;
    TagMatcher m_matcher;
    TagStore::Stamp m_stamp;
    int m_rulesRevision = 0;
    bool m_loaded = false;
};

}  // namespace tags
