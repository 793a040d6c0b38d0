// The student of a line that belongs to one term, also when its class suffix is an earlier class.

#include "exchange/tessilimport.h"

int TTessilImport::SchuelerDesAbschnittsErmitteln(const QString &nameFeld, const QString &vorname,
                                                   const QDate &geburtsdatum, int abschnittID)
{
    const int id = SchuelerIDErmitteln(nameFeld, vorname, geburtsdatum);
    const QString klasse = FKlassenIdent;
    if (id != 0 || klasse.isEmpty() || abschnittID <= 0)
        return id;
    const QString meldung = FLetzteMeldung;
    const bool duplikat = FDuplikat;
    int ohneKlasse = SchuelerIDErmitteln(NameKlasseTrennen(nameFeld), vorname, geburtsdatum);
    if (ohneKlasse > 0) {
        db::ResultSet rs;
        Abfrage(QStringLiteral("select K.Klasse from SchuelerLernabschnittsdaten A left join Klassen K on "
                               "K.ID=A.Klassen_ID where A.Schueler_ID=? and +A.Schuljahresabschnitts_ID=?"),
                {ohneKlasse, abschnittID}, rs);
        for (const auto &r : rs.rows)
            if (!r.value(0).isNull() && r.value(0).toString().compare(klasse, Qt::CaseInsensitive) != 0)
                ohneKlasse = 0;
    }
    // The line's class stays the one other steps read.
    NameKlasseTrennen(nameFeld);
    if (ohneKlasse > 0)
        return ohneKlasse;
    FLetzteMeldung = meldung;
    FDuplikat = duplikat;
    return id;
}
