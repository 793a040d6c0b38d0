#pragma once

// The Abitur computations of tessil-upperschool: marking, admission, oral examinations and final
// result per student as plain text. Without writing the driver runs inside one transaction of the
// command that is rolled back at the end.

#include <QList>
#include <QString>
#include <QTextStream>

namespace db {
class Connection;
}

namespace upperschool {

class TAbitur;

enum class AbiturBefehl { Markieren, Zulassung, Pruefungen, Ergebnis };

// "markieren", "zulassung", "pruefungen", "ergebnis"; false for another word.
bool AbiturBefehlAusText(const QString &text, AbiturBefehl *befehl);

// The students of the current term in the given upper-school year ("Q1", "Q2") with a G8/G9
// upper-school regulation, by name.
QList<int> SchuelerDerStufe(db::Connection &connection, const QString &stufe, QString *fehler = nullptr);

struct AbiturBefehlOptionen
{
    bool schreiben = false;
    bool baum = false; // the search tree of the marking
};

// Runs the command for every student and writes the report; false when a student could not be read
// or a statement failed.
bool AbiturBefehlAusfuehren(TAbitur &abitur, db::Connection &connection, AbiturBefehl befehl,
                            const QList<int> &ids, const AbiturBefehlOptionen &optionen, QTextStream &out);

} // namespace upperschool
