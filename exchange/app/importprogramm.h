#pragma once

// tessil-exchange import: a folder of exchange files into the school database, headless.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace db {
class Connection;
}

QString ImportHilfe();
// Returns the exit code: 0 done (also a trial run), 1 refused or ended by an error.
int ImportBefehl(const QStringList &argumente, bool schreiben, db::Connection &con, QTextStream &aus,
                 QTextStream &err);

// tessil-exchange kurse: one course file (or lesson-sheet lines) into the school database.
QString KurseHilfe();
int KurseBefehl(const QStringList &argumente, bool schreiben, db::Connection &con, QTextStream &aus,
                QTextStream &err);
