#pragma once

struct CallQueryHooks;
struct ContactBookHooks;
struct VeskMainHooks;
class TdmTele;

// Workbook and text export of the call-log query and the contact book, the contact book's import
// (contacts matched by name) and its live spreadsheet link (one per program, closed at its end).
void installSpreadsheetHooks(VeskMainHooks& hooks, CallQueryHooks& queryHooks, ContactBookHooks& bookHooks,
                             TdmTele& dm);
