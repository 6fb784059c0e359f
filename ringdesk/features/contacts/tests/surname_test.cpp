// SPDX-License-Identifier: GPL-3.0-or-later
// The surname list of the contact book.
#include "ringdesk/features/contacts/contactbook.h"

#include <gtest/gtest.h>

namespace {

// Each case holds a name and the surname expected from it: "Smith" keeps its first two letters,
// "A李" keeps only "A", "欧阳" is taken whole, and an empty name gives an empty surname.
TEST(Surname, FirstTwoBytesWithoutCuttingACharacter)
{
    const struct {
        const char* name;
        const char* surname;
    } cases[] = {{"李四", "李"}, {"Smith", "Sm"}, {"A李", "A"}, {"欧阳修", "欧阳"}, {"欧阳", "欧阳"},
                 {"欧", "欧"},   {"", ""},        {"x", "x"},   {"O'Brien", "O'"},  {"𠀀子", "𠀀"}};
    for (const auto& c : cases)
        EXPECT_EQ(contacts::surnameOf(QString::fromUtf8(c.name)).toStdString(), c.surname) << c.name;
}

// "Smith" and "Smythe" both give "Sm", which is listed once, the empty name adds nothing, and the
// surnames keep the order in which their names first appear.
TEST(Surname, ListTakesEachSurnameOnceInNameOrder)
{
    const QStringList names{"", "Smith", "Smythe", "李四", "李五", "欧阳修", "欧阳锋", "王"};
    EXPECT_EQ(contacts::surnames(names), (QStringList{"Sm", "李", "欧阳", "王"}));
}

}  // namespace
