// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/deskfeature/deskfeature.h"

#include <functional>

// Number tags: the tag list window (管理), the caller's one-click tag, and what a call is tagged as.
class TagsFeature : public DeskFeature {
public:
    QString name() const override { return QStringLiteral("tags"); }
    void install(DeskFeatureContext& context) override;

    // Asks the label of the one-click tag: (text, prompt, caption, owner); tests replace it.
    std::function<bool(QString&, const QString&, const QString&, QWidget*)> askLabel;
};
