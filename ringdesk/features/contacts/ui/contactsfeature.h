// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/deskfeature/deskfeature.h"

// The contact book behind the main window's "通讯录"; `bookHooks` are its printing, export and
// import commands, filled by those features beforehand (the caller-number hook is set here).
class ContactsFeature : public DeskFeature {
public:
    QString name() const override { return QStringLiteral("contacts"); }
    void install(DeskFeatureContext& context) override;
};
