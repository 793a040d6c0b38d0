/*
 * Works out values, questions and visibility rules for the subject dialogs and carries out two of
 * their database updates. What was typed arrives as a TFachAendernEingabe and leaves
 * FachAenderungAus as a change with sentinels in place of blanks. FachAngabeLeeren and
 * BKFaecherUmbenennen each hand a lambda to the run inside the TGruppenAufruf, to be applied to
 * the students in erlaubteLD. That lambda returns an error text, or an empty string for success.
 */
#include "groups/grids/fachangaben.h"

#include "core/db/connection.h"
#include "groups/gruppenlauf.h"

namespace groups {

// toInt accepts only a complete number in int range, so " 4 " gives 4, while "4,5", "4h" and an
// overflowing number give ersatz.
int GanzzahlOder(const QString &text, int ersatz)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : ersatz;
}

TFachAenderung FachAenderungAus(const TFachAendernEingabe &e)
{
    TFachAenderung a;
    a.Fach_ID = e.Fach_ID;
    a.Kursart = e.Kursart;
    a.Lehrer_ID = e.Lehrer_ID;
    a.WStd = GanzzahlOder(e.WStd, -1);
    // Anything below -1 falls back to the same sentinel as blank text: "-5" becomes -1, while "0"
    // stays a real 0.
    if (a.WStd < -1)
        a.WStd = -1;
    a.ExtSchulNr = e.ExtSchulNr > 0 ? e.ExtSchulNr : 0;
    a.EpochU = e.Epochen;
    a.KursartNeu = e.KursartNeu;
    a.AufZeugnis = e.AufZeugnis;
    a.neuFach_ID = e.neuFach_ID;
    a.Mahnung = e.MahnungWeg ? QStringLiteral("-") : QString();
    // With the team teaching group hidden, both second-teacher values take their neutral form, 0
    // and -2, whatever is still typed in the controls.
    a.Lehrer2_ID = e.TeamTeaching ? e.Lehrer2_ID : 0;
    a.WStd2 = e.TeamTeaching ? GanzzahlOder(e.WStd2, -2) : -2;
    // Here -1 has to survive as a value of its own, so the floor is one lower: "-1" stays -1, "-7"
    // becomes -2.
    if (a.WStd2 < -2)
        a.WStd2 = -2;
    a.ZP10 = e.ZP10;
    a.Fach_bem = e.Bemerkung;
    return a;
}

// The position in this list is the index FachAngabeLeeren takes and the order in which the change
// dialog fills its box, so an entry put in the middle shifts the meaning of those after it. The
// list is a function static, so the returned reference stays valid.
const QList<TLeerenAngabe> &LeerenAngaben()
{
    // The SET parts are fixed here; the chosen index never brings text of its own.
    static const QList<TLeerenAngabe> angaben{
        {QStringLiteral("Lehrkraft"), QStringLiteral("Fachlehrer_ID=NULL")},
        {QStringLiteral("Wochenstunden"), QStringLiteral("Wochenstunden=NULL")},
        {QStringLiteral("Kursart"), QStringLiteral("Kursart=NULL,KursartAllg=NULL")},
        {QStringLiteral("Kurs"), QStringLiteral("Kurs_ID=NULL")},
        {QStringLiteral("Unterricht an ext. Schule"), QStringLiteral("SchulNr=NULL")},
        {QStringLiteral("2. Lehrkraft"), QStringLiteral("Zusatzkraft_ID=NULL")},
        {QStringLiteral("Wochenstunden 2. Lehrkraft"), QStringLiteral("WochenstdZusatzkraft=NULL")},
    };
    return angaben;
}

TLaufErgebnis FachAngabeLeeren(TGruppenAufruf &aufruf, int fachId, const QString &kursart, int angabe)
{
    // An index outside the list or a missing subject ends with an empty result before any SQL is
    // built.
    if (angabe < 0 || angabe >= LeerenAngaben().size() || fachId <= 0)
        return {};
    db::Connection &con = aufruf.lauf.connection();
    QString update = QStringLiteral("UPDATE SchuelerLeistungsdaten SET %1 WHERE Fach_ID=? AND Abschnitt_ID=?")
                         .arg(LeerenAngaben().at(angabe).setTeil);
    // This placeholder comes last, so kursart must also be appended last to werte below. When the
    // item being cleared is Kursart itself, a second run with the same kind matches nothing, since
    // those rows now hold NULL.
    if (!kursart.isEmpty())
        update += QStringLiteral(" AND Kursart=?");
    const int sja = aufruf.schuljahresabschnittsId;
    return aufruf.lauf.ueberSchueler(aufruf.erlaubteLD, [&](qint64 s) -> QString {
        db::ResultSet rs;
        if (!con.select(QStringLiteral("SELECT ID FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=? AND "
                                       "Schuljahresabschnitts_ID=? AND WechselNr=0 AND (Hochrechnung=0 OR "
                                       "Hochrechnung IS NULL)"),
                        rs, {s, sja}))
            return con.lastErrorText();
        // A student without such a section is no error: the loop does nothing and success is
        // returned.
        for (const QVariantList &r : std::as_const(rs.rows)) {
            QVariantList werte{fachId, r.at(0)};
            if (!kursart.isEmpty())
                werte << kursart;
            if (!con.execute(update, werte))
                return con.lastErrorText();
        }
        return QString();
    });
}

TLaufErgebnis BKFaecherUmbenennen(TGruppenAufruf &aufruf, TSchulForm sf, int altFachId, int neuFachId)
{
    // A neuFachId of 0 stands for no new subject, so this may be called after a change that left
    // the subject alone.
    if (sf == sfG || neuFachId <= 0 || neuFachId == altFachId)
        return {};
    db::Connection &con = aufruf.lauf.connection();
    const QVariant krz =
        con.scalar(QStringLiteral("select FachKrz from EigeneSchule_Faecher where ID=?"), {neuFachId});
    const int sja = aufruf.schuljahresabschnittsId;
    return aufruf.lauf.ueberSchueler(aufruf.erlaubteLD, [&](qint64 s) -> QString {
        const QVariant aktuell =
            con.scalar(QStringLiteral("select Schuljahresabschnitts_ID from Schueler where ID=?"), {s});
        // Students whose current term is a different one are passed over as a success, not
        // reported.
        if (!aktuell.isValid() || aktuell.toInt() != sja)
            return QString();
        if (!con.execute(
                QStringLiteral("update SchuelerBKFaecher set Fach_ID=?, FachKrz=? where Fach_ID=? and "
                               "Schueler_ID=? and Schuljahresabschnitts_ID=?"),
                {neuFachId, krz.toString(), altFachId, s, sja}))
            return con.lastErrorText();
        return QString();
    });
}

bool ZP10PanelSichtbar(TSchulForm sf, bool istZP10Jahrgang, int aktAbschnitt, int anzahlAbschnitte)
{
    if (!istZP10Jahrgang)
        return false;
    // Apart from sfWB, only the last term of the year counts: with 2 terms, term 1 hides the panel
    // and term 2 shows it.
    return sf == sfWB || aktAbschnitt == anzahlAbschnitte;
}

bool ZP10BoxSichtbar(TSchulForm sf)
{
    return sf != sfBK && sf != sfSB;
}

QString ZP10Beschriftung(TSchulForm sf)
{
    switch (sf) {
    case sfGY:
    case sfSG:
        return QStringLiteral("Schriftl. Fach für ZP10");
    case sfGE:
    case sfSK:
    case sfGM:
    case sfPS:
        return QStringLiteral("Schriftl. Prüfungsfach für ZP10");
    default:
        return QStringLiteral("Fach für ZP10");
    }
}

QString FrageAendern(const QString &fachKrz, const QString &schuljahr)
{
    return QStringLiteral("Angaben für Fach ") + fachKrz + QStringLiteral(" für Schuljahr ") + schuljahr +
           QStringLiteral("\nbei allen ausgewählten Schülern ändern?");
}

QString FrageLeeren(const QString &fachKrz, const QString &schuljahr)
{
    return QStringLiteral("Ausgewählte Angabe für Fach ") + fachKrz + QStringLiteral(" für Schuljahr ") +
           schuljahr + QStringLiteral("\nbei allen ausgewählten Schülern leeren?");
}

QString FrageLoeschen(const QString &fachKrz, const QString &kursartBez, const QString &schuljahr)
{
    // The arg call with several strings fills the places in one pass, so a "%2" inside a name is
    // not taken for a placeholder.
    if (!kursartBez.isEmpty())
        return QStringLiteral(
                   "Fach \"%1\" mit Kursart \"%2\" für Schuljahr %3 \nbei allen ausgewählten Schülern "
                   "löschen?")
            .arg(fachKrz, kursartBez, schuljahr);
    return QStringLiteral("Fach \"%1\" für Schuljahr %2 \nbei allen ausgewählten Schülern löschen?")
        .arg(fachKrz, schuljahr);
}

QString FrageNachtragen(const QString &fachKrz, const QString &schuljahr)
{
    return QStringLiteral("Fach \"%1\" für Schuljahr %2 \nbei allen ausgewählten Schülern nachtragen?")
        .arg(fachKrz, schuljahr);
}

} // namespace groups
