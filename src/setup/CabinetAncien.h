#pragma once

#include "setup/Demo.h"

namespace Demo {

// Codes the rows of a long-used practice point to although nothing holds them any more: a
// user, a group, a gateway, a history class, a consultation type, a list, a filter, a question
// deleted by the other program, which left the rows that pointed to them.
enum : int {
    MedecinSupprime = 1999999997,
    GroupeSupprime = 1999999996,
    PasserelleSupprimee = 1999999998,
    ParentSupprime = 1999999999
};

// What a practice that the other program has used for years holds, added to the demo practice
// (after its patients when there are some; identifiers point to patients 1 and 2): labels
// repeated active and inactive, elements without reference, two gateways of the same name used
// by patient identifiers, two users of the same name, a gateway login shared by two users,
// Belgian, Swiss and Luxembourg towns, banks without a name, memos with CR LF beside memos with
// LF, empty texts beside NULLs, texts as long as their column with quotes and apostrophes,
// options outside their range, a group without users, rows whose parent was deleted.
void ChargerCabinetAncien(TChargeur& chargeur, const TCabinet& cabinet);

// A text of exactly n characters made of quotes, apostrophes and accented letters, beginning
// with debut, never ending with a blank.
QString TexteLong(const QString& debut, int n);

} // namespace Demo
