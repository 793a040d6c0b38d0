// The text export of a demo school of 2,000 students: twenty fields (three looked up by the
// server's SQL statements, two in catalogue tables) and the certificate columns of ten subjects
// through TTextExportLauf, against one bare SELECT of the same values with a hand-written formatting
// loop that writes the same kind of file. SQLite always, MariaDB when the test server runs. Prints
// the times and the ratio (goal: at most 3).

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/util/ansitextfile.h"
#include "exchange/textexport/textexportlauf.h"
#include "exchange/textexport/zeugnisexport.h"

namespace {

// schule() builds the demo school with this number and main puts it in the printed label, so both
// benchmarks and the text follow a change here.
constexpr int kStudents = 2000;

// Describes one export field of the table Schueler. The label comes first in the arguments but
// third in the initialiser, so keep the two orders apart when adding a field. fromUtf8 is needed
// because several labels hold umlauts. The four arguments with defaults end up as empty strings
// for a plain column.
TTextExportFeld feld(const char *anzeige, const char *name, const char *typ, const char *lookupFeld = "",
                     const char *sql = "", const char *werte = "", const char *ergebnis = "")
{
    return {QStringLiteral("Schueler"),    QString::fromUtf8(name),  QString::fromUtf8(anzeige),
            QString::fromUtf8(typ),        QString::fromUtf8(werte), QString::fromUtf8(ergebnis),
            QString::fromUtf8(lookupFeld), QString::fromUtf8(sql)};
}

// The order is the column order that BM_TextExport_Blank copies by hand, so a field added or moved
// here must be added or moved there too. Several database names occur twice (EMail, Klasse,
// Jahrgang_ID, StaatKrz). The label tells such fields apart, so each label has to be unique.
QList<TTextExportFeld> felder()
{
    // The last two texts of a field with fixed values are parallel lists split at semicolons:
    // "3;4" with "m;w" pairs 3 with m and 4 with w. The three fields with a SELECT correspond to
    // left joins in the hand-written statement, and the two codeDEStatis fields to its small hash
    // of countries.
    return {
        feld("Name", "Name", "S"),
        feld("Vorname", "Vorname", "S"),
        feld("Geburtsdatum", "Geburtsdatum", "D"),
        feld("Geschlecht", "Geschlecht", "I", "", "", "3;4", "m;w"),
        feld("Straße", "Strassenname", "S"),
        feld("Hausnummer", "HausNr", "S"),
        feld("PLZ", "PLZ", "S"),
        feld("E-Mail", "EMail", "S"),
        feld("Volljährig", "Volljaehrig", "B"),
        feld("Status", "Status", "I", "", "", "1;2;8;9", "Neu;Aktiv;Abschluss;Abgang"),
        feld("Klasse", "Klasse", "S"),
        feld("Jahrgang-ID", "Jahrgang_ID", "I"),
        feld("Aufnahme", "Aufnahmedatum", "D"),
        feld("Geburtsort", "Geburtsort", "S"),
        feld("Ohne Mail", "EMail", "S", "", "", "NULL"),
        feld("Klassenname", "Klasse", "S", "Bezeichnung", "select Bezeichnung from Klassen where Klasse=%"),
        feld("Jahrgang", "Jahrgang_ID", "S", "InternKrz",
             "select InternKrz from EigeneSchule_Jahrgaenge where ID=%"),
        feld("Wohnort", "Ort_ID", "S", "Bezeichnung", "select Bezeichnung from K_Ort where ID=%"),
        feld("Staat", "StaatKrz", "S", "mtblStaat.bezeichnung", "codeDEStatis="),
        feld("Staatsangehörigkeit", "StaatKrz", "S", "mtblStaat.staatsangehoerigkeit", "codeDEStatis=")};
}

// The order of the members matters, because they are destroyed from the bottom up: dm goes before
// the connection c, and c goes before the test schema and the directory that holds the database
// file.
struct Schule
{
    QTemporaryDir dir;
    std::unique_ptr<test::MariaDbTestSchema> maria;
    db::Connection c;
    rest::TDM_REST dm;
    // IDs of at most ten subjects. Both benchmarks read this one list, so they write the same
    // certificate columns in the same order.
    QList<int> faecher;
    // Stays false until the whole setup has run. The benchmarks check it before they touch the
    // other members.
    bool ok = false;
};

// Builds the school of a database kind on the first call and hands out the same object afterwards,
// so the cost of creating 2,000 students falls outside the timed loops and both benchmarks read
// identical data.
Schule &schule(int kind)
{
    static std::map<int, std::unique_ptr<Schule>> schulen;
    // A reference into the map: operator[] adds an empty pointer for a new kind, and the
    // assignment below fills that very entry.
    auto &slot = schulen[kind];
    if (!slot) {
        slot = std::make_unique<Schule>();
        Schule &s = *slot;
        ovrak::DemoOptions options;
        options.students = kStudents;
        // On failure the entry stays in the map with ok false, so a kind that could not be set up
        // is reported as skipped by each later call without another attempt.
        if (!benchschule::DemoSchuleAnlegen(kind, s.c, s.dir.path(), s.maria, options))
            return s;
        if (!s.dm.mtblStaat->isActive())
            s.dm.mtblStaat->open();
        // These two codes, 000 and 163, are the same ones the hand-written loop keeps in its hash
        // staaten. Change them together, or the two sides resolve different countries.
        s.dm.mtblStaat->appendRow(
            {1, "000", "deutschland", "deutsch", "Deutschland", QVariant(), QVariant()});
        s.dm.mtblStaat->appendRow({2, "163", "tuerkei", "türkisch", "Türkei", QVariant(), QVariant()});
        db::ResultSet rs;
        // The ID breaks ties between subjects with equal Sortierung, so the choice of the first
        // ten does not vary from run to run.
        s.c.select(QStringLiteral("select ID from EigeneSchule_Faecher order by Sortierung, ID"), rs);
        for (int i = 0; i < rs.rows.size() && i < 10; ++i)
            s.faecher << rs.rows.at(i).at(0).toInt();
        s.ok = true;
    }
    return *slot;
}

// Has the same filter and sort order as the hand-written SELECT, which keeps the two files
// comparable. The values for :S and :G are supplied in BM_TextExport and must equal the 2 and "-"
// bound in BM_TextExport_Blank.
const char *kListe = "select Schueler.* from Schueler where Schueler.Status=:S and Schueler.Geloescht=:G "
                     "order by Schueler.Klasse, Schueler.Name, Schueler.Vorname";

// state.range(0) is the database kind. The whole configuration is done before the loop, so the
// time covers the calls of ExportAusfuehren and not the setup of fields and settings.
void BM_TextExport(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    // Each iteration writes to the same path in this directory, which is deleted together with the
    // file when the function returns.
    QTemporaryDir ordner;
    TTextExportLauf lauf(&s.c);
    lauf.Felder = felder();
    lauf.Tabellenname = QStringLiteral("Schueler");
    lauf.Datenart = QStringLiteral("Schüler");
    // Gives the export the memory table mtblStaat, which the two country fields name in their
    // lookups and which schule() has filled.
    lauf.Kataloge = &s.dm;
    lauf.SchuelerAbfrage = {QString::fromLatin1(kListe),
                            {{QStringLiteral("S"), 2}, {QStringLiteral("G"), "-"}}};
    // Fields are selected by label, not by database name. Here all twenty are chosen, in list
    // order.
    for (const TTextExportFeld &f : lauf.Felder)
        lauf.Einstellungen.exportFelder << f.AnzeigeText;
    lauf.Einstellungen.ausgabedatei = QDir(ordner.path()).filePath(QStringLiteral("export.txt"));
    lauf.Einstellungen.zeugnis.aktiv = true;
    lauf.Einstellungen.zeugnis.faecher = s.faecher;
    // Two columns per subject: with ten subjects this makes twenty certificate columns, the number
    // that the inner loop of the hand-written version adds.
    lauf.Einstellungen.zeugnis.faecherFelder = {QStringLiteral("Note"), QStringLiteral("Kursart")};
    lauf.Einstellungen.zeugnis.abschnittFelder = {QStringLiteral("Konferenzdatum"),
                                                  QStringLiteral("FehlStunden")};
    TZeugnisExpOrt zeugnis(&s.c);
    lauf.Zeugnis = &zeugnis;
    bool mitZeugnis = true;
    for (auto _ : state) {
        // The export has to stand on the left of the &&. With the operands swapped, the iterations
        // after a fallback would skip the export and measure nothing.
        if (!lauf.ExportAusfuehren() && mitZeugnis) {
            // without the certificate columns where they cannot be prepared
            mitZeugnis = false;
            // The object and the flag are both withdrawn before the second attempt. mitZeugnis is
            // false from here on, so the fallback happens at most once, and the counter
            // "certificate" reports 0 for such a run.
            lauf.Zeugnis = nullptr;
            lauf.Einstellungen.zeugnis.aktiv = false;
            if (!lauf.ExportAusfuehren()) {
                state.SkipWithError(qPrintable(lauf.Meldung()));
                // SkipWithError does not end a range-based benchmark loop by itself, so the loop
                // must be left explicitly.
                break;
            }
        }
    }
    state.counters["lines"] = double(lauf.Zeilen().size());
    state.counters["certificate"] = mitZeugnis ? 1 : 0;
    state.counters["lookupErrors"] = double(lauf.Fehler().size());
}

// An empty text becomes a pair of quotes, not an empty field. text() handles that case itself
// before it calls this.
QString q(const QString &t)
{
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Null and blank values give an empty field without quotes, everything else a quoted text. For
// example " Am Markt; 3 " is trimmed, loses its semicolon to a space and comes out as "Am Markt
// 3" with two spaces inside.
QString text(const QVariant &v)
{
    QString s = v.isNull() ? QString() : v.toString().trimmed();
    // A semicolon would start a new column and a line break a new line, so both are turned into
    // spaces before the text is quoted.
    s.replace(QLatin1Char(';'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.isEmpty() ? QString() : q(s);
}

// The date 2008-03-07 becomes 07.03.2008. Null and values that do not convert to a date give an
// empty field, without quotes.
QString datum(const QVariant &v)
{
    const QDate d = v.isNull() ? QDate() : v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// One SELECT with the lookups joined and one of the certificate values, formatted by hand.
void BM_TextExport_Blank(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    QTemporaryDir ordner;
    const QString name = QDir(ordner.path()).filePath(QStringLiteral("blank.txt"));
    // The values are read below by position, so a column added in the middle shifts all the
    // indexes after it. S.StaatKrz (17) and S.ID (18) are not written themselves: they are the
    // keys into staaten and zeugnisse. The left joins keep students without a matching class, year
    // group or town, and the second condition on Klassen stops a class name used in several
    // Schuljahresabschnitte from multiplying the student's row.
    const QString sql = QStringLiteral(
        "select S.Name, S.Vorname, S.Geburtsdatum, S.Geschlecht, S.Strassenname, S.HausNr, S.PLZ, S.EMail, "
        "S.Volljaehrig, S.Status, S.Klasse, S.Jahrgang_ID, S.Aufnahmedatum, S.Geburtsort, K.Bezeichnung, "
        "J.InternKrz, O.Bezeichnung, S.StaatKrz, S.ID from Schueler S "
        "left join Klassen K on K.Klasse=S.Klasse and K.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID "
        "left join EigeneSchule_Jahrgaenge J on J.ID=S.Jahrgang_ID left join K_Ort O on O.ID=S.Ort_ID "
        "where S.Status=? and S.Geloescht=? order by S.Klasse, S.Name, S.Vorname");
    QHash<QString, QPair<QString, QString>> staaten{{QStringLiteral("000"), {"Deutschland", "deutsch"}},
                                                    {QStringLiteral("163"), {"Türkei", "türkisch"}}};
    // The certificate values: conference date, absences, grade and course kind of the ten subjects.
    const QString zeugnisSql = QStringLiteral(
        "select A.Schueler_ID, A.Konferenzdatum, A.SumFehlStd, A.SumFehlStdU, L.Fach_ID, L.NotenKrz, K.InternBez "
        "from SchuelerLernabschnittsdaten A join Schueler S on S.ID=A.Schueler_ID left join "
        "SchuelerLeistungsdaten L on L.Abschnitt_ID=A.ID left join EigeneSchule_Kursart K on "
        "K.Kursart=L.Kursart where A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and A.WechselNr=0 "
        "and S.Status=? and S.Geloescht=? order by L.ID");
    qsizetype zeilen = 0;
    for (auto _ : state) {
        // Both results are declared inside the loop, since fetching the rows is part of the work
        // that is compared.
        db::ResultSet rs, zs;
        if (!s.c.select(sql, rs, {2, QStringLiteral("-")}) ||
            !s.c.select(zeugnisSql, zs, {2, QStringLiteral("-")})) {
            state.SkipWithError(qPrintable(s.c.lastErrorText()));
            break;
        }
        struct Zeugnis
        {
            // Holds three finished columns in one string, already joined by semicolons: conference
            // date and the two absence sums.
            QString kopf;
            QHash<int, QPair<QString, QString>> faecher;
        };
        QHash<int, Zeugnis> zeugnisse;
        for (const QVariantList &r : zs.rows) {
            // The SELECT returns one row per subject, so a student comes up several times.
            // operator[] creates the entry at the first row and finds it again at the later ones.
            Zeugnis &z = zeugnisse[r.at(0).toInt()];
            // The three values belong to the Lernabschnitt and repeat in its rows, so the first
            // row is enough. The emptiness test works even when they are all null, because the
            // string then still holds its separators and quotes.
            if (z.kopf.isEmpty())
                z.kopf = datum(r.at(1)) + QLatin1Char(';') + q(r.at(2).toString()) + QLatin1Char(';') +
                         q(r.at(3).toString());
            // Fach_ID is null when the left join found no Leistungsdaten; the student then keeps
            // the head columns and gets no subject. With two rows for one subject the one with the
            // higher L.ID wins, because the rows are sorted by it and insert overwrites.
            if (!r.at(4).isNull())
                z.faecher.insert(r.at(4).toInt(), {r.at(5).toString(), r.at(6).toString()});
        }
        QStringList aus;
        aus.reserve(rs.rows.size() + 1);
        // A shortened heading, but it is a line like the others: the counter "lines" is the number
        // of students plus one.
        aus << QStringLiteral("\"Name\";\"Vorname\";...");
        for (const QVariantList &r : rs.rows) {
            // A null becomes 0 here and therefore ends up as "o" in the choice below, like any
            // number other than 3, 4 and 5.
            const int g = r.at(3).toInt();
            const QString st = r.at(9).toString();
            // For a code that is not in the hash, value() returns a pair of empty strings, so both
            // country columns stay empty.
            const auto staat = staaten.value(r.at(17).toString());
            // Column 7, the mail address, is used twice: once as text and once for the field "Ohne
            // Mail", which is "Ja" just for null. An empty but non-null address gives "Nein"
            // there.
            QStringList z{text(r.at(0)),
                          text(r.at(1)),
                          datum(r.at(2)),
                          q(g == 3   ? "m"
                            : g == 4 ? "w"
                            : g == 5 ? "d"
                                     : "o"),
                          text(r.at(4)),
                          text(r.at(5)),
                          text(r.at(6)),
                          text(r.at(7)),
                          r.at(8).toString() == u"+" ? QStringLiteral("Ja") : QStringLiteral("Nein"),
                          st == u"2" ? q(QStringLiteral("Aktiv")) : st,
                          text(r.at(10)),
                          r.at(11).toString(),
                          datum(r.at(12)),
                          text(r.at(13)),
                          r.at(7).isNull() ? QStringLiteral("Ja") : QStringLiteral("Nein"),
                          text(r.at(14)),
                          text(r.at(15)),
                          text(r.at(16)),
                          staat.first,
                          staat.second};
            const auto zg = zeugnisse.constFind(r.at(18).toInt());
            // The list gets one element here that stands for three columns once the line is
            // joined. The replacement for a student without certificate data has the same two
            // separators, so the columns behind it do not shift.
            z << (zg == zeugnisse.constEnd() ? QStringLiteral(";\"\";\"\"") : zg->kopf);
            for (int fach : s.faecher) {
                // A missing certificate or a missing subject gives an empty pair and so two quoted
                // empty fields. Each line thus has 20 + 3 + 2 x 10 = 43 columns when ten subjects
                // are chosen.
                const QPair<QString, QString> f =
                    zg == zeugnisse.constEnd() ? QPair<QString, QString>() : zg->faecher.value(fach);
                // The pair holds the grade first and the course kind second, and it is written in
                // reverse: course kind, then grade.
                z << q(f.second) << q(f.first);
            }
            aus << z.join(QLatin1Char(';'));
        }
        zeilen = aus.size();
        if (!util::AnsiTextFile::write(name, aus, util::TextEncoding::Utf8Bom)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.counters["lines"] = double(zeilen);
}

} // namespace

int main(int argc, char **argv)
{
    // The last argument is the goal from the head of the file, passed as text. Change both
    // together.
    return RunAgainstBare(argc, argv, "BM_TextExport", BM_TextExport, BM_TextExport_Blank,
                          "text export of " + std::to_string(kStudents) + " students, 20 fields", "export",
                          "3");
}
