// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The columns of the contact table Users, listed once: the schema, the contact book, the call-log
// query and the main window all read them from here. ID, the key, is not in the list.
namespace contactcolumns {

enum class Kind { Text, Telephone, Memo, Date };

struct Column {
    const char* field;
    Kind kind;
    int length;            // longest value the windows accept; 0: no limit
    const char* label;     // default caption of the field's box (contact book, call-log query)
    const char* title;     // default title of the field's grid column
    int width;             // grid column width in pixels
    int queryTag;          // the call-log query's box for the field (Label/Edit + tag); 0: none
    const char* control;   // the main window's box for the field; nullptr: none
    int tablePosition;     // place in the table's definition (the stored column order)
};

// A telephone number may have at most this many characters.
inline constexpr int kTelephoneLength = 16;

// In the order the windows show them.
inline constexpr Column kColumns[] = {
    {"User", Kind::Text, 0, "姓名", "姓名", 80, 1, "DBEdit1", 1},
    {"Corp", Kind::Text, 0, "单位", "公司名称", 120, 2, "DBEdit2", 2},
    {"Addr", Kind::Text, 0, "地址", "联系地址", 120, 3, "DBEdit3", 3},
    {"Tele1", Kind::Telephone, kTelephoneLength, "常用电话", "常用电话", 100, 4, "DBEdit9", 11},
    {"Tele2", Kind::Telephone, kTelephoneLength, "移动电话", "移动电话", 100, 5, "DBEdit10", 12},
    {"Tele3", Kind::Telephone, kTelephoneLength, "办公电话", "办公电话", 100, 6, "DBEdit11", 13},
    {"Tele4", Kind::Telephone, kTelephoneLength, "家庭电话", "家庭电话", 100, 7, "DBEdit12", 14},
    {"Tele5", Kind::Telephone, kTelephoneLength, "传真号码", "传真电话", 100, 8, "DBEdit13", 15},
    {"Tele6", Kind::Telephone, kTelephoneLength, "其它电话", "其它电话", 100, 9, "DBEdit14", 16},
    {"Depa", Kind::Text, 0, "部门", "所属部门", 80, 10, "DBEdit4", 4},
    {"Rank", Kind::Text, 0, "职位", "职位", 60, 11, "DBEdit5", 5},
    {"Rema", Kind::Memo, 0, "备注", "备注", 120, 12, "DBMemo1", 10},
    {"Mail", Kind::Text, 0, "电邮", "电子邮件", 100, 13, "DBEdit6", 6},
    {"Http", Kind::Text, 0, "主页", "主页", 100, 0, "DBEdit7", 7},
    {"PostCode", Kind::Text, 0, "邮码", "邮政编码", 70, 0, "DBEdit8", 8},
    {"Grp", Kind::Text, 0, "分组", "分组", 60, 14, "DBEdit15", 9},
    {"CDate", Kind::Date, 0, "创建日期", "创建日期", 150, 0, nullptr, 17},
};

// The column of that field name (exact case); nullptr for any other name.
const Column* find(const QString& field);

// The fields a person edits (every column but the creation date), in window order.
const QStringList& editableFields();
// The six telephone fields, Tele1 … Tele6.
const QStringList& telephoneFields();
bool isTelephone(const QString& field);

}  // namespace contactcolumns
