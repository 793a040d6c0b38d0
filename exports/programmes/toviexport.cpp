/*
 * Reads the students with Status 2 and "-" in Geloescht, joined with their row of the current
 * term, and writes one semicolon-separated line for each row read. The small tables of grade
 * levels and, where needed, Fachklassen are loaded whole into hashes first, so the loop can turn
 * IDs into texts without further queries. The school form decides which columns carry a value.
 */
#include "exports/programmes/toviexport.h"

#include <QHash>

#include "core/db/connection.h"

bool TToviExport::ExportSchreiben(const QString &datei, QString *fehler)
{
    // Reset first, so that a failed run leaves 0 and not the count of an earlier one.
    m_anzahl = 0;
    const bool mitGliederung = SchulForm == sfWB || SchulForm == sfBK || SchulForm == sfSB;
    const bool mitFachklasse = SchulForm == sfBK || SchulForm == sfSB;
    db::ResultSet rs, jahrgaenge, fachklassen;
    // The term's current row only: a class change within the term leaves a second row.
    bool ok =
        m_conn.select(
            QStringLiteral(
                "select A.Jahrgang_ID, A.ASDSchulgliederung, A.Fachklasse_ID, S.StaatKrz from Schueler S, "
                "SchuelerLernabschnittsdaten A where S.Status=2 and S.Geloescht=? and A.Schueler_ID=S.ID "
                "and A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and A.WechselNr=0 order by S.ID"),
            rs, {QStringLiteral("-")}) &&
        m_conn.select(QStringLiteral("select ID, ASDJahrgang from EigeneSchule_Jahrgaenge"), jahrgaenge);
    // For the other school forms fachklassen stays empty and is not looked up.
    if (ok && mitFachklasse)
        ok =
            m_conn.select(QStringLiteral("select ID, FKS_AP_SIM from EigeneSchule_Fachklassen"), fachklassen);
    if (!ok) {
        if (fehler)
            *fehler = QStringLiteral("Die Schülerdaten konnten nicht gelesen werden: %1")
                          .arg(m_conn.lastErrorText());
        return false;
    }
    const auto wert = [](const QVariant &v) { return v.isValid() && !v.isNull() ? v.toString() : QString(); };
    const auto tabelle = [&](const db::ResultSet &t) {
        QHash<qint64, QString> h;
        for (const QVariantList &r : t.rows)
            h.insert(r.value(0).toLongLong(), wert(r.value(1)));
        return h;
    };
    const QHash<qint64, QString> asdJahrgang = tabelle(jahrgaenge), fks = tabelle(fachklassen);
    // A NULL ID and an ID the table lacks both give an empty text, so the student's line is still
    // written.
    const auto nachId = [&](const QHash<qint64, QString> &h, const QVariant &id) {
        return id.isValid() && !id.isNull() ? h.value(id.toLongLong()) : QString();
    };

    using programme::TextFeld;
    QStringList zeilen;
    zeilen << QStringLiteral("\"AktJahrgang\";\"Gliederung\";\"Fachklasse\";\"Staatsang\"");
    const int gesamt = int(rs.rows.size());
    for (int i = 0; i < gesamt; ++i) {
        const QVariantList &r = rs.rows.at(i);
        if (Fortschritt)
            Fortschritt(i + 1, gesamt);
        // The four fields are always there: outside the school forms tested above, the texts 10
        // and 000 give "10";"";"";"000".
        zeilen << QStringList{TextFeld(nachId(asdJahrgang, r.value(0))),
                              TextFeld(mitGliederung ? wert(r.value(1)) : QString()),
                              TextFeld(mitFachklasse ? nachId(fks, r.value(2)) : QString()),
                              TextFeld(wert(r.value(3)))}
                      .join(QLatin1Char(';'));
    }
    if (!programme::DateiSchreiben(datei, zeilen, fehler))
        return false;
    m_anzahl = gesamt;
    return true;
}
