#pragma once

// A demo school of Kelv with realistic data, one per school form: own school, terms over
// three school years, grade levels and branches, classes, subjects, courses, students with
// guardians and addresses, teachers, teaching, grade rows, absences, promotion marks, the
// upper school's Abitur records and a few program users. Seeded: the same
// options give the same rows (only the password hashes differ).

#include <QList>
#include <QString>

#include "server/demo/schoolforms.h"

namespace db {
class Connection;
}

namespace ovrak {

struct DemoOptions
{
    int students = 900; // active students of the current school year (1 to 10000)
    quint32 seed = 1;
    int schoolYear = 0; // first calendar year of the current school year; 0: today's
    int section = 0;    // current section (1 or 2); 0: today's
    demo::SchoolForm schoolForm = demo::SchoolForm::GY;
    int lessonMinutes = 45; // DauerUnterrichtseinheit; the evening school also runs 60
};

struct DemoAccount
{
    QString login;
    QString displayName;
    QString password; // random unless given
    bool admin = false;
};

// School number of the demo school of that school form.
int demoSchulNr(const DemoOptions &options);

// The program users of the demo school; passwords are drawn at random.
QList<DemoAccount> demoAccounts();

// Writes the demo school into a school database whose tables are empty (one transaction).
bool writeDemoSchool(db::Connection &connection, const DemoOptions &options,
                     const QList<DemoAccount> &accounts, QString *error = nullptr);

} // namespace ovrak
