/*
 * Creates, deletes and copies partial grades in SchuelerEinzelleistungen for the students of a
 * group run. Each operation gives ueberSchueler the students that hilfe::Erlaubte returns for
 * erlaubteLD, and a lambda that handles one student and answers with an error text, empty when it
 * succeeded or had nothing to do. The way to a partial grade leads from the student over the
 * learning section of a term to its subject rows, whose ID is the Leistung_ID of the partial
 * grade. The registered operations at the end take the term from the call or its options.
 */
#include "groups/ops/teilleistungsaktionen.h"

#include "groups/ops/gruppenhilfen.h"

namespace groups {

using hilfe::TSql;

// Works down from the section: it gives the subject rows, and subject and course kind together
// give the template kinds. A kind is inserted only where it has no row, so a repeated run adds
// nothing. For example, a subject row whose templates name kinds 3 and 5 and which already has 3
// gets one insert, for 5.
TLaufErgebnis TeilleistungsArtenAusVorlage(TGruppenAufruf &aufruf, qint64 sja_id)
{
    db::Connection &c = aufruf.lauf.connection();
    return aufruf.lauf.ueberSchueler(hilfe::Erlaubte(aufruf, aufruf.erlaubteLD), [&](qint64 sid) -> QString {
        TSql sql(c);
        // Hochrechnung counts as unset both as 0 and as null. A plain comparison with 0 would drop
        // the null rows, because null equals nothing in SQL.
        const QVariant aid =
            sql.wert(QStringLiteral("select A.ID from SchuelerLernabschnittsdaten A where "
                                    "A.Schueler_ID=? and A.Schuljahresabschnitts_ID=? and WechselNr=0 "
                                    "and (A.Hochrechnung=0 or A.Hochrechnung is null)"),
                     {sid, sja_id});
        // The error has to be tested before the value: an invalid value alone is taken as "no such
        // section in the term", and that student is passed over without an error.
        if (!sql.fehler().isEmpty())
            return sql.fehler();
        if (!aid.isValid())
            return {};
        db::ResultSet faecher;
        if (!sql.rows(QStringLiteral(
                          "select ID, Fach_ID, Kursart from SchuelerLeistungsdaten where Abschnitt_ID=?"),
                      faecher, {aid}))
            return sql.fehler();
        for (const QVariantList &f : std::as_const(faecher.rows)) {
            // Null and empty both end here, since a template is found only by subject and course
            // kind together.
            if (f.at(2).toString().isEmpty())
                continue;
            db::ResultSet vorlagen;
            if (!sql.rows(QStringLiteral(
                              "select Teilleistung_ID, Kursart from EigeneSchule_FachTeilleistungen where "
                              "Fach_ID=? and Kursart=?"),
                          vorlagen, {f.at(1), f.at(2)}))
                return sql.fehler();
            for (const QVariantList &v : std::as_const(vorlagen.rows)) {
                // Only the existence of the row matters. One that is already there keeps its
                // grade, whatever it holds.
                const QVariant da =
                    sql.wert(QStringLiteral(
                                 "select ID from SchuelerEinzelleistungen where Leistung_ID=? and Art_ID=?"),
                             {f.at(0), v.at(0)});
                if (!sql.fehler().isEmpty())
                    return sql.fehler();
                if (!da.isValid() &&
                    sql.insert(QStringLiteral(
                                   "insert into SchuelerEinzelleistungen (Art_ID,Leistung_ID) values (?,?)"),
                               {v.at(0), f.at(0)}) <= 0)
                    return sql.fehler();
            }
        }
        return {};
    });
}

// Both callbacks have to agree before anything is deleted. A callback that is not set counts as a
// cancel, so a caller without dialogs gets an empty result and no deletion.
TLaufErgebnis TeilleistungenLoeschen(TGruppenAufruf &aufruf,
                                     const std::function<std::optional<qint64>()> &abschnittWaehlen,
                                     const std::function<bool(const QString &warnung)> &bestaetigen)
{
    const std::optional<qint64> sja = abschnittWaehlen ? abschnittWaehlen() : std::nullopt;
    if (!sja)
        return {};
    if (!bestaetigen ||
        !bestaetigen(QStringLiteral("Die Teilleistungen im ausgewählten Abschnitt werden jetzt endgültig "
                                    "gelöscht!")))
        return {};
    return TeilleistungenLoeschenFuerAbschnitt(aufruf, *sja);
}

// Only the partial grades go; the subject rows they hang on stay. A student without a section in
// the term is passed over, not reported.
TLaufErgebnis TeilleistungenLoeschenFuerAbschnitt(TGruppenAufruf &aufruf, qint64 sja_id)
{
    db::Connection &c = aufruf.lauf.connection();
    return aufruf.lauf.ueberSchueler(hilfe::Erlaubte(aufruf, aufruf.erlaubteLD), [&](qint64 sid) -> QString {
        TSql sql(c);
        const QVariant aid = sql.wert(
            QStringLiteral("select A.ID from SchuelerLernabschnittsdaten A where A.Schueler_ID=? and "
                           "A.Schuljahresabschnitts_ID=? order by A.WechselNr"),
            {sid, sja_id});
        if (!sql.fehler().isEmpty())
            return sql.fehler();
        if (!aid.isValid())
            return {};
        // The lambda must answer with an empty text on success, so the bool of exec is turned into
        // one here.
        return sql.exec(
                   QStringLiteral("delete from SchuelerEinzelleistungen where Leistung_ID in (select ID from "
                                  "SchuelerLeistungsdaten where Abschnitt_ID=?)"),
                   {aid})
                   ? QString()
                   : sql.fehler();
    });
}

// The list is also the gate for tlNotenKopieren, so a column added here becomes writable there.
// Table names are compared exactly, including case, and a column counts only with its own table:
// P_FA is accepted for SchuelerAbiFaecher but not for SchuelerZP10.
QStringList AbschlussNotenfelder(const QString &tabelle)
{
    if (tabelle == QLatin1String("SchuelerAbiFaecher"))
        return {QStringLiteral("P11_1"),
                QStringLiteral("P11_2"),
                QStringLiteral("P12_1"),
                QStringLiteral("P12_2"),
                QStringLiteral("P13_1"),
                QStringLiteral("P13_2"),
                QStringLiteral("P_FA"),
                QStringLiteral("AbiPruefErgebnis"),
                QStringLiteral("MdlPruefErgebnis")};
    if (tabelle == QLatin1String("SchuelerBKFaecher"))
        return {QStringLiteral("Vornote"),       QStringLiteral("NoteSchriftlich"),
                QStringLiteral("NoteMuendlich"), QStringLiteral("NotePrfGesamt"),
                QStringLiteral("NoteAbschluss"), QStringLiteral("NoteAbschlussBA")};
    if (tabelle == QLatin1String("SchuelerZP10"))
        return {QStringLiteral("Vornote"), QStringLiteral("NoteSchriftlich"), QStringLiteral("NoteMuendlich"),
                QStringLiteral("NoteAbschluss")};
    return {};
}

namespace {

// Builds the two statements once, then reads each student's exam subjects together with the
// matching subject rows of the main section and writes the grade found for the kind. An exam
// subject without a subject row in that section drops out of the join and keeps its grade.
TLaufErgebnis tlNotenKopieren(TGruppenAufruf &aufruf, qint64 sja_id, const QString &tabelle,
                              const QString &notenfeld, qint64 teilleistungId, bool ueberschreiben)
{
    // the names go into the statements: only the known exam tables and grade columns
    if (!AbschlussNotenfelder(tabelle).contains(notenfeld)) {
        // An unknown table ends here too, because its column list is empty. No student is touched,
        // and the finding is the only sign of it.
        aufruf.lauf.befunde() << QStringLiteral("Unbekanntes Notenfeld \"%1\" in %2").arg(notenfeld, tabelle);
        return {};
    }
    // SchuelerAbiFaecher rows are addressed by student and subject, those of the other tables by
    // the term as well. This decides both the statement and the number of values bound to it
    // below.
    const bool abi = tabelle == QLatin1String("SchuelerAbiFaecher");
    // The loop reads these columns by position: 0 is the subject, 1 the present grade, 2 the ID of
    // the subject row. Changing their order means changing the loop.
    const QString lesen =
        QStringLiteral("select X.Fach_ID, X.%1, LD.ID as Leistung_ID from %2 X, "
                       "SchuelerLernabschnittsdaten LA, SchuelerLeistungsdaten LD where X.Schueler_ID=? "
                       "and LA.Schueler_ID=X.Schueler_ID and LA.Schuljahresabschnitts_ID=? and "
                       "LA.WechselNr=0 and LD.Abschnitt_ID=LA.ID and LD.Fach_ID=X.Fach_ID")
            .arg(notenfeld, tabelle);
    const QString schreiben =
        abi ? QStringLiteral("update SchuelerAbiFaecher set %1=? where Schueler_ID=? and Fach_ID=?")
                  .arg(notenfeld)
            : QStringLiteral(
                  "update %1 set %2=? where Schueler_ID=? and Fach_ID=? and Schuljahresabschnitts_ID=?")
                  .arg(tabelle, notenfeld);
    db::Connection &c = aufruf.lauf.connection();
    return aufruf.lauf.ueberSchueler(hilfe::Erlaubte(aufruf, aufruf.erlaubteLD), [&](qint64 sid) -> QString {
        TSql sql(c);
        db::ResultSet rs;
        if (!sql.rows(lesen, rs, {sid, sja_id}))
            return sql.fehler();
        for (const QVariantList &r : std::as_const(rs.rows)) {
            // As text, a missing partial grade and one without a grade both become empty and are
            // treated alike.
            const QString note =
                sql.wert(QStringLiteral(
                             "select TL.NotenKrz from SchuelerEinzelleistungen TL where TL.Leistung_ID=? and "
                             "TL.Art_ID=?"),
                         {r.at(2), teilleistungId})
                    .toString();
            // Tested before the empty text, which would otherwise pass a failed read off as a
            // missing grade.
            if (!sql.fehler().isEmpty())
                return sql.fehler();
            // With a present grade 3 and a partial grade 2, the column becomes 2 only with
            // ueberschreiben; with an empty partial grade it stays 3 either way.
            if (note.isEmpty() || (!ueberschreiben && !r.at(1).toString().isEmpty()))
                continue;
            // The values follow the placeholders: grade, student, subject, and the term as fourth
            // where the statement asks for it.
            QVariantList w{note, sid, r.at(0)};
            if (!abi)
                w << sja_id;
            if (!sql.exec(schreiben, w))
                return sql.fehler();
        }
        return {};
    });
}

TLaufErgebnis teilleistungsVorlageArt(TGruppenAufruf &a)
{
    return TeilleistungsArtenAusVorlage(a, a.schuljahresabschnittsId);
}

// Nothing is asked here, so any confirmation has to come before the call. The option sja_id wins
// over the term of the call, which is used only when the option is missing.
TLaufErgebnis teilleistungenLoeschenArt(TGruppenAufruf &a)
{
    return TeilleistungenLoeschenFuerAbschnitt(
        a, a.optionen.value(QStringLiteral("sja_id"), a.schuljahresabschnittsId).toLongLong());
}

} // namespace

// The table is the caller's choice, so SchuelerAbiFaecher can be filled this way as well; table
// and column are checked in tlNotenKopieren.
TLaufErgebnis BKAbschlussNotenAusTeilleistungen(TGruppenAufruf &aufruf, qint64 sja_id, const QString &tabelle,
                                                const QString &notenfeld, qint64 teilleistungId,
                                                bool ueberschreiben)
{
    return tlNotenKopieren(aufruf, sja_id, tabelle, notenfeld, teilleistungId, ueberschreiben);
}

TLaufErgebnis ZP10NotenAusTeilleistungen(TGruppenAufruf &aufruf, qint64 sja_id, int jahrg,
                                         const QString &notenfeld, qint64 teilleistungId, bool ueberschreiben)
{
    Q_UNUSED(jahrg); // the dialog offers the columns of the grade level; the rows are the term's
    return tlNotenKopieren(aufruf, sja_id, QStringLiteral("SchuelerZP10"), notenfeld, teilleistungId,
                           ueberschreiben);
}

TESSIL_GRUPPEN_OPERATION(gaTeilleistungsArtenAusVorlage, teilleistungsVorlageArt);
TESSIL_GRUPPEN_OPERATION(gaTeilleistungenLoeschen, teilleistungenLoeschenArt);

} // namespace groups
