#pragma once

// A demo school of Kelv with realistic data: own school, terms over three school years,
// grade levels, classes, subjects, courses, students with guardians and addresses,
// teachers, teaching, grade rows, absences and a few program users. Seeded: the same
// options give the same rows (only the password hashes differ).

#include <QList>
#include <QString>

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
};

struct DemoAccount
{
    QString login;
    QString displayName;
    QString password; // random unless given
    bool admin = false;
};

// The program users of the demo school; passwords are drawn at random.
QList<DemoAccount> demoAccounts();

// Writes the demo school into a school database whose tables are empty (one transaction).
bool writeDemoSchool(db::Connection &connection, const DemoOptions &options,
                     const QList<DemoAccount> &accounts, QString *error = nullptr);

} // namespace ovrak
