/*
 * Bulk actions on master data: entering leavers in the list of leavings, deleting photos and
 * primary-school data, and deriving the migration flag. Each one filters the selection by the
 * right to master data and then works student by student, with an empty text for success and the
 * database message for failure. The leaver action combines school data read once with each
 * student's section and a description supplied by a callback, so the catalogue lookup can be
 * exchanged.
 */
#include "groups/ops/stammdatenaktionen.h"

#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "groups/ops/gruppenhilfen.h"

namespace groups {

using hilfe::TSql;

// Searches the shared catalogue for the pair of school form and code. An empty code, a catalogue
// that is not loaded and a pair that is not found all give an empty text.
QString AbgangsartBeschreibungAusKatalog(const QString &schulform, const QString &kuerzel)
{
    if (kuerzel.isEmpty() || !rest::DM_REST || !rest::DM_REST->mtblASDAbgangsarten)
        return {};
    db::MemTable *t = rest::DM_REST->mtblASDAbgangsarten;
    // read row by row: the shared table's filter stays as it is
    QString beschreibung;
    // Other users of the shared table rely on its current row, so the position is kept and
    // restored after the search, also when the loop ends early.
    const auto merke = t->bookmark();
    for (bool ok = t->first(); ok && !t->eof(); ok = t->next()) {
        if (t->fieldByName(QStringLiteral("schulform"))->asString() == schulform &&
            t->fieldByName(QStringLiteral("kuerzel"))->asString() == kuerzel) {
            beschreibung = t->fieldByName(QStringLiteral("bezeichnung"))->asString();
            break;
        }
    }
    t->gotoBookmark(merke);
    return beschreibung;
}

// Writes one row per student and leaving into SchuelerAbgaenge, updating it when the same leaving
// is already there. Student, school number and leaving date together identify it.
TLaufErgebnis InABGangsListe(TGruppenAufruf &aufruf, const TAbgangsartBeschreibung &beschreibung)
{
    db::Connection &c = aufruf.lauf.connection();
    const QString sf = EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString();
    const TSchulForm form = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
    // The school's own data are the same for each student and are read once, ahead of the run.
    TSql vorab(c);
    db::ResultSet schule;
    vorab.rows(
        QStringLiteral("select SchulNr, Bezeichnung1, Bezeichnung2, Strasse, PLZ, Ort from EigeneSchule"),
        schule);
    const QVariantList s = schule.rows.value(0);
    const QString schulNr = s.value(0).toString();
    const QString schulName = s.value(1).toString() + QLatin1Char(' ') + s.value(2).toString();
    const QString anschrift = s.value(3).toString() + QStringLiteral(", ") + s.value(4).toString() +
                              QLatin1Char(' ') + s.value(5).toString();

    return aufruf.lauf.ueberSchueler(
        hilfe::Erlaubte(aufruf, aufruf.erlaubteStamm), [&](qint64 sid) -> QString {
            TSql sql(c);
            db::ResultSet rs;
            if (!sql.rows(
                    QStringLiteral(
                        "select S.ID, S.Aufnahmedatum, S.Entlassdatum, S.Entlassgrund, "
                        "S.Entlassart,LA.Jahrgang_ID, S.Entlassjahrgang_ID, LA.ASDSchulgliederung, "
                        "LA.Fachklasse_ID, LA.OrgFormKrz from Schueler S, SchuelerLernabschnittsdaten LA, "
                        "EigeneSchule_Jahrgaenge J where S.ID=? and LA.Schueler_ID=S.ID and "
                        "LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and J.ID=LA.Jahrgang_ID"),
                    rs, {sid}))
                return sql.fehler();
            // No leaving date means the student has not left; nothing is written and it is no
            // error.
            if (rs.rows.isEmpty() || rs.rows.at(0).at(2).isNull())
                return {};
            const QVariantList r = rs.rows.at(0);
            const QString entlassart = r.at(4).toString();
            // The grade recorded for the leaving takes precedence; the grade of the current
            // section is the substitute when it is NULL.
            const QVariant jahrgangId = r.at(6).isNull() ? r.at(5) : r.at(6);
            QVariant lsJahrgang;
            if (!jahrgangId.isNull())
                lsJahrgang =
                    sql.wert(QStringLiteral("select ASDJahrgang from EigeneSchule_Jahrgaenge where ID=?"),
                             {jahrgangId});
            QVariant kennung, sim;
            // The class data exist only for these two school forms. For others, or without a
            // Fachklasse_ID, both values stay invalid and are bound as NULL, which also clears
            // them in an existing row.
            if ((form == sfBK || form == sfSB) && r.at(8).toLongLong() > 0) {
                db::ResultSet fk;
                if (!sql.rows(
                        QStringLiteral("select Kennung, FKS_AP_SIM from EigeneSchule_Fachklassen where ID=?"),
                        fk, {r.at(8)}))
                    return sql.fehler();
                kennung = fk.rows.value(0).value(0);
                sim = fk.rows.value(0).value(1);
            }
            // Column n belongs to value n of the list below, 15 each. A new column needs its value
            // at the same place, or the values after it land in the wrong columns.
            const QStringList spalten{
                "BemerkungIntern", "AbgangsSchulform",    "LSSchulformSIM",       "AbgangsBeschreibung",
                "LSJahrgang",      "LSBeginnDatum",       "LSEntlassArt",         "LSSGL",
                "LSFachklKennung", "LSFachklSIM",         "OrganisationsformKrz", "AbgangsSchulNr",
                "AbgangsSchule",   "AbgangsSchuleAnschr", "FuerSIMExport"};
            // The leaving reason is cut to 30 characters, and NULL stays NULL. The school form is
            // placed in front of the section's Gliederung: "BK" and "A01" give "BKA01".
            const QVariantList werte{r.at(3).isNull() ? QVariant() : QVariant(r.at(3).toString().left(30)),
                                     sf,
                                     sf,
                                     entlassart.isEmpty() ? QString() : beschreibung(sf, entlassart),
                                     lsJahrgang,
                                     r.at(1),
                                     r.at(4),
                                     sf + r.at(7).toString(),
                                     kennung,
                                     sim,
                                     r.at(9),
                                     schulNr,
                                     schulName,
                                     anschrift,
                                     QStringLiteral("+")};
            // the same leaving at the own school is one row, however often the action runs
            const QVariant vorhanden = sql.wert(
                QStringLiteral("select ID from SchuelerAbgaenge where Schueler_ID=? and AbgangsSchulNr=? and "
                               "LSSchulEntlassDatum=?"),
                {sid, schulNr, r.at(2)});
            // An invalid value can mean no row or a failed query, and only the message tells.
            // Without this check a failed lookup would lead to a second row for the same leaving.
            // It also catches a failure of the grade query further up, as both use the same TSql.
            if (!sql.fehler().isEmpty())
                return sql.fehler();
            if (vorhanden.isValid()) {
                QStringList sets;
                for (const QString &sp : spalten)
                    sets << sp + QStringLiteral("=?");
                QVariantList w = werte;
                // The key goes last because its placeholder stands in the WHERE clause, after the
                // 15 assignments.
                w << vorhanden;
                return sql.exec(QStringLiteral("update SchuelerAbgaenge set %1 where ID=?")
                                    .arg(sets.join(QLatin1Char(','))),
                                w)
                           ? QString()
                           : sql.fehler();
            }
            QStringList marken;
            // Two more marks than columns, for student and leaving date: 17 in all. Those two lead
            // both the column list and the values.
            for (int i = 0; i < spalten.size() + 2; ++i)
                marken << QStringLiteral("?");
            QVariantList w{sid, r.at(2)};
            w << werte;
            // insert gives 0 on failure, so a positive key is the sign of success.
            return sql.insert(
                       QStringLiteral(
                           "insert into SchuelerAbgaenge (Schueler_ID, LSSchulEntlassDatum, %1) values (%2)")
                           .arg(spalten.join(QLatin1Char(',')), marken.join(QLatin1Char(','))),
                       w) > 0
                       ? QString()
                       : sql.fehler();
        });
}

TLaufErgebnis FotosLoeschen(TGruppenAufruf &aufruf)
{
    db::Connection &c = aufruf.lauf.connection();
    return aufruf.lauf.ueberSchueler(
        hilfe::Erlaubte(aufruf, aufruf.erlaubteStamm), [&](qint64 sid) -> QString {
            TSql sql(c);
            // The flag changes only after the delete has succeeded. A student without photos
            // passes as well: the delete removes no row and the flag is set to "-" again.
            return sql.exec(QStringLiteral("delete from SchuelerFotos where Schueler_ID=?"), {sid}) &&
                           sql.exec(QStringLiteral("update Schueler set FotoVorhanden=? where ID=?"),
                                    {QStringLiteral("-"), sid})
                       ? QString()
                       : sql.fehler();
        });
}

TLaufErgebnis GrundschulDatenLoeschen(TGruppenAufruf &aufruf)
{
    db::Connection &c = aufruf.lauf.connection();
    return aufruf.lauf.ueberSchueler(
        hilfe::Erlaubte(aufruf, aufruf.erlaubteStamm), [&](qint64 sid) -> QString {
            TSql sql(c);
            // Deleting nothing is a success too, so the action can be repeated.
            return sql.exec(QStringLiteral("delete from SchuelerGSDaten where Schueler_ID=?"), {sid})
                       ? QString()
                       : sql.fehler();
        });
}

// True as soon as one of the three countries differs from "000" or the family language from "de".
// Empty inputs take these defaults, so missing data alone never set the flag: ("", "000", "", "")
// is false, while ("", "", "123", "") is true because of the father's country.
bool Migrationshintergrund(const QString &landSchueler, const QString &landMutter, const QString &landVater,
                           const QString &verkehrssprache)
{
    const auto land = [](const QString &l) { return l.isEmpty() ? QStringLiteral("000") : l; };
    const QString sprache = verkehrssprache.isEmpty() ? QStringLiteral("de") : verkehrssprache;
    return land(landSchueler) != QLatin1String("000") || land(landMutter) != QLatin1String("000") ||
           land(landVater) != QLatin1String("000") || sprache != QLatin1String("de");
}

TLaufErgebnis MigrationshintergrundSetzen(TGruppenAufruf &aufruf)
{
    db::Connection &c = aufruf.lauf.connection();
    return aufruf.lauf.ueberSchueler(
        hilfe::Erlaubte(aufruf, aufruf.erlaubteStamm), [&](qint64 sid) -> QString {
            TSql sql(c);
            db::ResultSet rs;
            if (!sql.rows(
                    QStringLiteral("select ID, GeburtslandSchueler, GeburtslandMutter, GeburtslandVater, "
                                   "VerkehrsspracheFamilie from Schueler where ID=?"),
                    rs, {sid}))
                return sql.fehler();
            if (rs.rows.isEmpty())
                return {};
            const QVariantList &r = rs.rows.at(0);
            // Trimmed first, so a column holding only blanks counts as empty and not as a foreign
            // country or language.
            const bool mh = Migrationshintergrund(r.at(1).toString().trimmed(), r.at(2).toString().trimmed(),
                                                  r.at(3).toString().trimmed(), r.at(4).toString().trimmed());
            // Writes "+" or "-" in either case, so a flag entered by hand is replaced by the
            // derived one.
            return sql.exec(QStringLiteral("update Schueler set Migrationshintergrund=? where ID=?"),
                            {hilfe::Flag(mh), sid})
                       ? QString()
                       : sql.fehler();
        });
}

namespace {

// Adapts the function to the registered form with a single parameter, leaving the description
// callback at its default.
TLaufErgebnis abgangslisteArt(TGruppenAufruf &a)
{
    return InABGangsListe(a);
}

} // namespace

// Ties each action to its function, which is how a run finds it by its identifier.
TESSIL_GRUPPEN_OPERATION(gaInABGangslisteSetzen, abgangslisteArt);
TESSIL_GRUPPEN_OPERATION(gaFotosLoeschen, FotosLoeschen);
TESSIL_GRUPPEN_OPERATION(gaGrundschulDatenLoeschen, GrundschulDatenLoeschen);
TESSIL_GRUPPEN_OPERATION(gaMigrationshintergrund, MigrationshintergrundSetzen);

} // namespace groups
