// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tags/ui/tagsfeature.h"

#include "common/frminputtextdlg.h"
#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/tags/callclassifier.h"
#include "ringdesk/features/tags/tagstore.h"
#include "ringdesk/features/tags/ui/frmnumbertags.h"

#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

#include <memory>

namespace {

// "标记号码…": the label for the number on display; a label of a kind word sets that kind.
template <typename Ask>
void tagShownNumber(TdmTele& dm, QWidget* owner, const QString& number, const DeskWindowAccess& window,
                    const Ask& ask)
{
    // With no number on display, nothing is asked.
    if (number.trimmed().isEmpty())
        return;
    QString label;
    // Cancelling the prompt, or answering with only spaces, stores nothing.
    if (!ask(label, TranText(QStringLiteral("InputTagLabel"), QStringLiteral("标签 (骚扰 = 拦截, VIP = 贵宾):")),
                   number, owner) ||
        label.trimmed().isEmpty())
        return;
    // The table is ensured here, so the first tag works even if the tag list was never opened. A
    // failure goes to the log line when the window provides one.
    tags::TagStore store(dm.connectionName(), dm.dialect());
    if (!store.ensureTable() || !store.put(tags::tagFromLabel(number, label.trimmed()))) {
        if (window.addLogLine)
            window.addLogLine(owner, QStringLiteral("Error: ") + store.lastError());
        return;
    }
    // Runs only after a successful store, and only if the window provides the hook.
    if (window.refreshCallList)
        window.refreshCallList(owner);
}

}  // namespace

// The window access and the prompt are copied into the hooks, so they outlive this feature object.
// Without a test prompt, the text input dialog is used.
void TagsFeature::install(DeskFeatureContext& context)
{
    TdmTele& dm = context.dm;
    const DeskWindowAccess window = context.window;
    auto ask = askLabel;
    if (!ask)
        ask = [](QString& text, const QString& prompt, const QString& caption, QWidget* owner) {
            return InputText(text, prompt, caption, owner);
        };
    // One classifier is shared by the classifyCall hook and both commands. invalidate() from a
    // command therefore resets the very matcher used for the next incoming call.
    auto classifier = std::make_shared<tags::CallClassifier>(dm);
    context.main.classifyCall = [classifier](const QString& number) { return classifier->classify(number); };
    // dm is captured by reference, so the data module must outlive the installed hooks.
    context.main.addTagCommands = [&dm, window, ask, classifier](QWidget* owner, QMenu* manage, QToolBar* callerBar,
                                                std::function<QString()> shownNumber) {
        auto* list = new QAction(TranText(QStringLiteral("ATagList"), QStringLiteral("号码标记(&G)")), owner);
        list->setObjectName(QStringLiteral("ATagList"));
        QObject::connect(list, &QAction::triggered, owner, [&dm, owner, classifier] {
            // The dialog runs modally, so the classifier is invalidated only after every edit in
            // it is done.
            TfrmNumberTags form(dm, owner);
            form.exec();
            classifier->invalidate();  // a row edited in place changes neither count nor highest ID
        });
        auto* tag = new QAction(TranText(QStringLiteral("ATagCaller"), QStringLiteral("标记号码…")), owner);
        tag->setObjectName(QStringLiteral("ATagCaller"));
        // On the caller's tool bar beside the big buttons: an icon and a short caption, the whole
        // command in the tooltip, so that a long translation does not squeeze the number.
        tag->setIcon(owner->style()->standardIcon(QStyle::SP_FileDialogInfoView));
        tag->setIconText(TranText(QStringLiteral("TagButton"), QStringLiteral("标 记")));
        tag->setToolTip(tag->text());
        // invalidate() runs whether or not a tag was stored. A cancelled command only costs a
        // reload at the next call.
        QObject::connect(tag, &QAction::triggered, owner, [&dm, owner, shownNumber, window, ask, classifier] {
            tagShownNumber(dm, owner, shownNumber(), window, ask);
            classifier->invalidate();
        });
        // A missing menu or tool bar just leaves that command unplaced.
        if (manage) {
            manage->addSeparator();
            manage->addAction(list);
        }
        if (callerBar) {
            callerBar->addSeparator();
            callerBar->addAction(tag);
        }
    };
}
