// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/tranlang.h"

#include "common/inifile.h"
#include "common/inistore.h"
#include "common/qtlanguage.h"
#include "platform/langid.h"
#include "platform/paths.h"
#include "common/transtate.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFileInfo>

namespace tran {

namespace {

// Module state shared by every function below: TranInit resets and fills it, and the look-up and
// write functions read the program folder, base name, extension and editing flag from it.
State g_state;
// Presenter installed through SetMessagePresenter; while it is empty, present falls back to the
// windowed presenter or to logging.
MessagePresenter g_presenter;

// Set by common_qt; a function-local static so that it is ready before any static initializer
// of another file registers one.
MessagePresenter& windowedPresenter()
{
    static MessagePresenter presenter;
    return presenter;
}

std::string local(const QString& s)
{
    return s.toStdString();
}

// Display name written on the Language line of a new skeleton; an extension with no entry here,
// such as ".otl", is returned as it stands.
QString languageName(const QString& ext)
{
    if (ext == QLatin1String(".chn"))
        return QStringLiteral("简体");
    if (ext == QLatin1String(".chs"))
        return QStringLiteral("繁体");
    if (ext == QLatin1String(".eng"))
        return QStringLiteral("English");
    return ext;
}

QString applicationTitle()
{
    // Read as a property: this library does not link Qt Gui.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->inherits("QGuiApplication"))
        return app->property("applicationDisplayName").toString();
    return QCoreApplication::applicationName();
}

}  // namespace

const State& state()
{
    return g_state;
}

// An empty baseName means the program's own file; for example programDir "/opt/app/", baseName
// "tool" and extension ".eng" give "/opt/app/tool.eng". The name is appended directly to
// programDir.
QString languageFilePath(const QString& baseName)
{
    const QString name = (baseName.isEmpty() ? g_state.baseName : baseName) + g_state.extension;
    const QString path = g_state.programDir + name;
    // An installed program finds its shipped files under share/ unless the program folder has its own;
    // editing always works on the program folder's copy.
    if (!g_state.editing && !QFileInfo::exists(path)) {
        const QString shipped = QString::fromStdString(platform::installedDataDir()) + name;
        if (QFileInfo::exists(shipped))
            return shipped;
    }
    return path;
}

// Only the low ten bits are compared for English, so 0x409 & 0x3FF = 0x09 gives ".eng"; an id with
// no match returns an empty extension, which turns translation off unless TranInit chooses
// otherwise.
QString extensionForLanguage(int id)
{
    // Any English locale gets the English file; 99 is kept for files that were set up with it.
    if (id == 99 || (id & 0x3FF) == 0x09)
        return QStringLiteral(".eng");
    if (id == 1028)
        return QStringLiteral(".chs");
    if (id == 2052)
        return QStringLiteral(".chn");
    return QString();
}

// Does nothing when the file exists, so a translator's file is never reset; otherwise the callback
// replaces the whole document with the skeleton text and returns true to mark it changed.
void ensureSkeleton(const QString& path)
{
    if (QFileInfo::exists(path))
        return;
    const QString text =
        QStringLiteral("[COMMON]\nLanguage=%1\nLanguageID=%2\n\n[Application]\nTitle=%3\nHint=\n\n"
                       "[Messages]\n\n")
            .arg(languageName(g_state.extension))
            .arg(g_state.languageId)
            .arg(applicationTitle());
    common::editIniFile(local(path), [&](IniDocument& doc) {
        doc = IniDocument(local(text));
        return true;
    });
}

// Only the low four bits choose the buttons, so icon and default-button bits are ignored: MB_YESNO
// | MB_ICONQUESTION = 0x24 gives 0x04 and {IDYES, IDNO}; an unknown value gives OK alone.
QList<int> answersOf(int flags)
{
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

int defaultAnswerIndex(int flags)
{
    // MB_DEFBUTTON2 picks the second answer only when there is one: MB_YESNO | MB_DEFBUTTON2 gives
    // index 1 (IDNO), while MB_OK | MB_DEFBUTTON2 stays at 0.
    return (flags & MB_DEFBUTTON2) && answersOf(flags).size() > 1 ? 1 : 0;
}

// Reads the index from at most the last three characters after dropping their leading non-digits:
// "Items12" gives "s12", then "12"; "Items" gives "ems", then empty, and returns false.
bool listIndex(const QString& property, int& index)
{
    QString tail = property.right(3);
    while (!tail.isEmpty() && !tail.front().isDigit())
        tail.remove(0, 1);
    bool ok = false;
    index = tail.toInt(&ok, 10);
    return ok && !tail.isEmpty() && tail.front().isDigit();
}

namespace {
constexpr int kMaxFormatWidth = 1024;
}

// Printf-like substitution where every argument is already text, so the conversion letter only
// ends the placeholder and converts nothing. "%%" gives "%", "%-5s" with "ab" gives "ab   ", "%3d"
// with "7" gives "  7"; an unknown letter such as "%q" copies the "%" and carries on from the "q".
QString formatText(const QString& format, const QStringList& args)
{
    QString out;
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        if (format[i] != u'%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        int j = i + 1;
        if (format[j] == u'%') {
            out += u'%';
            i = j;
            continue;
        }
        bool left = false;
        if (format[j] == u'-') {
            left = true;
            ++j;
        }
        // The width comes from a language file: a huge one must not overflow or exhaust memory.
        int width = 0;
        while (j < format.size() && format[j].isDigit())
            width = std::min(width * 10 + format[j++].digitValue(), kMaxFormatWidth);
        if (j >= format.size() || !QStringLiteral("sdiuxXfeg").contains(format[j])) {
            out += format[i];  // not a placeholder
            continue;
        }
        // A missing argument becomes an empty string that is still padded; arguments left over
        // after the last placeholder are ignored.
        QString arg = next < args.size() ? args[next] : QString();
        if (next >= args.size())
            qWarning("format \"%s\" has more placeholders than arguments", qPrintable(format));
        ++next;
        out += left ? arg.leftJustified(width) : arg.rightJustified(width);
        i = j;
    }
    return out;
}

}  // namespace tran

using tran::g_state;

namespace {

std::string local(const QString& s)
{
    return s.toStdString();
}

// Presenter order: the one set by SetMessagePresenter, then the windowed one in a QApplication,
// then a log line. QApplication is tested by class name because this library does not link Qt
// Widgets. Headless, MB_YESNO | MB_DEFBUTTON2 answers IDNO.
int present(const QString& title, const QString& text, int flags)
{
    if (tran::g_presenter)
        return tran::g_presenter(title, text, flags);
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->inherits("QApplication")) {
        if (const MessagePresenter& windowed = tran::windowedPresenter())
            return windowed(title, text, flags);
        // A windowed program built without common_qt: say so loudly rather than lose boxes unnoticed.
        qCritical("no message-box presenter for windows is linked (common_qt); message only logged");
    }
    // No widgets in this process (headless service): the message goes to the log and the default
    // button answers.
    qWarning("%s: %s", qPrintable(title), qPrintable(text));
    return tran::answersOf(flags)[tran::defaultAnswerIndex(flags)];
}

}  // namespace

// The state is filled in this order because TranReadValue, used for the title, needs programDir,
// baseName and extension. "-tran" is matched without regard to case, so "-TRAN" also turns editing
// on; editing with no known language falls back to ".chn" so that there is a file to write.
void TranInit(const QStringList& arguments)
{
    g_state = tran::State();
    g_state.editing =
        arguments.size() > 1 && arguments[1].compare(QLatin1String("-tran"), Qt::CaseInsensitive) == 0;
    g_state.programDir = QString::fromStdString(platform::appDir());
    g_state.baseName = QString::fromStdString(platform::programBaseName());
    g_state.languageId = platform::systemLanguageId();
    // A private language file always wins.
    if (QFileInfo::exists(g_state.programDir + g_state.baseName + QStringLiteral(".otl")))
        g_state.extension = QStringLiteral(".otl");
    else
        g_state.extension = tran::extensionForLanguage(g_state.languageId);
    if (g_state.editing && g_state.extension.isEmpty())
        g_state.extension = QStringLiteral(".chn");
    g_state.title =
        TranReadValue(QStringLiteral("Application"), QStringLiteral("Title"), QStringLiteral("orvane"));
    InstallQtLanguage(g_state.languageId);
}

QString TranExtension()
{
    return g_state.extension;
}

bool TranEditingMode()
{
    return g_state.editing;
}

// A key such as "SaveFailed@setup" looks up "SaveFailed" in the "setup" language file instead of
// the program's own. In editing mode the default is written only when the key is absent, and the
// value is then read back from disk.
QString TranText(const QString& key, const QString& def)
{
    if (g_state.extension.isEmpty())
        return def;
    const int at = key.indexOf(u'@');
    const QString realKey = at < 0 ? key : key.left(at);
    // Editing mode would otherwise store the first text without a key under the empty key, and every
    // later one would show it.
    if (realKey.isEmpty())
        return def;
    const QString path = tran::languageFilePath(at < 0 ? QString() : key.mid(at + 1));
    const std::string section = "Messages";
    if (g_state.editing) {
        tran::ensureSkeleton(path);
        common::editIniFile(local(path), [&](IniDocument& doc) {
            if (doc.value(section, local(realKey)))
                return false;
            doc.setValue(section, local(realKey), local(def));
            return true;
        });
    }
    const auto value = common::loadIniDocument(local(path)).value(section, local(realKey));
    // An empty value is a line nobody translated yet: the built-in text stays.
    return value && !value->empty() ? QString::fromStdString(*value) : def;
}

// The key's translation replaces the format before formatting, so in editing mode the untranslated
// format, placeholders included, is what gets stored.
QString TranFormat(const QString& key, const QString& format, const QStringList& args)
{
    return tran::formatText(TranText(key, format), args);
}

int TranMsgBox(const QString& key, const QString& def, int flags)
{
    return present(g_state.title, TranText(key, def), flags);
}

int TranMsgBoxData(const QString& key, const QString& def, const QString& extra, int flags)
{
    // The extra text is never translated; it is appended after ": " to the translated text.
    return present(g_state.title, TranText(key, def) + QStringLiteral(": ") + extra, flags);
}

int TranMsgBoxFmt(const QString& key, const QString& format, const QStringList& args, int flags)
{
    return present(g_state.title, TranFormat(key, format, args), flags);
}

int TranMsgBoxCaption(const QString& key, const QString& def, const QString& captionKey, int flags,
                      const QString& defCaption)
{
    // The title has its own key instead of the title that TranInit read from [Application].
    return present(TranText(captionKey, defCaption), TranText(key, def), flags);
}

int TranMsgBoxCaptionFmt(const QString& key, const QString& format, const QStringList& args,
                         const QString& captionKey, int flags, const QString& defCaption)
{
    return present(TranText(captionKey, defCaption), TranFormat(key, format, args), flags);
}

// Unlike TranText, an existing but empty value is returned as is, and only the program's own file
// (empty base name) is read.
QString TranReadValue(const QString& section, const QString& key, const QString& def)
{
    if (g_state.extension.isEmpty())
        return def;
    const auto value =
        common::loadIniDocument(local(tran::languageFilePath(QString()))).value(local(section), local(key));
    return value ? QString::fromStdString(*value) : def;
}

void TranWriteValue(const QString& section, const QString& key, const QString& value)
{
    // Without a language extension there is no file to write, so the call does nothing.
    if (g_state.extension.isEmpty())
        return;
    common::editIniFile(local(tran::languageFilePath(QString())), [&](IniDocument& doc) {
        doc.setValue(local(section), local(key), local(value));
        return true;
    });
}

void SetWindowedMessagePresenter(MessagePresenter presenter)
{
    tran::windowedPresenter() = std::move(presenter);
}

// An empty presenter makes the test in present fail, which restores the default; the caller gets
// the old one back, for instance to reinstall it after a test.
MessagePresenter SetMessagePresenter(MessagePresenter presenter)
{
    MessagePresenter previous = std::move(tran::g_presenter);
    tran::g_presenter = std::move(presenter);
    return previous;
}
