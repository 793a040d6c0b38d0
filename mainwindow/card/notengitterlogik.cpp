/*
 * Holds the decisions and database writes behind the grade grid as free functions that keep no
 * state between calls. The first group turns plain values into a cell style, a text, a mode or a
 * teacher list and touches no database. KursUebernehmen changes fields of the dataset it is given
 * but does not post them, so saving stays with the caller. The last three functions write through
 * a connection, each in its own transaction, and return false with the connection's error text
 * when a statement or the commit fails.
 */
#include "mainwindow/card/notengitterlogik.h"

#include <QDateTime>
#include <QStringList>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "mainwindow/bearbeitbarkeit.h"

namespace mainwindow {

namespace {

// A field the dataset does not have is skipped silently, so the same take-over works on row sets
// with fewer columns.
void ngSetzen(db::Dataset &d, const char *name, const QVariant &wert)
{
    if (db::Field *f = d.findField(QString::fromLatin1(name)))
        f->setValue(wert);
}

// Gives "?,?,?" for 3. For 0 the text is empty and would leave "IN ()" in the statement, so the
// caller has to turn away an empty list first.
QString ngPlatzhalter(int n)
{
    QStringList p;
    for (int i = 0; i < n; ++i)
        p << QStringLiteral("?");
    return p.join(QLatin1Char(','));
}

} // namespace

// Field names are compared without regard to case. A field that matches none of the branches gets
// the default style, which leaves the grid's own look.
TNotenZellStil NotenZellStil(const QString &feld, const QString &notenKrz, int hochrechnung,
                             const QString &warnung, bool hatWarndatum, qint64 faecherFarbe)
{
    TNotenZellStil s;
    if (feld.compare(QLatin1String("NotenKrz"), Qt::CaseInsensitive) == 0 ||
        feld.compare(QLatin1String("Punkte"), Qt::CaseInsensitive) == 0) {
        static const QStringList schwach{QStringLiteral("4-"), QStringLiteral("5+"), QStringLiteral("5"),
                                         QStringLiteral("5-"), QStringLiteral("6")};
        // The sign of hochrechnung is tested before the grade itself, so a "5" with -1 turns grey
        // and italic and with 1 is underlined. Only with 0 does it become red and bold. "4-"
        // counts as weak, a plain "4" does not.
        if (hochrechnung < 0) {
            s.Schrift = Qt::gray;
            s.Kursiv = true;
        } else if (hochrechnung > 0) {
            s.Unterstrichen = true;
        } else if (schwach.contains(notenKrz.trimmed())) {
            s.Schrift = QColor(0xFF, 0, 0);
            s.Fett = true;
        }
    } else if (feld.compare(QLatin1String("Warnung"), Qt::CaseInsensitive) == 0) {
        // Only "+" colours the cell: green once a warning date exists, red while it is still
        // missing.
        if (warnung == QLatin1String("+"))
            s.Hintergrund = hatWarndatum ? QColor(0, 0x80, 0) : QColor(0xFF, 0, 0);
    } else if (feld.compare(QLatin1String("Fach_ID"), Qt::CaseInsensitive) == 0 ||
               feld.compare(QLatin1String("FachKrz"), Qt::CaseInsensitive) == 0) {
        if (faecherFarbe > 0)
            s.Hintergrund = FarbeAusBGR(quint32(faecherFarbe));
    }
    return s;
}

QString MarkierteFaecherIDsText(const QList<qint64> &fachIDs)
{
    if (fachIDs.isEmpty())
        return {};
    // Dashes on both sides of every number let a search for "-3-" find subject 3 without also
    // hitting 13 or 31.
    QString t = QStringLiteral("-");
    for (qint64 id : fachIDs)
        t += QString::number(id) + QLatin1Char('-');
    return t;
}

QString KursJahrgangText(int kurseJGUebergreifend, qint64 jahrgangId)
{
    switch (kurseJGUebergreifend) {
    case 2:
        return {};
    case 1:
        return QStringLiteral("-1");
    default:
        // Every value other than 1 and 2 ends here. A grade level of 0 or less gives the same
        // empty text as case 2.
        return jahrgangId > 0 ? QString::number(jahrgangId) : QString();
    }
}

void KursUebernehmen(db::Dataset &noten, const TKursDaten &kurs, const QString &kursart)
{
    // A course without a subject writes NULL rather than 0. Teacher and weekly hours below are
    // taken over as they come, so a NULL there replaces what the row had.
    ngSetzen(noten, "Fach_ID", kurs.Fach_ID > 0 ? QVariant(kurs.Fach_ID) : QVariant());
    ngSetzen(noten, "Fachlehrer_ID", kurs.Lehrer_ID);
    ngSetzen(noten, "Wochenstunden", kurs.WochenStd);
    if (kurs.Schulnr.isValid() && !kurs.Schulnr.isNull())
        ngSetzen(noten, "SchulNr", kurs.Schulnr);
    // The two kinds treat empty differently: an empty general kind clears KursartAllg, while an
    // empty kursart leaves the row's Kursart as it was.
    ngSetzen(noten, "KursartAllg", kurs.KursartAllg.isEmpty() ? QVariant() : QVariant(kurs.KursartAllg));
    if (!kursart.isEmpty())
        ngSetzen(noten, "Kursart", kursart);
}

TTLModus TeilleistungenModus(bool darf, bool lehrerListeLeer, bool istAdmin, int tlModus)
{
    if (!darf || lehrerListeLeer)
        return TTLModus::NurLesen;
    // The condition reads as (istAdmin || tlModus != 0), since ?: binds weaker than ||. An
    // administrator therefore gets Voll even with tlModus 0.
    return istAdmin || tlModus != 0 ? TTLModus::Voll : TTLModus::Vorbereitete;
}

QString TeilleistungenModusText(TTLModus modus)
{
    switch (modus) {
    case TTLModus::NurLesen:
        return QStringLiteral("Bearbeitung nicht möglich");
    case TTLModus::Voll:
        return QStringLiteral("Teilleistungen anlegen/bearbeiten");
    case TTLModus::Vorbereitete:
        // Leaves the switch for the return below it, so the function also has a result for a value
        // outside the enumeration.
        break;
    }
    return QStringLiteral("Es können nur vorbereitete Teilleistungen bearbeitet werden");
}

QList<qint64> TeilleistungsLehrer(qint64 fachlehrer, qint64 zusatzkraft, const QList<qint64> &kursLehrer)
{
    QList<qint64> l;
    auto dazu = [&l](qint64 id) {
        // Drops missing teachers (0 or less) and repeats while keeping the order of arrival: 5, 0
        // and {7, 5} give 5, 7.
        if (id > 0 && !l.contains(id))
            l << id;
    };
    dazu(fachlehrer);
    dazu(zusatzkraft);
    for (qint64 id : kursLehrer)
        dazu(id);
    return l;
}

bool MarkierteFaecherLoeschen(db::Connection &c, const QList<qint64> &leistungsIDs, bool strukturErlaubt,
                              bool gesperrt, QString *fehler)
{
    // When the lock is on and the right is missing too, the message names the lock.
    if (!strukturErlaubt || gesperrt) {
        if (fehler)
            *fehler = gesperrt
                          ? QStringLiteral("Die Noteneingabe ist gesperrt, es werden keine Fächer gelöscht.")
                          : QStringLiteral("Sie haben kein Recht, Fächer dieses Abschnitts zu löschen.");
        return false;
    }
    // Nothing marked counts as success, and no transaction is opened.
    if (leistungsIDs.isEmpty())
        return true;
    QVariantList ids;
    for (qint64 id : leistungsIDs)
        ids << id;
    // Only question marks are put into the SQL text. The IDs themselves are bound, and the same
    // list serves all three statements because each contains the placeholder group once.
    const QString in = ngPlatzhalter(int(ids.size()));
    // The && chain stops at the first failing statement, so the commit is reached only after all
    // three deletes went through. A row whose Kurs_ID is NULL matches no membership, because NULL
    // equals nothing in the join condition.
    db::Transaction t(c);
    // The memberships of the rows' courses go first: afterwards nothing tells which course a row had.
    const bool ok =
        c.execute(
            QStringLiteral("DELETE FROM Kurs_Schueler WHERE EXISTS (SELECT 1 FROM SchuelerLeistungsdaten L "
                           "JOIN SchuelerLernabschnittsdaten A ON A.ID=L.Abschnitt_ID WHERE L.ID IN (%1) "
                           "AND L.Kurs_ID=Kurs_Schueler.Kurs_ID AND A.Schueler_ID=Kurs_Schueler.Schueler_ID)")
                .arg(in),
            ids) &&
        c.execute(QStringLiteral("DELETE FROM SchuelerEinzelleistungen WHERE Leistung_ID IN (%1)").arg(in),
                  ids) &&
        c.execute(QStringLiteral("DELETE FROM SchuelerLeistungsdaten WHERE ID IN (%1)").arg(in), ids) &&
        t.commit();
    if (!ok && fehler)
        *fehler = c.lastErrorText();
    return ok;
}

bool FachFehlzeitEintragen(db::Connection &c, qint64 abschnittId, qint64 fachId, const TFachFehlzeit &f,
                           QString *fehler)
{
    // Applied to the first and last lesson only; FehlStd is stored as given, 0 included.
    auto stunde = [](int s) { return s == 0 ? QVariant() : QVariant(s); };
    db::Transaction t(c);
    const bool ok =
        c.execute(QStringLiteral(
                      "insert into SchuelerFehlstunden (Abschnitt_ID,Datum,Fach_ID,FehlStd,VonStd,BisStd,"
                      "Entschuldigt) values (?,?,?,?,?,?,?)"),
                  {abschnittId, f.Datum.isValid() ? QVariant(f.Datum) : QVariant(), fachId, f.FehlStd,
                   stunde(f.VonStd), stunde(f.BisStd), f.Entschuldigt}) &&
        t.commit();
    if (!ok && fehler)
        *fehler = c.lastErrorText();
    return ok;
}

bool FachFoerdermassnahmeAnlegen(db::Connection &c, qint64 abschnittId, const QVariant &lehrerId,
                                 const QString &faecher, const QString &guid, QString *fehler)
{
    // Today at midnight, taken once so that the creation and change dates of the new row are
    // equal.
    const QDateTime heute(QDate::currentDate(), QTime(0, 0));
    db::Transaction t(c);
    const bool ok =
        c.execute(QStringLiteral("insert into SchuelerFoerderempfehlungen (GU_ID,Abschnitt_ID,DatumAngelegt,"
                                 "Lehrer_ID,DatumAenderungTessil,Faecher) values (?,?,?,?,?,?)"),
                  {guid, abschnittId, heute, lehrerId, heute, faecher}) &&
        t.commit();
    if (!ok && fehler)
        *fehler = c.lastErrorText();
    return ok;
}

} // namespace mainwindow
