// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVarLengthArray>

#include <functional>

// A small pull scanner for the XML parts of a workbook (UTF-8, no document type). It hands over
// start tags, end tags and text as views into its buffer, without copying or decoding what the
// caller does not ask for. Tags must nest: a part that is not well formed in that sense ends with an
// error. Bytes come from a feed, a chunk at a time, so a part of any size costs little memory; a
// single text or tag longer than a limit is refused instead of being buffered.
namespace sheets {

class XmlScanner {
public:
    enum class Token { StartElement, EndElement, Text, End, Error };
    // Appends the next bytes to chunk; leaves it empty at the end, answers false on an error.
    using Feed = std::function<bool(QByteArray& chunk)>;

    XmlScanner(Feed feed, qint64 maxTokenBytes);
    // Over bytes already in memory.
    explicit XmlScanner(QByteArray whole);

    Token next();

    // The tag's name without its prefix (StartElement and EndElement).
    QByteArrayView name() const { return m_name; }
    // A start tag's attribute by its qualified name, as written (entities not replaced); null when absent.
    QByteArrayView attribute(QByteArrayView qualifiedName) const;
    // The text of a Text token (and of an attribute value) with its entities replaced and line ends
    // made '\n', appended to out as UTF-8; false when it holds a reference that is not a character.
    bool appendText(QByteArray& out) const;
    static bool appendDecoded(QByteArrayView raw, QByteArray& out);
    QByteArrayView rawText() const { return m_text; }

    // Why the last next() answered Error; tooLong() when a single token was over the limit and
    // feedFailed() when the feed itself failed (its error is the feed's to tell).
    QString error() const { return m_error; }
    bool tooLong() const { return m_tooLong; }
    bool feedFailed() const { return m_feedFailed; }

private:
    enum class Scan { Done, NeedMore, Bad };
    struct Attribute {
        qsizetype nameFrom, nameLength, valueFrom, valueLength;
    };

    Token fail(const QString& why);
    bool more();
    Scan scanMarkup(Token& token);
    Scan scanStartTag(qsizetype at, Token& token);
    Scan scanEndTag(qsizetype at, Token& token);
    qsizetype nameEnd(qsizetype from) const;

    Feed m_feed;
    qint64 m_maxToken;
    QByteArray m_buffer;
    qsizetype m_position = 0;
    bool m_fedAll = false;
    bool m_pendingEnd = false;  // an empty-element tag still owes its end
    bool m_rootSeen = false;
    bool m_ended = false;

    QByteArrayView m_name;
    QByteArrayView m_text;
    bool m_textIsCdata = false;
    QVarLengthArray<Attribute, 8> m_attributes;
    QByteArray m_openNames;  // qualified names of open elements, one after another
    QVarLengthArray<qsizetype, 16> m_openStarts;

    QString m_error;
    bool m_tooLong = false;
    bool m_feedFailed = false;
};

}  // namespace sheets
