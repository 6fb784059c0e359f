// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class QSqlDatabase;
class SqlDialect;

// A query over one connection, read into memory when opened, with a current row, moves and editing of
// one table's rows. The windows of the client are built on it: statement lines, open, first / next /
// prior / last, fields by name, edit / append / post / cancel, and afterScroll after every move.
//
// Values (and search texts) are bound with bindValue; the statement lines hold only the program's own
// text. Field names are found without regard to case (the server answers them in lower case).
class RecordSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    RecordSet(QString connectionName, const SqlDialect& dialect, QObject* parent = nullptr);

    const SqlDialect& dialect() const { return *m_dialect; }
    void setDialect(const SqlDialect& dialect) { m_dialect = &dialect; }
    QString connectionName() const { return m_connection; }

    // Statement lines, joined by line breaks when run.
    QStringList& sql() { return m_lines; }
    void setSql(const QStringList& lines);
    void setSql(const QString& text) { setSql(QStringList{text}); }
    QString statementText() const;

    // Named placeholders (":name"). Date-times are bound as "yyyy-mm-dd hh:nn:ss" texts.
    void bindValue(const QString& placeholder, const QVariant& value);
    void clearBindings() { m_bindings.clear(); }

    // Runs the statement and keeps its rows; the first row becomes current. False on error.
    bool open();
    void close();
    // Runs a statement without result rows (insert, update, delete, DDL). False on error.
    bool exec();
    int rowsAffected() const { return m_rowsAffected; }
    QString lastError() const { return m_lastError; }

    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int recordCount() const { return int(m_rows.size()); }
    int recNo() const { return m_row; }  // from 0; -1 when there is no current row
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }

    void first();
    void last();
    void next();
    void prior();
    bool moveTo(int row);
    // Puts the rows `first` picks ahead of the others, each group in its order; the current record stays current.
    void moveRowsFirst(const std::function<bool(int row)>& first);

    QStringList fieldNames() const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    int fieldIndex(const QString& name) const;
    // The current row's value (the edit buffer while editing); invalid for an unknown field.
    QVariant fieldByName(const QString& name) const;
    QVariant value(int row, int column) const;
    // Text of a value; date-times as "yyyy-mm-dd hh:nn:ss", empty values as "".
    QString fieldText(const QString& name) const;
    static QString textOf(const QVariant& value);

    // Editing: the table the rows come from and its key (assigned by the database on insert).
    void setUpdateTable(const QString& table, const QString& keyField = QStringLiteral("ID"));
    bool edit();
    bool append();
    bool setFieldValue(const QString& name, const QVariant& value);
    bool post();
    void cancel();

signals:
    void afterScroll();
    // The rows were replaced (open) or dropped (close).
    void rowsReset();
    // The editing state or a value of the current row changed (edit, append, set, post, cancel).
    void currentChanged();
    // A row being edited or inserted is about to be stored, by post() or by moving away from it;
    // values set now are stored with it.
    void beforePost();

private:
    bool runQuery(bool wantRows);
    bool leaveEditing();
    void setCurrent(int row);
    static QVariant bindable(const QVariant& value);

    QString m_connection;
    const SqlDialect* m_dialect;
    QStringList m_lines;
    QList<QPair<QString, QVariant>> m_bindings;
    QSqlRecord m_record;
    QVector<QVector<QVariant>> m_rows;
    int m_row = -1;
    bool m_bof = true;
    bool m_eof = true;
    State m_state = State::Inactive;
    int m_rowsAffected = -1;
    QString m_lastError;
    QString m_table;
    QString m_keyField;
    QVector<QVariant> m_buffer;
    QVector<bool> m_changed;
};
