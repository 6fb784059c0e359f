// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/numbers/numberreader.h"
#include "ringdesk/features/numbers/usernumberstore.h"

class TdmTele;

// The desk's number rules in State (section kSection) and the same-number look-up they drive.
namespace numbers {

inline const QString kSection = QStringLiteral("号码规则");

NumberRules loadRules(TdmTele& dm);
// Stores the rules; the canonical table is rebuilt on the next installMatching.
void saveRules(TdmTele& dm, const NumberRules& rules);
// Counts the rule changes saved by this process, so that readers built under older rules know.
int rulesRevision();

// Creates the canonical table when missing and builds it when it is new or was read under other
// rules (progress shows that build), then installs the same-number look-up into the data module.
// False (and nothing installed) when the table cannot be made; the contains rule then works alone.
bool installMatching(TdmTele& dm, const UserNumberStore::Progress& progress = {}, QString* error = nullptr);

}  // namespace numbers
