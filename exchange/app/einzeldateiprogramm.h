#pragma once

// tessil-exchange aufnahmen <Datei> and tessil-exchange zp10 <Datei>: one file from outside the
// exchange set (admission confirmations, central class-10 results) into the school database.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace db {
class Connection;
}

QString EinzeldateiHilfe(const QString &befehl);
// "aufnahmen" or "zp10". The run is one transaction, rolled back at the end unless `schreiben`;
// the messages are printed. Returns the exit code: 0 done (also a trial run), 1 refused.
int EinzeldateiBefehl(const QString &befehl, const QStringList &argumente, bool schreiben,
                      db::Connection &con, QTextStream &aus, QTextStream &err);
