#pragma once

// The transition programme Vantrel: "Vantrel_<Schulnr>.txt" with one line per student of the
// student list. Used by the dialog "Export für Vantrel" and by "tessil-export vantrel".

#include <QList>
#include <QString>
#include <QStringList>

#include "exports/programmes/programmdatei.h"

namespace db {
class Connection;
}

class TVantrelExport
{
public:
    explicit TVantrelExport(db::Connection &conn) : m_conn(conn) {}

    static constexpr const char *Version = "1.0.0.0";

    QList<qint64> Schueler_IDs;
    int Schulnr = 0;
    programme::TFortschritt Fortschritt;
    // The last name of the student being written; optional.
    std::function<void(const QString &)> Status;

    QString DateiName() const { return QStringLiteral("Vantrel_%1.txt").arg(Schulnr); }

    // The nationality codes that count as "2".
    static const QStringList &Nationalitaeten();
    // "1" for "000", "2" for a code of the list (any case), else "3".
    static QString Staatsangehoerigkeit(const QString &staatKrz);
    // The leading digits of a class name and the rest (at most 255 characters).
    static void KlasseTeilen(const QString &klasse, QString &stufe, QString &parallel);

    bool ExportSchreiben(const QString &datei, QString *fehler);
    int Anzahl() const { return m_anzahl; }

private:
    db::Connection &m_conn;
    int m_anzahl = 0;
};
