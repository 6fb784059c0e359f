// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/spreadsheetlink.h"

#include "common/tranlang.h"
#include "ringdesk/features/spreadsheet/calclinkscript.h"
#include "ringdesk/features/spreadsheet/sheetcell.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace sheets {

namespace {

// Counts starts within the process, so that each start gets a pipe name of its own.
std::atomic<int> g_pipes{0};
// Rows per request, both when writing to the sheet and when reading from it.
constexpr int kRowsPerCall = 500;

QString findSoffice(const QString& configured)
{
    // A configured path is used only when it is executable; otherwise the result is empty, with no
    // search of PATH.
    if (!configured.isEmpty())
        return QFileInfo(configured).isExecutable() ? configured : QString();
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// A build without window plugins (the "nogui" packages) cannot show the sheet to the user.
bool canShowWindows(const QString& soffice)
{
    const QDir program = QFileInfo(QFileInfo(soffice).canonicalFilePath()).absoluteDir();
    // The canonical path follows links such as one in /usr/bin to the program directory, where the
    // libvclplug_* files are looked for.
    return !program.entryList({QStringLiteral("libvclplug_*")}, QDir::Files).isEmpty();
}

QString findPython(const QString& configured)
{
    // A configured interpreter is not checked here; start() reports it when it cannot be started.
    if (!configured.isEmpty())
        return configured;
    // The UNO bridge is a package of the system's interpreter, not of one a user put first in PATH.
    if (QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

QJsonValue cellValue(const QVariant& v, FieldKind kind)
{
    // A null value goes as an empty string, so its cell stays blank.
    if (v.isNull())
        return QString();
    if (kind == FieldKind::DateTime) {
        const QDateTime dt = valueDateTime(v);
        // Date-times go as serial numbers, so the sheet holds dates; a value that is not a
        // date-time goes as its text.
        return dt.isValid() ? QJsonValue(serialFromDateTime(dt)) : QJsonValue(v.toString());
    }
    if (kind == FieldKind::Other) {
        bool ok = false;
        // Fields of the other kind go as numbers whenever they convert, so the sheet gets numbers
        // instead of text.
        const double d = v.toDouble(&ok);
        if (ok)
            return d;
    }
    return valueText(v, kind);
}

}  // namespace

SpreadsheetLink::SpreadsheetLink(LinkOptions options) : m_options(std::move(options)) {}

SpreadsheetLink::~SpreadsheetLink()
{
    close();
}

void SpreadsheetLink::drop()
{
    if (m_process) {
        // Closing stdin lets the helper end; it gets 5 s, then is killed and given 5 s more.
        // Resetting m_profile removes the temporary profile directory.
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        delete m_process;
        m_process = nullptr;
    }
    m_profile.reset();
}

bool SpreadsheetLink::call(const QJsonObject& request, QJsonObject* answer, int timeoutMs)
{
    if (!m_process) {
        m_error = QStringLiteral("the spreadsheet program is not started");
        return false;
    }
    // An empty request sends nothing and only waits for a line; start() uses this for the helper's
    // greeting.
    if (!request.isEmpty())
        m_process->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    const QDeadlineTimer deadline(timeoutMs);
    // Waits in steps of 1 ms to 1 s, so that an ended process is noticed before the whole deadline
    // has passed.
    while (!m_process->canReadLine()) {
        if (m_process->state() == QProcess::NotRunning || deadline.hasExpired()) {
            m_error = m_process->state() == QProcess::NotRunning
                          ? QStringLiteral("the spreadsheet helper ended: %1")
                                .arg(QString::fromUtf8(m_process->readAllStandardError()).trimmed())
                          : QStringLiteral("the spreadsheet program did not answer in time");
            // After a timeout or an exit the process is dropped, so later calls fail with "not
            // started" until start() runs again.
            drop();
            return false;
        }
        m_process->waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000)));
    }
    // One JSON object per line; a line that does not parse gives an empty object, whose missing
    // "ok" counts as a failure.
    const QJsonDocument doc = QJsonDocument::fromJson(m_process->readLine());
    *answer = doc.object();
    if (!answer->value(QStringLiteral("ok")).toBool()) {
        m_error = answer->value(QStringLiteral("error")).toString();
        m_notInstalled = answer->value(QStringLiteral("notInstalled")).toBool();
        // "gone" means the spreadsheet program was closed; the helper is dropped along with it.
        if (answer->value(QStringLiteral("gone")).toBool()) {
            m_error = QStringLiteral("the spreadsheet program was closed (%1)").arg(m_error);
            drop();
        }
        return false;
    }
    return true;
}

bool SpreadsheetLink::start(const QString& caption)
{
    // A second start closes the running helper first.
    close();
    m_error.clear();
    m_notInstalled = false;
    const QString soffice = findSoffice(m_options.soffice);
    const QString python = findPython(m_options.python);
    if (soffice.isEmpty() || python.isEmpty()) {
        m_notInstalled = true;
        m_error = QStringLiteral("LibreOffice is not installed");
        return false;
    }
    if (!m_options.headless && !canShowWindows(soffice)) {
        m_notInstalled = true;
        m_error = QStringLiteral("LibreOffice is installed without windows (install libreoffice-calc)");
        return false;
    }
    // The office instance gets a profile directory of its own, which drop() removes.
    m_profile = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ringdesk-calc-XXXXXX"));
    m_process = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The helper reads and writes UTF-8, matching the UTF-8 JSON sent and the fromUtf8 used on its
    // output.
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    m_process->setProcessEnvironment(env);
    // The script travels as an argument: no file to install, no shell in between.
    m_process->start(python, {QStringLiteral("-c"), calcLinkScript()});
    if (!m_process->waitForStarted(10000)) {
        m_notInstalled = true;
        m_error = QStringLiteral("python3 cannot be started");
        drop();
        return false;
    }
    QJsonObject answer;
    if (!call({}, &answer, 30000)) {  // the helper's greeting
        drop();
        return false;
    }
    // Pid 4321 on its second start, for example, gives "ringdesk-calc-4321-2".
    const QString pipe = QStringLiteral("ringdesk-calc-%1-%2").arg(QCoreApplication::applicationPid()).arg(++g_pipes);
    const QJsonObject request{{QStringLiteral("op"), QStringLiteral("start")},
                              {QStringLiteral("soffice"), soffice},
                              {QStringLiteral("profile"), QUrl::fromLocalFile(m_profile->path()).toString()},
                              {QStringLiteral("pipe"), pipe},
                              {QStringLiteral("headless"), m_options.headless},
                              {QStringLiteral("timeout"), m_options.startTimeoutMs / 1000.0},
                              {QStringLiteral("caption"), caption},
                              {QStringLiteral("color"), kTitleColor},
                              {QStringLiteral("size"), kTitleSize}};
    // The helper gets the start timeout in seconds; the call waits 10 s longer, so the helper's
    // own timeout answer can arrive first.
    if (!call(request, &answer, m_options.startTimeoutMs + 10000)) {
        // close() rather than drop(): the helper is asked to end the program it may have started.
        close();
        return false;
    }
    return true;
}

bool SpreadsheetLink::writeTitle(const QString& title, const QVector<Field>& fields, const Grid& grid, int firstField)
{
    QJsonArray headings, kinds;
    // Fields before firstField get no column; the sheet's first column is fields[firstField].
    for (int i = firstField; i < fields.size(); ++i) {
        headings.append(titleOf(fields[i].name, grid));
        kinds.append(fields[i].kind == FieldKind::Text       ? QStringLiteral("text")
                     : fields[i].kind == FieldKind::DateTime ? QStringLiteral("datetime")
                                                             : QStringLiteral("other"));
    }
    QJsonObject answer;
    // 19 characters of about 2 mm: room for "yyyy-mm-dd hh:mm:ss".
    return call({{QStringLiteral("op"), QStringLiteral("title")},
                 {QStringLiteral("title"), title},
                 {QStringLiteral("headings"), headings},
                 {QStringLiteral("kinds"), kinds},
                 {QStringLiteral("dateWidth"), 19 * 200}},
                &answer, m_options.callTimeoutMs);
}

SheetWrite SpreadsheetLink::writeAll(TableReader& table, int firstField, const Progress& progress)
{
    const QVector<Field> fields = table.fields();
    // Rewound first, so that the sheet receives the table from its first record.
    if (!table.rewind()) {
        m_error = table.error();
        return SheetWrite::Failed;
    }
    QJsonObject answer;
    // The snapshot is what putBack's "restore" returns to after a failure or a cancel.
    if (!call({{QStringLiteral("op"), QStringLiteral("snapshot")}}, &answer, m_options.callTimeoutMs))
        return SheetWrite::Failed;
    constexpr int kFirstRow = 2;  // row 3, counted from 0
    int nextRow = kFirstRow;
    // Puts back the rows written so far; an error of its own is not the one the user needs to see.
    auto putBack = [&]() {
        const QString error = m_error;
        call({{QStringLiteral("op"), QStringLiteral("restore")},
              {QStringLiteral("row"), kFirstRow},
              {QStringLiteral("last"), nextRow - 1},
              {QStringLiteral("columns"), std::max(0, int(fields.size()) - firstField)}},
             &answer, m_options.callTimeoutMs);
        m_error = error;
    };
    QJsonArray rows;
    qint64 done = 0;
    auto flush = [&]() {
        if (rows.isEmpty())
            return true;
        const int count = int(rows.size());
        const bool ok = call({{QStringLiteral("op"), QStringLiteral("write")},
                              {QStringLiteral("row"), nextRow},
                              {QStringLiteral("rows"), rows}},
                             &answer, m_options.callTimeoutMs);
        // nextRow advances even when the write fails, so putBack also covers the rows that write
        // may have changed.
        nextRow += count;
        rows = QJsonArray();
        return ok;
    };
    auto release = [&]() {
        return call({{QStringLiteral("op"), QStringLiteral("release")}}, &answer, m_options.callTimeoutMs);
    };
    QVector<QVariant> values;
    while (table.next(values)) {
        // The new row would go at 0-based index nextRow + rows.size(), and the last index is
        // kMaxSheetRows - 1. With nextRow 1048500 and 76 rows pending, index 1048576 no longer
        // fits, so the pending rows are flushed and kept.
        if (nextRow + rows.size() >= kMaxSheetRows) {
            if (!flush()) {
                putBack();
                return SheetWrite::Failed;
            }
            // The records that fit stay: the message says how many.
            release();
            m_error = QStringLiteral("the sheet holds no more rows: only the first %1 records were written")
                          .arg(done);
            return SheetWrite::Failed;
        }
        QJsonArray row;
        for (int i = firstField; i < fields.size(); ++i)
            row.append(cellValue(i < values.size() ? values[i] : QVariant(), fields[i].kind));
        rows.append(row);
        ++done;
        if (rows.size() >= kRowsPerCall) {
            if (!flush()) {
                putBack();
                return SheetWrite::Failed;
            }
            // Progress is reported only after each flush of 500 rows; a cancel restores the sheet.
            if (progress && !progress(done, table.count())) {
                putBack();
                return SheetWrite::Cancelled;
            }
        }
    }
    // next() returned false; a non-empty error tells a failed read from the table's end.
    if (!table.error().isEmpty()) {
        m_error = table.error();
        putBack();
        return SheetWrite::Failed;
    }
    if (!flush()) {
        putBack();
        return SheetWrite::Failed;
    }
    // The write counts as done only when the helper also accepts the release.
    return release() ? SheetWrite::Written : SheetWrite::Failed;
}

ImportOutcome SpreadsheetLink::readAll(ImportTarget& target, const QVector<Field>& fields, int firstField,
                                      const Progress& progress)
{
    ImportOutcome out;
    const int columns = std::max(0, int(fields.size()) - firstField);
    const QVector<Field> writable = target.fields();
    // known[c] is true when the column's field matches a writable field, ignoring case; values in
    // other columns are skipped.
    QVector<bool> known(columns, false);
    for (int c = 0; c < columns; ++c)
        for (const Field& w : writable)
            known[c] = known[c] || w.name.compare(fields[firstField + c].name, Qt::CaseInsensitive) == 0;
    qint64 pending = 0;
    int sheetRow = 2;  // row 3, counted from 0
    for (;;) {
        // A block of rows at a time, so that the progress shows and a cancel is heard between them.
        QJsonObject answer;
        if (!call({{QStringLiteral("op"), QStringLiteral("read")},
                   {QStringLiteral("row"), sheetRow},
                   {QStringLiteral("columns"), columns},
                   {QStringLiteral("count"), kRowsPerCall}},
                  &answer, m_options.callTimeoutMs)) {
            // On a failed read, the rows stored so far are committed and counted, and the link's
            // error becomes the message.
            if (target.commit())
                out.added += pending;
            out.message = m_error;
            return out;
        }
        const QJsonArray rows = answer.value(QStringLiteral("rows")).toArray();
        for (int r = 0; r < rows.size(); ++r, ++sheetRow) {
            const QJsonArray row = rows[r].toArray();
            QVector<QPair<QString, QVariant>> values;
            for (int c = 0; c < columns && c < row.size(); ++c) {
                const Field& field = fields[firstField + c];
                const QJsonValue v = row[c];
                // A number from the sheet becomes a Number cell and anything else a Text cell;
                // both are then converted as a workbook's cells are.
                const Cell cell = v.isDouble() ? Cell::fromNumber(v.toDouble()) : Cell::fromText(v.toString());
                if (!known[c] || cell.isBlank())
                    continue;
                QString problem;
                const QVariant value = convertCell(cell, field, &problem);
                if (!problem.isEmpty()) {
                    if (target.commit())
                        out.added += pending;
                    // sheetRow counts from 0, hence + 1; c + 1 gives the column letters counted
                    // from the first column read.
                    out.message = TranFormat(QStringLiteral("LinkReadStopped"),
                                             QStringLiteral("读取在工作表第 %s 行、第 %s 列（字段 %s）处停止：%s。\n"
                                                            "此前的 %s 条记录已保存。"),
                                             {QString::number(sheetRow + 1), columnName(c + 1), field.name, problem,
                                              QString::number(out.added)});
                    return out;
                }
                values.append({field.name, value});
            }
            bool updated = false;
            // Without a key field each row is added as a new record.
            if (!target.store(values, QString(), QString(), &updated)) {
                out.message = target.error();
                return out;
            }
            // Commits every kRowsPerCommit rows; out.added counts only rows that are committed.
            if (++pending >= kRowsPerCommit) {
                if (!target.commit()) {
                    out.message = target.error();
                    return out;
                }
                out.added += pending;
                pending = 0;
            }
        }
        // Stops when the helper reports the end or sends no rows.
        if (answer.value(QStringLiteral("ended")).toBool() || rows.isEmpty())
            break;
        // Rows from row 3 to the used area's end at most: the count until column 1 runs empty.
        const qint64 total = std::max<qint64>(answer.value(QStringLiteral("last")).toInteger() - 1, 0);
        if (progress && !progress(out.added + pending, total)) {
            // The rows read so far are whole records: they stay, as an import's do.
            if (!target.commit()) {
                out.message = target.error();
                return out;
            }
            out.added += pending;
            out.cancelled = true;
            return out;
        }
    }
    // The final commit covers the rows since the last full batch.
    if (!target.commit()) {
        out.message = target.error();
        return out;
    }
    out.added += pending;
    out.ok = true;
    return out;
}

QJsonObject SpreadsheetLink::inspect(int row, int column)
{
    QJsonObject answer;
    // Row and column count from 1 here and are sent counted from 0; a failed call gives an empty
    // object.
    if (!call({{QStringLiteral("op"), QStringLiteral("inspect")},
               {QStringLiteral("row"), row - 1},
               {QStringLiteral("col"), column - 1}},
              &answer, m_options.callTimeoutMs))
        return {};
    return answer;
}

qint64 SpreadsheetLink::helperPid() const
{
    // 0 when no helper is running.
    return m_process ? m_process->processId() : 0;
}

void SpreadsheetLink::close()
{
    if (!m_process)
        return;
    QJsonObject answer;
    // Asks the helper to close and allows it 60 s; drop() follows whatever the answer.
    call({{QStringLiteral("op"), QStringLiteral("close")}}, &answer, 60000);
    drop();
}

}  // namespace sheets
