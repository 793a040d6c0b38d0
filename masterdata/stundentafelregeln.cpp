/*
 * Decides what the timetable editor shows and sorts by for a school form, and writes timetable
 * rows to the database. The small functions at the top are pure: they map a school form, a stage
 * text or a branch code to columns, lookups, a sort mode or a filter. The others take the caller's
 * connection and report a failure through a message instead of throwing one themselves. Copying
 * subjects and creating the standard timetables both read first what is there, then insert only
 * what is absent inside a transaction, with keys from stdTafelNeueID.
 */
#include "masterdata/stundentafelregeln.h"

#include <QHash>
#include <QSet>

#include "core/db/connection.h"
#include "core/db/filterexpression.h"
#include "core/db/primarykeymanager.h"
#include "masterdata/faecherverwaltung.h"

namespace {

// BF belongs to this group, yet it has neither the vocational class column nor that lookup. Those
// two cases therefore test for sfBK and sfSB directly instead of calling this.
bool stdTafelBerufsbildend(TSchulForm sf)
{
    return sf == sfBK || sf == sfSB || sf == sfBF;
}

// Callers must treat a result of 0 or less as a failure and insert nothing. The table name goes
// into the SQL text as it stands, so pass only fixed names.
qint64 stdTafelNeueID(db::Connection &con, const QString &tabelle)
{
    // The key manager is asked only if it works on this very connection; otherwise its numbers
    // could belong to another database.
    if (PrimaryKeyManager && PrimaryKeyManager->Connection() == &con)
        return PrimaryKeyManager->GetNewID(tabelle, QStringLiteral("ID"));
    // Without a matching key manager the next key is the highest one plus 1, so 41 gives 42. The
    // row must be inserted before the next call, or the same key comes back again.
    const QVariant max = con.scalar(QStringLiteral("select max(ID) from %1").arg(tabelle));
    return max.isValid() ? max.toLongLong() + 1 : 0;
}

// German, reading and spelling are told apart by abbreviation (they share the code "D").
bool stdTafelNachKuerzel(const QString &krz)
{
    return krz == QLatin1String("D") || krz == QLatin1String("SG") || krz == QLatin1String("LE") ||
           krz == QLatin1String("RS");
}

} // namespace

// The defaults of the struct count here: bezeichnung stays true unless a branch switches it off,
// which only BF does.
TStundentafelSpalten StundentafelSpalten(TSchulForm sf, int anzahlGliederungen)
{
    TStundentafelSpalten s;
    s.gliederungTitel = sf == sfBF ? QStringLiteral("Lehrgang") : QStringLiteral("Gliederung");
    if (sf == sfBF) {
        s.gliederung = s.jahrgang = true;
        s.fachklasse = s.bezeichnung = false;
    } else if (sf == sfBK || sf == sfSB) {
        s.gliederung = s.fachklasse = true;
        s.jahrgang = false;
    } else {
        // With one branch or none there is nothing to choose between, so the column appears from
        // two branches on.
        s.gliederung = anzahlGliederungen > 1;
        s.jahrgang = true;
        s.fachklasse = false;
    }
    return s;
}

// Not derivable from StundentafelSpalten: at BF the column set includes jahrgang, while only the
// gliederung lookup is on here.
TStundentafelLookups StundentafelLookups(TSchulForm sf)
{
    TStundentafelLookups l;
    l.jahrgang = !stdTafelBerufsbildend(sf);
    l.gliederung = stdTafelBerufsbildend(sf);
    l.fachklasse = sf == sfBK || sf == sfSB;
    return l;
}

int StundentafelFachSortierung(TSchulForm sf, bool hatJahrgang, const QString &sekStufe)
{
    // The vocational forms are decided first, so for them neither a missing grade level nor the
    // stage text matters.
    if (stdTafelBerufsbildend(sf))
        return 3;
    if (!hatJahrgang)
        return -1;
    // The test is for the text "SII" anywhere in the stage. "SI" does not contain it and gives 2,
    // as does an empty stage.
    return sekStufe.contains(QLatin1String("SII")) ? 3 : 2;
}

QString StundentafelSortierFeld(TSchulForm sf, const QString &sekStufe)
{
    // Unlike StundentafelFachSortierung there is no "leave as is" here: without a grade level and
    // with an empty stage the result is "Sortierung".
    return stdTafelBerufsbildend(sf) || sekStufe.contains(QLatin1String("SII"))
               ? QStringLiteral("SortierungS2")
               : QStringLiteral("Sortierung");
}

QString StundentafelFachklassenFilter(const QString &sgl)
{
    // A blank code, even one of spaces only, gives an empty filter text instead of a comparison
    // with an empty code.
    if (sgl.trimmed().isEmpty())
        return {};
    return QStringLiteral("BKIndexTyp=") + db::FilterExpression::quote(sgl.trimmed());
}

QString StundentafelBezeichnungAusFachklasse(const QString &bezeichnung)
{
    // A shorter name comes back unchanged. QString counts UTF-16 units, so a character outside the
    // basic plane takes two of the 50.
    return bezeichnung.left(50);
}

// A column name cannot be bound as a parameter, so it is put into the statement as text; whatever
// is not exactly "SortierungS2" falls back to "Sortierung". One statement updates the whole
// timetable. A row whose Fach_ID matches no subject gets NULL as its order. The message is written
// on failure only.
bool StundentafelNeuSortieren(db::Connection &con, int tafelId, const QString &sortierFeld, QString &fehler)
{
    // The column comes from the two names above, never from outside.
    const QString feld = sortierFeld == QLatin1String("SortierungS2") ? QStringLiteral("SortierungS2")
                                                                      : QStringLiteral("Sortierung");
    if (!con.execute(
            QStringLiteral("UPDATE Stundentafel_Faecher SET Sortierung=(SELECT EigeneSchule_Faecher.%1 FROM "
                           "EigeneSchule_Faecher WHERE EigeneSchule_Faecher.ID=Stundentafel_Faecher.Fach_ID) "
                           "WHERE Stundentafel_ID=?")
                .arg(feld),
            {tafelId})) {
        fehler = con.lastErrorText();
        return false;
    }
    return true;
}

// Example: the template holds subjects 1, 2 and 3, the target holds 2. Subjects 1 and 3 are
// inserted, so eingefuegt is 2, uebersprungen is 1 and ok is true. If the target has them all, ok
// is still true with eingefuegt 0, so callers must look at the count and not only at ok.
TStundentafelKopie StundentafelFaecherEinfuegen(db::Connection &con, int vorlageId, int zielId)
{
    TStundentafelKopie k;
    if (vorlageId == zielId) {
        k.fehler = QStringLiteral("Die Stundentafel kann nicht auf sich selbst kopiert werden");
        return k;
    }
    db::ResultSet vorlage, ziel;
    if (!con.select(QStringLiteral("select Fach_ID, KursartAllg, WochenStd from Stundentafel_Faecher where "
                                   "Stundentafel_ID=? order by Sortierung, ID"),
                    vorlage, {vorlageId}) ||
        !con.select(QStringLiteral("select Fach_ID from Stundentafel_Faecher where Stundentafel_ID=?"), ziel,
                    {zielId})) {
        k.fehler = con.lastErrorText();
        return k;
    }
    // Subjects are compared by Fach_ID alone; a differing course kind or number of hours in the
    // target does not count as a new subject and is not overwritten.
    QSet<qint64> vorhanden;
    for (const QVariantList &r : std::as_const(ziel.rows))
        vorhanden.insert(r.value(0).toLongLong());
    db::Transaction t(con);
    for (const QVariantList &r : std::as_const(vorlage.rows)) {
        const qint64 fach = r.value(0).toLongLong();
        if (vorhanden.contains(fach)) {
            ++k.uebersprungen;
            continue;
        }
        const qint64 id = stdTafelNeueID(con, QStringLiteral("Stundentafel_Faecher"));
        if (id <= 0 ||
            !con.execute(QStringLiteral("insert into Stundentafel_Faecher (ID, Stundentafel_ID, Fach_ID, "
                                        "KursartAllg, WochenStd, Sichtbar) values (?, ?, ?, ?, ?, ?)"),
                         {id, zielId, fach, r.value(1), r.value(2), QStringLiteral("+")})) {
            k.fehler = con.lastErrorText();
            // Rows counted so far were never committed, so the count goes back to 0 before
            // leaving.
            k.eingefuegt = 0;
            return k;
        }
        // A subject that the template lists twice is thereby copied once; its second row counts as
        // skipped.
        vorhanden.insert(fach);
        ++k.eingefuegt;
    }
    if (!t.commit()) {
        k.fehler = con.lastErrorText();
        k.eingefuegt = 0;
        return k;
    }
    k.ok = true;
    return k;
}

// ---------------------------------------------------------------- standard timetables

const QStringList &TStandardStundentafeln::Faecher()
{
    // The position in this list is the index into Tafel::stunden, so a change here needs the same
    // change in all four rows of Tafeln().
    static const QStringList f{"D", "SG", "LE", "RS", "SU", "M", "FU", "KU", "MU", "E", "KR", "ER", "SP"};
    return f;
}

const QList<TStandardStundentafeln::Tafel> &TStandardStundentafeln::Tafeln()
{
    // Each row has 13 hour values for the 13 subjects. In the first row D has 3 hours, SG, LE and
    // RS have 0, and SU follows with 3. The list is static, so pointers to its entries stay valid.
    static const QList<Tafel> t{
        {"01", "E1", 10, {3, 0, 0, 0, 3, 3, 3, 2, 2, 2, 2, 2, 3}},
        {"02", "E2", 20, {3, 0, 0, 0, 3, 3, 3, 2, 2, 2, 2, 2, 3}},
        {"03", "03", 30, {4, 0, 0, 0, 3, 4, 3, 2, 2, 2, 2, 2, 3}},
        {"04", "04", 40, {4, 0, 0, 0, 4, 4, 4, 2, 2, 2, 2, 2, 3}},
    };
    return t;
}

// May be run again: grade levels that have a timetable are left alone. The order matters: check,
// add base subjects, read the subjects again, then create the timetables that refer to them.
TStandardStundentafelErgebnis TStandardStundentafeln::Anlegen()
{
    TStandardStundentafelErgebnis e;
    // Every failure leaves through this lambda. It empties both name lists, so a failed run never
    // reports timetables or subjects that were not committed.
    const auto fehler = [&e, this] {
        e.art = TStandardStundentafelErgebnis::Fehler;
        e.fehler = m_con.lastErrorText();
        e.neueTafeln.clear();
        e.neueFaecher.clear();
        return e;
    };
    db::ResultSet vorhandene;
    if (!m_con.select(QStringLiteral("select ST.Jahrgang_ID, J.ASDJahrgang from Stundentafel ST, "
                                     "EigeneSchule_Jahrgaenge J where J.ID=ST.Jahrgang_ID"),
                      vorhandene))
        return fehler();
    QSet<QString> codes;
    QSet<qint64> jahrgaengeMitTafel;
    for (const QVariantList &r : std::as_const(vorhandene.rows)) {
        jahrgaengeMitTafel.insert(r.value(0).toLongLong());
        codes.insert(r.value(1).toString().trimmed());
    }
    bool alle = true;
    for (const Tafel &t : Tafeln())
        alle = alle && codes.contains(QLatin1String(t.asdJahrgang));
    // This exit comes before the transaction and before the base subjects, so a school with all
    // four timetables gets no missing subjects added either.
    if (alle) {
        e.art = TStandardStundentafelErgebnis::AlleVorhanden;
        return e;
    }

    db::Transaction trans(m_con);
    // The subjects: by code for most, by abbreviation for the four parts of German.
    QHash<QString, qint64> nachStatistik, nachKuerzel;
    QHash<qint64, int> sortierung;
    // Called twice, before and after the inserts. Rows come by ascending ID and the first holder
    // of a code or abbreviation wins, so with duplicates the oldest key is used.
    const auto faecherLesen = [&] {
        db::ResultSet f;
        if (!m_con.select(
                QStringLiteral("select ID, FachKrz, StatistikKrz, Sortierung from EigeneSchule_Faecher "
                               "order by ID"),
                f))
            return false;
        nachStatistik.clear();
        nachKuerzel.clear();
        for (const QVariantList &r : std::as_const(f.rows)) {
            const qint64 id = r.value(0).toLongLong();
            const QString krz = r.value(1).toString().trimmed(), stat = r.value(2).toString().trimmed();
            if (!nachKuerzel.contains(krz))
                nachKuerzel.insert(krz, id);
            if (!stat.isEmpty() && !nachStatistik.contains(stat))
                nachStatistik.insert(stat, id);
            sortierung.insert(id, r.value(3).toInt());
        }
        return true;
    };
    if (!faecherLesen())
        return fehler();
    // The primary school's base subjects, as the subject editor's base catalogue has them.
    for (const TBasisFach &b : BasisFaecher(sfG)) {
        const QString krz = QString::fromUtf8(b.fachKrz);
        // Example: a school has D but not SG. Looked up by the shared code "D", SG would seem
        // present; looked up by abbreviation it is missing and gets inserted.
        const bool gefunden = stdTafelNachKuerzel(krz)
                                  ? nachKuerzel.contains(krz)
                                  : nachStatistik.contains(QString::fromUtf8(b.statistikKrz));
        // An abbreviation in use by another subject is not inserted a second time.
        if (gefunden || nachKuerzel.contains(krz))
            continue;
        const qint64 id = stdTafelNeueID(m_con, QStringLiteral("EigeneSchule_Faecher"));
        const QString bez = QString::fromUtf8(b.bezeichnung);
        if (id <= 0 ||
            !m_con.execute(
                QStringLiteral("insert into EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, ZeugnisBez, "
                               "UeZeugnisBez, StatistikKrz, IstSprache, Sortierung, NachprErlaubt, Sichtbar, "
                               "Aenderbar, Gewichtung, Zeugnisdatenquelle_ID, IstSchriftlich, "
                               "IstSchriftlichBA, AufZeugnis) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?)"),
                {id, krz, bez, bez, bez, QString::fromUtf8(b.statistikKrz), QString::fromUtf8(b.istSprache),
                 b.sortierung, QStringLiteral("+"), QStringLiteral("+"), QStringLiteral("+"), 1,
                 b.zeugnisdatenquelle, QStringLiteral("-"), QStringLiteral("-"),
                 QString::fromUtf8(b.aufZeugnis)}))
            return fehler();
        e.neueFaecher << krz;
    }
    // Subjects just inserted are not in the hashes yet; without this second reading they would be
    // missing from the new timetables.
    if (!faecherLesen())
        return fehler();

    db::ResultSet jahrgaenge;
    if (!m_con.select(
            QStringLiteral("select ID, ASDJahrgang from EigeneSchule_Jahrgaenge order by Sortierung, ID"),
            jahrgaenge))
        return fehler();
    for (const QVariantList &jg : std::as_const(jahrgaenge.rows)) {
        const qint64 jgId = jg.value(0).toLongLong();
        const QString asd = jg.value(1).toString().trimmed();
        const Tafel *tafel = nullptr;
        for (const Tafel &t : Tafeln())
            if (asd == QLatin1String(t.asdJahrgang))
                tafel = &t;
        // Skips grade levels outside "01" to "04" and those that already have a timetable.
        if (!tafel || jahrgaengeMitTafel.contains(jgId))
            continue;
        const QString code = QLatin1String(tafel->code);
        const qint64 tafelId = stdTafelNeueID(m_con, QStringLiteral("Stundentafel"));
        const QString name = QStringLiteral("Stundentafel ") + code;
        // The row stores the table's code, "E1" for grade level "01", whereas the check at the
        // start reads ASDJahrgang from the grade level itself.
        if (tafelId <= 0 ||
            !m_con.execute(
                QStringLiteral("insert into Stundentafel (ID, Bezeichnung, Jahrgang_ID, ASDJahrgang, SGL, "
                               "Sichtbar, Sortierung) values (?, ?, ?, ?, ?, ?, ?)"),
                {tafelId, name, jgId, code, QStringLiteral("***"), QStringLiteral("+"), tafel->sortierung}))
            return fehler();
        jahrgaengeMitTafel.insert(jgId);
        e.neueTafeln << name;
        for (int i = 0; i < Faecher().size(); ++i) {
            const QString krz = Faecher().at(i);
            const qint64 fach = stdTafelNachKuerzel(krz) ? nachKuerzel.value(krz) : nachStatistik.value(krz);
            // value() gives 0 for an unknown subject, for instance when its abbreviation was taken
            // by a subject with another code. The timetable is then created without that row.
            if (fach <= 0)
                continue;
            // Subjects with 0 hours, such as SG, LE and RS, get their row too.
            const qint64 id = stdTafelNeueID(m_con, QStringLiteral("Stundentafel_Faecher"));
            if (id <= 0 ||
                !m_con.execute(
                    QStringLiteral("insert into Stundentafel_Faecher (ID, Stundentafel_ID, Fach_ID, "
                                   "KursartAllg, WochenStd, EpochenUnterricht, Sortierung, "
                                   "Sichtbar) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {id, tafelId, fach, QStringLiteral("PUK"), tafel->stunden.value(i), QStringLiteral("-"),
                     sortierung.value(fach), QStringLiteral("+")}))
                return fehler();
        }
    }
    if (!trans.commit())
        return fehler();
    e.art = TStandardStundentafelErgebnis::Angelegt;
    return e;
}
