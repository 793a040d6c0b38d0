// The statistics export in mode 4 (the total check: school, subjects, teachers, courses and
// students) over a demo Gymnasium of 5,000 students on SQLite, into a fresh copy of the
// statistics template each time, against a hand-written loop of the same reads and inserts:
// every statement prepared once, the inserts of each table in one transaction. Prints the times
// and the ratio (goal: at most 1.5; aim: under 10 s).

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "core/util/messagedialog.h"
#include "demoversion.h"
#include "exports/statistics/sdbexport.h"

namespace {

constexpr int kStudents = 5000;

// The folder comes before the connection, so the connection is destroyed first and the database
// file can go with the folder. sja is the school's current term and schulNr its number, both read
// from EigeneSchule.
struct Schule
{
    QTemporaryDir dir;
    std::unique_ptr<test::MariaDbTestSchema> maria;
    db::Connection c;
    int sja = 0, schulNr = 0;
    bool ok = false;
};

// Writing the demo school takes minutes; the file is kept in the temp folder between runs, under
// the generator's version and today's date (the demo's terms and dates follow today).
QString demoCache()
{
    // Version, number of students and day are all in the name, so a change in one of them leads to
    // a new file instead of reusing one that no longer fits.
    return QDir::temp().filePath(QStringLiteral("tessil-bench-statistik-%1-%2-%3.sqlite")
                                     .arg(QStringLiteral(TESSIL_DEMO_VERSION))
                                     .arg(kStudents)
                                     .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
}

// Opens a private copy in ordner, never the cached file itself. Without a cache the school is
// generated in ordner as demo.sqlite and then copied to the cache; with one the copy goes the
// other way. The later export can thus not alter the cache.
bool demoOeffnen(db::Connection &c, const QString &ordner)
{
    const QString datei = ordner + QStringLiteral("/demo.sqlite");
    const QString cache = demoCache();
    if (!QFile::exists(cache)) {
        ovrak::DemoOptions options;
        options.students = kStudents;
        std::unique_ptr<test::MariaDbTestSchema> maria;
        db::Connection neu;
        if (!benchschule::DemoSchuleAnlegen(0, neu, ordner, maria, options))
            return false;
        // The connection is closed before the copy so that the file on disk is complete.
        neu.close();
        // Copied under another name first, so that a broken run leaves no half file behind.
        const QString teil = cache + QStringLiteral(".teil");
        // QFile::copy refuses to overwrite, so a leftover from an aborted run has to go first.
        QFile::remove(teil);
        // The rename comes last and gives the file its final name only once it is complete. A
        // failure is merely reported: the generated file in ordner is still there and this run
        // continues with it, while the next one generates again.
        if (!QFile::copy(datei, teil) || !QFile::setPermissions(teil, QFile::ReadOwner | QFile::WriteOwner) ||
            !QFile::rename(teil, cache)) {
            std::fprintf(stderr, "demo cache %s not written\n", qPrintable(cache));
            QFile::remove(teil);
        }
    }
    // After generating, datei already exists and nothing is copied; this copy is for the run that
    // found a cache.
    if (!QFile::exists(datei) && !QFile::copy(cache, datei))
        return false;
    QFile::setPermissions(datei, QFile::ReadOwner | QFile::WriteOwner);
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = datei;
    return c.open(p);
}

// Keeps one school per database kind for both benchmarks. The slot is filled before the work
// starts, so a failure is remembered as ok = false and the costly creation is not tried a second
// time.
Schule &schule(int kind)
{
    static std::map<int, std::unique_ptr<Schule>> schulen;
    auto &slot = schulen[kind];
    if (!slot) {
        slot = std::make_unique<Schule>();
        Schule &s = *slot;
        // The statistics file is SQLite; the school database is measured on SQLite alone.
        if (kind != 0)
            return s;
        if (!demoOeffnen(s.c, s.dir.path()))
            return s;
        db::ResultSet rs;
        // rows.first() below needs a row, so an empty table counts as a failure as well.
        if (!s.c.select(QStringLiteral("select Schuljahresabschnitts_ID, SchulNr from EigeneSchule"), rs) ||
            rs.rows.isEmpty())
            return s;
        s.sja = rs.rows.first().value(0).toInt();
        s.schulNr = rs.rows.first().value(1).toInt();
        s.ok = true;
    }
    return *slot;
}

QString vorlage()
{
    return QStringLiteral(TESSIL_BINARY_DIR "/exports/Vorlagen/StatistikDB.sqlite");
}

// Puts a new copy of the template in place and opens it. The old connection is closed first
// because its file is deleted, and the deletion is needed because QFile::copy does not overwrite.
// Each iteration therefore inserts into empty ground instead of the previous result.
bool frisch(const QString &datei, db::Connection &sdb)
{
    sdb.close();
    QFile::remove(datei);
    if (!QFile::copy(vorlage(), datei))
        return false;
    QFile::setPermissions(datei, QFile::ReadOwner | QFile::WriteOwner);
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = datei;
    return sdb.open(p);
}

void BM_Statistik(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    // Answers each message box without a user, since a waiting dialog would stop the run: yes
    // wherever that button is offered, otherwise the default result for the buttons shown.
    util::SetMessageDialogHandler([](const QString &, int, int knoepfe, int) {
        return (knoepfe & util::mbYes) ? int(util::mrYes) : util::DefaultMessageDialogResult(knoepfe);
    });
    QTemporaryDir ordner;
    const QString datei = ordner.filePath(QStringLiteral("StatistikDB.sqlite"));
    db::Connection sdb;
    for (auto _ : state) {
        // Copying and opening the template is kept out of the measured time, as in the
        // hand-written benchmark.
        state.PauseTiming();
        if (!frisch(datei, sdb)) {
            state.SkipWithError("template");
            // Leaves by break and not by return, so that the message handler is still reset after
            // the loop.
            break;
        }
        state.ResumeTiming();
        TSDB_ExpOrt exp(&s.c, QStringLiteral("GY"), s.sja, s.schulNr, &sdb);
        exp.HatSII = true;
        // The question for the mode is answered with 4, the same mode that ExpOrtieren is called
        // with. Any other return value counts as an aborted export and its reason becomes the
        // benchmark's error.
        exp.ZahlenFrage = [](const QStringList &, bool, bool) -> std::optional<QString> {
            return QStringLiteral("4");
        };
        if (exp.ExpOrtieren(4) != QLatin1String("4")) {
            state.SkipWithError(qPrintable(exp.Abbruchgrund));
            break;
        }
    }
    // The handler applies to the whole process, so it is taken back before another benchmark runs.
    util::SetMessageDialogHandler({});
    // Counts the students in the file of the last iteration, which is still open here; a glance
    // shows whether the export wrote anything.
    state.counters["rows"] = sdb.scalar(QStringLiteral("select count(*) from SDB_SCHUELER")).toDouble();
}

// The same reads and inserts written out by hand.
class Blank
{
public:
    // Keeps references to both connections, which must outlive the object. The school number is
    // turned into text once, since it goes into each inserted row.
    Blank(db::Connection &schul, db::Connection &sdb, int sja, int schulNr)
        : m_c(schul), m_sdb(sdb), m_sja(sja), m_nr(QString::number(schulNr))
    {
    }

    // Finds the current year and the terms of the year before, then runs the parts in a fixed
    // order. The first part that fails ends the run, and the caller reads the error from the
    // connections.
    bool lauf()
    {
        db::ResultSet rs;
        if (!m_c.select(QStringLiteral("select * from Schuljahresabschnitte order by Jahr, Abschnitt"), rs))
            return false;
        int jahr = 0;
        // Looks up the year of the current term; the term's ID is taken from the first column.
        for (const QVariantList &z : rs.rows)
            if (z.value(0).toInt() == m_sja)
                jahr = z.value(rs.indexOf(QStringLiteral("Jahr"))).toInt();
        QVariantList vorjahr;
        // Collects all terms of the year before: for 2025 those of 2024. The select sorts by year
        // and section, so the last entry is the latest term, which schueler relies on.
        for (const QVariantList &z : rs.rows)
            if (z.value(rs.indexOf(QStringLiteral("Jahr"))).toInt() == jahr - 1)
                vorjahr << z.value(0);
        return zahlen(vorjahr) && schuleUndFaecher() && lehrer() && kurse() && schueler(vorjahr);
    }

private:
    // Returns null after printing the statement and the error, so callers have to test the result
    // before use.
    std::unique_ptr<db::Statement> prep(db::Connection &c, const QString &sql)
    {
        auto st = c.prepare(sql);
        if (!st)
            std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(c.lastErrorText()));
        return st;
    }
    // Gives "?,?,?" for 3 and an empty text for 0. The latter leads to IN (), which SQLite accepts
    // as a list that matches nothing.
    static QString marken(qsizetype n)
    {
        QStringList m;
        for (qsizetype i = 0; i < n; ++i)
            m << QStringLiteral("?");
        return m.join(QLatin1Char(','));
    }
    // Runs the two counts for their reading time; only their success matters here. The values go
    // in as "-" first and then the terms, in the order of the question marks.
    bool zahlen(const QVariantList &vorjahr)
    {
        QVariantList w{QStringLiteral("-")};
        w << vorjahr;
        return m_c.scalar(QStringLiteral(
                              "SELECT COUNT(ID) FROM Schueler WHERE Status in (2,6) AND Geloescht=? AND "
                              "Schuljahresabschnitts_ID=?"),
                          {QStringLiteral("-"), m_sja})
                   .isValid() &&
               m_c.scalar(QStringLiteral(
                              "SELECT COUNT(S.ID) FROM Schueler S WHERE S.Status in (8,9) AND S.Geloescht=? "
                              "AND S.Schuljahresabschnitts_ID IN (%1)")
                              .arg(marken(vorjahr.size())),
                          w)
                   .isValid();
    }
    bool schuleUndFaecher()
    {
        db::ResultSet f;
        // The transaction starts only after the subjects are read, and a single commit at the end
        // covers all rows.
        if (!m_c.select(QStringLiteral("select * from EigeneSchule_Faecher"), f) || !m_sdb.begin())
            return false;
        auto ins =
            prep(m_sdb, QStringLiteral("insert into SDB_FAECHER (ID,STATISTIKKRZ,UNTERRICHTSSPRACHE,FACHKRZ,"
                                       "SCHUL_NR) values (?,?,?,?,?)"));
        if (!ins)
            return false;
        for (const QVariantList &z : f.rows) {
            ins->reset();
            ins->bindAll({z.value(0), z.value(f.indexOf(QStringLiteral("StatistikKrz"))), QStringLiteral("D"),
                          z.value(f.indexOf(QStringLiteral("FachKrz"))), m_nr});
            if (!ins->exec())
                return false;
        }
        return m_sdb.commit();
    }
    // Reads the rows and writes each into the table, in one transaction.
    bool kopieren(const QString &sql, const QVariantList &werte, const QString &insert,
                  const std::function<QVariantList(const db::ResultSet &, const QVariantList &)> &zeile)
    {
        // All rows are in memory before the first insert, so reading the school and writing the
        // statistics do not overlap.
        db::ResultSet rs;
        if (!m_c.select(sql, rs, werte) || !m_sdb.begin())
            return false;
        auto ins = prep(m_sdb, insert);
        if (!ins)
            return false;
        for (const QVariantList &z : rs.rows) {
            const QVariantList w = zeile(rs, z);
            // An empty list from zeile means that this row is left out, not that something failed;
            // kurse uses it for courses and teachers that do not count.
            if (w.isEmpty())
                continue;
            ins->reset();
            ins->bindAll(w);
            if (!ins->exec())
                return false;
        }
        return m_sdb.commit();
    }
    // An index outside the row yields an invalid QVariant instead of an access beyond the list.
    static QVariant feld(const db::ResultSet &rs, const QVariantList &z, const char *name)
    {
        return z.value(rs.indexOf(QString::fromLatin1(name)));
    }
    // Cuts a timestamp to its date part and turns it around: "2008-03-09T00:00:00" becomes
    // "09.03.2008". What is not a date, such as a null, becomes empty text.
    static QString datum(const QVariant &v)
    {
        const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    bool lehrer()
    {
        const QString plus = QStringLiteral("+");
        // The start of today serves for both strict comparisons, so a term of office must have
        // begun before it and end after it.
        const QDateTime heute = QDate::currentDate().startOfDay();
        db::ResultSet leitung;
        if (!m_c.select(QStringLiteral("select * from Schulleitung where Von<? and Bis>?"), leitung,
                        {heute, heute}))
            return false;
        // One function per teacher. If several rows are current for the same person, the last one
        // read replaces the others.
        QHash<qint64, int> funktion;
        for (const QVariantList &z : leitung.rows)
            funktion.insert(feld(leitung, z, "LehrerID").toLongLong(), feld(leitung, z, "LeitungsfunktionID").toInt());
        const bool ok = kopieren(
            QStringLiteral("select L.ID, L.Nachname, L.Vorname, L.Kuerzel, L.LIDKrz, L.Geburtsdatum, "
                           "L.Geschlecht, L.SerNr, L.StaatKrz,L.Statistik, L.DatumZugang, L.GrundZugang, "
                           "L.DatumAbgang, L.GrundAbgang, A.StammschulNr,A.PflichtstdSoll, "
                           "A.Rechtsverhaeltnis, A.Beschaeftigungsart, A.Einsatzstatus from K_Lehrer L, "
                           "LehrerAbschnittsdaten A where L.Sichtbar=? and L.Statistik=? and "
                           "A.Lehrer_ID=L.ID and A.Schuljahresabschnitts_ID=? order by L.ID"),
            {plus, plus, m_sja},
            QStringLiteral("insert into SDB_LEHRER (ID,NACHNAME,VORNAME,KUERZEL,LIDKRZ,GEBURTSDATUM,"
                           "GESCHLECHT,SERIENNR,STAATSANGEHOERIGKEIT,RECHTSVERHAELTNIS,BESCHAEFTIGUNGSART,"
                           "EINSATZSTATUS,Statistik,PFLICHTSTDSOLL,ZUGANGSDATUM,ABGANGSDATUM,SCHULLEITUNG,"
                           "STAMMSCHUL_NR,SCHUL_NR) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            [&](const db::ResultSet &rs, const QVariantList &z) {
                // Teachers without a function get 0 from the hash. Only 1 and 2 are written, as
                // text; 0, 3 and the like leave the column null. The numbers passed to value() are
                // positions in the select list above, so a column added there shifts them.
                const int f = funktion.value(z.value(0).toLongLong());
                return QVariantList{z.value(0), z.value(1), z.value(2), z.value(3), z.value(4),
                                    datum(z.value(5)), z.value(6), z.value(7).toString().toUpper(), z.value(8),
                                    z.value(16), z.value(17), z.value(18), QStringLiteral("1"),
                                    z.value(15).toDouble(), datum(z.value(10)), datum(z.value(12)),
                                    f == 1 || f == 2 ? QVariant(QString::number(f)) : QVariant(),
                                    feld(rs, z, "StammschulNr"), m_nr};
            });
        if (!ok)
            return false;
        // One table of qualifications: target, source, alias, target columns, and in a and b the
        // two source fields. It lets one loop copy all three tables.
        struct Befaehigung
        {
            const char *tabelle, *quelle, *alias, *spalten, *a, *b;
        };
        const Befaehigung befaehigungen[] = {
            {"SDB_LEHRERLEHRAMT", "LehrerLehramt", "LL", "LEHRAMTKRZ,LEHRAMTANERKENNUNGKRZ", "LehramtKrz",
             "LehramtAnerkennungKrz"},
            {"SDB_LEHRERLEHRAMTFACHR", "LehrerLehramtFachr", "LLF", "FACHRKRZ,FACHRANERKENNUNGKRZ,LEHRAMTKRZ",
             "FachrKrz", "FachrAnerkennungKrz"},
            {"SDB_LEHRERLEHRAMTLEHRBEF", "LehrerLehramtLehrbef", "LLL",
             "LEHRBEFKRZ,LEHRBEFANERKENNUNGKRZ,LEHRAMTKRZ", "LehrbefKrz", "LehrbefAnerkennungKrz"},
        };
        for (const Befaehigung &b : befaehigungen) {
            // Two commas mean three target columns. The third, LEHRAMTKRZ, has no source field and
            // gets "*", so the insert has five values. The first table has one comma and four
            // values.
            const bool stern = QByteArray(b.spalten).count(',') == 2;
            // The alias is inserted in all places of %1; the source table stands in %2 just once.
            if (!kopieren(QStringLiteral("select %1.* from %2 %1, K_Lehrer L where %1.Lehrer_ID=L.ID and "
                                         "L.Sichtbar=? and L.Statistik=?")
                              .arg(QString::fromLatin1(b.alias), QString::fromLatin1(b.quelle)),
                          {plus, plus},
                          QStringLiteral("insert into %1 (LEHRER_ID,%2,SCHUL_NR) values (?,?,?,%3?)")
                              .arg(QString::fromLatin1(b.tabelle), QString::fromLatin1(b.spalten),
                                   stern ? QStringLiteral("?,") : QString()),
                          [&](const db::ResultSet &rs, const QVariantList &z) {
                              QVariantList w{feld(rs, z, "Lehrer_ID"), feld(rs, z, b.a), feld(rs, z, b.b)};
                              if (stern)
                                  w << QStringLiteral("*");
                              w << m_nr;
                              return w;
                          }))
                return false;
        }
        // Describes a table of hours by reason. Target and source columns are named separately
        // because their spelling differs.
        struct Stunden
        {
            const char *tabelle, *quelle, *grund, *grundQuelle, *stunden, *stundenQuelle;
        };
        const Stunden stunden[] = {
            {"SDB_LEHRERMEHRLEISTUNG", "LehrerMehrleistung", "MEHRLEISTUNGSGRUNDKRZ", "MehrleistungsgrundKrz",
             "MEHRLEISTUNGSTD", "MehrleistungStd"},
            {"SDB_LEHRERMINDERLEISTUNG", "LehrerEntlastung", "ENTLASTUNGSGRUNDKRZ", "EntlastungsgrundKrz",
             "ENTLASTUNGSTD", "EntlastungStd"},
            {"SDB_NICHTUNTERRICHTLICHETAETIGKEIT", "LehrerAnrechnung", "ANRECHNUNGSGRUNDKRZ",
             "AnrechnungsgrundKrz", "ANRECHNUNGSTD", "AnrechnungStd"},
        };
        for (const Stunden &s : stunden)
            if (!kopieren(QStringLiteral("select A.Lehrer_ID, LM.* from %1 LM, LehrerAbschnittsdaten A, "
                                         "K_Lehrer L where L.Sichtbar=? and L.Statistik=? and A.Lehrer_ID=L.ID "
                                         "and A.Schuljahresabschnitts_ID=? and LM.Abschnitt_ID=A.ID")
                              .arg(QString::fromLatin1(s.quelle)),
                          {plus, plus, m_sja},
                          QStringLiteral("insert into %1 (LEHRER_ID,%2,%3,SCHUL_NR) values (?,?,?,?)")
                              .arg(QString::fromLatin1(s.tabelle), QString::fromLatin1(s.grund),
                                   QString::fromLatin1(s.stunden)),
                          [&](const db::ResultSet &rs, const QVariantList &z) {
                              return QVariantList{z.value(0), feld(rs, z, s.grundQuelle),
                                                  feld(rs, z, s.stundenQuelle).toDouble(), m_nr};
                          }))
                return false;
        return true;
    }
    bool kurse()
    {
        db::ResultSet l;
        if (!m_c.select(QStringLiteral("select ID, Kuerzel, Statistik, Sichtbar from K_Lehrer"), l))
            return false;
        // Maps a teacher's ID to the short name; presence in the hash alone decides whether a
        // course is taken over.
        QHash<qint64, QVariant> kuerzel; // the teachers that count
        for (const QVariantList &z : l.rows)
            if (z.value(2).toString() == QLatin1String("+") && z.value(3).toString() == QLatin1String("+"))
                kuerzel.insert(z.value(0).toLongLong(), z.value(1));
        return kopieren(QStringLiteral("select * from Kurse where Schuljahresabschnitts_ID=? order by ID"), {m_sja},
                        QStringLiteral("insert into SDB_KURSE (ID,KURSNAME,FACH_ID,WOCHENSTD,WOCHENSTDKL,"
                                       "LEHRER_ID,LEHRERKRZ,SCHUL_NR) values (?,?,?,?,?,?,?,?)"),
                        [&](const db::ResultSet &rs, const QVariantList &z) {
                            const qint64 lid = feld(rs, z, "Lehrer_ID").toLongLong();
                            const double kl = feld(rs, z, "WochenstdKL").toDouble();
                            // Leaves out courses with under half an hour in WochenstdKL and those
                            // whose teacher is not in the hash.
                            if (kl < 0.5 || !kuerzel.contains(lid))
                                return QVariantList();
                            // WochenStd is rounded to whole hours, 2.5 becoming 3, while
                            // WochenstdKL keeps its fraction.
                            return QVariantList{feld(rs, z, "ID"), feld(rs, z, "KurzBez"), feld(rs, z, "Fach_ID"),
                                                qRound64(feld(rs, z, "WochenStd").toDouble()), kl, lid,
                                                kuerzel.value(lid), m_nr};
                        }) &&
               kopieren(QStringLiteral("select KL.*, K.WochenStd from KursLehrer KL, Kurse K where "
                                       "KL.Kurs_ID=K.ID and K.Schuljahresabschnitts_ID=?"),
                        {m_sja},
                        QStringLiteral("insert into SDB_KURSELEHRER (KURS_ID,LEHRER_ID,ANTEIL,SCHUL_NR) values "
                                       "(?,?,?,?)"),
                        [&](const db::ResultSet &rs, const QVariantList &z) {
                            // Here the hours come from the joined course and have to be above 0,
                            // and the teacher tested is the one of the KursLehrer row.
                            if (feld(rs, z, "WochenStd").toDouble() <= 0 ||
                                !kuerzel.contains(feld(rs, z, "Lehrer_ID").toLongLong()))
                                return QVariantList();
                            return QVariantList{feld(rs, z, "Kurs_ID"), feld(rs, z, "Lehrer_ID"),
                                                feld(rs, z, "Anteil").toDouble(), m_nr};
                        });
    }
    bool schueler(const QVariantList &vorjahr)
    {
        // Inserted into both halves of the UNION, which must have the same columns. The loop
        // further down reads them by position, for example 3 for the status, 12 for the town and
        // 20 for the school division, so the order is fixed.
        const QString felder = QStringLiteral(
            "S.ID, S.Vorname, S.Name, S.Status, S.Geschlecht, S.Religion_ID, S.Geburtsdatum, S.Aussiedler, "
            "S.StaatKrz, S.StaatKrz2, S.Strassenname, S.HausNr, S.Ort_ID, S.Einschulungsjahr, "
            "S.Aufnahmedatum, "
            "S.LSSchulNr, S.Entlassart, S.Entlassdatum, A.Jahrgang_ID, A.Fachklasse_ID, "
            "A.ASDSchulgliederung");
        // Follows the question marks through the UNION: deletion mark and current term for the
        // first half, then the deletion mark and the terms of the previous year for the second.
        QVariantList w{QStringLiteral("-"), m_sja, QStringLiteral("-")};
        w << vorjahr;
        db::ResultSet rs;
        if (!m_c.select(QStringLiteral(
                            "SELECT %1 FROM Schueler S, SchuelerLernabschnittsdaten A WHERE S.Status in "
                            "(2,6) AND S.Geloescht=? AND S.Schuljahresabschnitts_ID=? AND A.Schueler_ID=S.ID "
                            "AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND A.WechselNr=0 "
                            "UNION SELECT %1 FROM Schueler S, SchuelerLernabschnittsdaten A WHERE S.Status "
                            "in (8,9) AND S.Geloescht=? AND S.Schuljahresabschnitts_ID in (%2) AND "
                            "A.Schueler_ID=S.ID AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID "
                            "AND A.WechselNr=0")
                            .arg(felder, marken(vorjahr.size())),
                        rs, w))
            return false;
        // lookups once
        QHash<qint64, QString> foerder, faecher;
        // true for visible teachers with the statistics mark. An unknown or hidden teacher is not
        // in the hash, and value() then gives false as well.
        QHash<qint64, bool> lehrer;
        db::ResultSet l;
        if (!m_c.select(QStringLiteral("select ID, StatistikKrz from K_Foerderschwerpunkt"), l))
            return false;
        for (const QVariantList &z : l.rows)
            foerder.insert(z.value(0).toLongLong(), z.value(1).toString());
        if (!m_c.select(
                QStringLiteral("select ID, FachKrz, StatistikKrz, IstSprache, Leitfach_ID, Leitfach2_ID from "
                               "EigeneSchule_Faecher"),
                l))
            return false;
        // Keeps the statistics code, column 2, which is what the test for project courses needs
        // later.
        for (const QVariantList &z : l.rows)
            faecher.insert(z.value(0).toLongLong(), z.value(2).toString());
        if (!m_c.select(QStringLiteral(
                            "select ID, Kuerzel, LIDKrz, Statistik, Sichtbar from K_Lehrer where Sichtbar=?"),
                        l, {QStringLiteral("+")}))
            return false;
        for (const QVariantList &z : l.rows)
            lehrer.insert(z.value(0).toLongLong(), z.value(3).toString() == QLatin1String("+"));

        // The plus sign before Schuljahresabschnitts_ID changes no value but keeps SQLite from
        // using an index on that column, so the search can go by student instead of through a
        // whole term.
        auto akt =
            prep(m_c, QStringLiteral("select * from SchuelerLernabschnittsdaten where (Hochrechnung=0 or "
                                     "Hochrechnung is null) and WechselNr=0 and Schueler_ID=? and "
                                     "+Schuljahresabschnitts_ID=?"));
        // May find several terms of the previous year. They are sorted by section in descending
        // order, and since eine takes just the first row, the latest term is the one that counts.
        auto vo =
            prep(m_c, QStringLiteral(
                          "select L.Klassen_ID, L.Jahrgang_ID, J.ASDJahrgang, L.ASDSchulgliederung, "
                          "L.Fachklasse_ID,L.VersetzungKrz,L.OrgFormKrz, L.Klassenart, "
                          "L.Foerderschwerpunkt_ID, L.Foerderschwerpunkt2_ID, "
                          "L.Schwerbehinderung,L.RefPaed from SchuelerLernabschnittsdaten L, "
                          "EigeneSchule_Jahrgaenge J, Schuljahresabschnitte SJA where (L.Hochrechnung=0 "
                          "or L.Hochrechnung is null) and L.WechselNr=0 and L.Schueler_ID=? and "
                          "L.Schuljahresabschnitts_ID in (%1) and SJA.ID=L.Schuljahresabschnitts_ID "
                          "and J.ID=L.Jahrgang_ID order by SJA.Abschnitt desc")
                          .arg(marken(vorjahr.size())));
        auto religion = prep(m_c, QStringLiteral("select StatistikKrz from K_Religion where ID=?"));
        auto ort = prep(m_c, QStringLiteral("select ID, PLZ, Bezeichnung, Land from K_Ort where ID=?"));
        auto jg =
            prep(m_c, QStringLiteral("select ASDJahrgang, SekStufe from EigeneSchule_Jahrgaenge where ID=?"));
        auto mm = prep(m_c, QStringLiteral("select Kurztext, DatumVon, DatumBis from SchuelerMerkmale where "
                                           "Schueler_ID=?"));
        auto ks = prep(m_c, QStringLiteral("select SchulNr_SIM from K_Schule where SchulNr=?"));
        auto kl =
            prep(m_c, QStringLiteral("select ID, Klasse, ASDKlasse, AdrMerkmal from Klassen where ID=?"));
        auto klL = prep(m_c, QStringLiteral("select L.ID, L.LIDKrz from K_Lehrer L, KlassenLehrer KL where "
                                            "KL.Klassen_ID=? and L.ID=KL.Lehrer_ID and KL.Reihenfolge=1"));
        // Joins the subject so that a row without one is dropped. The plus sign before the term
        // column has the same purpose as in the statement akt.
        auto ld = prep(
            m_c, QStringLiteral("select L.ID, L.Fach_ID, L.Fachlehrer_ID, L.Kursart, L.Kurs_ID, "
                                "L.Wochenstunden, L.SchulNr, L.Zusatzkraft_ID,L.WochenstdZusatzkraft, "
                                "F.IstSprache, F.StatistikKrz from SchuelerLeistungsdaten L, "
                                "SchuelerLernabschnittsdaten A, EigeneSchule_Faecher F where A.Schueler_ID=? "
                                "and (A.Hochrechnung=0 or A.Hochrechnung is null) and A.WechselNr=0 and "
                                "+A.Schuljahresabschnitts_ID=? and L.Abschnitt_ID=A.ID and F.ID=L.Fach_ID"));
        auto kurs = prep(m_c, QStringLiteral("select WochenstdKL from Kurse where ID=?"));
        // The student's own current term must be the one bound, so rows come back only for
        // students whose record still stands in that term. There is one row per examination
        // subject.
        auto abi = prep(
            m_c, QStringLiteral("select AF.Fach_ID, AB.Zugelassen, AB.PruefungBestanden, AB.Note, "
                                "AF.AbiFach from SchuelerAbiFaecher AF, SchuelerAbitur AB, Schueler S "
                                "where S.ID=? AND S.Schuljahresabschnitts_ID=? and AB.Schueler_ID=S.ID and "
                                "AF.Schueler_ID=S.ID and AF.AbiFach in (?,?,?,?) and S.Geloescht=? order by "
                                "AF.AbiFach"));
        // 26 columns; the list bound in the loop has to name its values in exactly this order.
        auto insS = prep(
            m_sdb, QStringLiteral("insert into SDB_SCHUELER (ID,SCHUL_NR,STATUS,GESCHLECHT,GEBURTSDATUM,"
                                  "AUSSIEDLER,STAATSANGEHOERIGKEIT,RELIGION,WOHNORTPLZ,WOHNORT,WOHNORTLAND,"
                                  "STRASSEHAUSNR,KLASSE,ASDKLASSE,TEILSTANDORT,GLIEDERUNG,AKTJAHRGANG,"
                                  "FOERDERSCHWERPUNKT1,TEILNAHMEBUSPROJEKT,KLASSENLEHRER,KLASSENLEHRER_ID,"
                                  "AUFNAHMEDATUM,VOJAHRGANG,VOVERSETZUNG,ZEUGNIS,TESSILVERSION) values "
                                  "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        auto insL = prep(
            m_sdb, QStringLiteral("insert into SDB_SCHUELERLEISTUNGSDATEN (ID,SCHUELER_ID,FACH_ID,KURSART,"
                                  "KURSARTALLG,FACHLEHRER_ID,KURS_ID,WOCHENSTUNDEN,SCHUL_NR) values "
                                  "(?,?,?,?,?,?,?,?,?)"));
        auto insA =
            prep(m_sdb, QStringLiteral("insert into SDB_SCHUELERABITURDATEN (SCHUELER_ID,PRUEFUNGSSTATUS,"
                                       "ABITURNOTE,FACH1_ID,FACH2_ID,FACH3_ID,FACH4_ID,SCHUL_NR) values "
                                       "(?,?,?,?,?,?,?,?)"));
        // One statement that could not be prepared ends the part before a transaction is opened or
        // a row written.
        if (!akt || !vo || !religion || !ort || !jg || !mm || !ks || !kl || !klL || !ld || !kurs || !abi ||
            !insS || !insL || !insA)
            return false;
        // Fetches at most the first row of a prepared statement. No row is no error: zeile is then
        // empty, and value() on it yields invalid variants that end up as null in the insert.
        // false means that the execution failed. The closing reset frees the statement for the
        // next student.
        const auto eine = [](db::Statement &st, const QVariantList &w, QVariantList &zeile) {
            st.reset();
            st.bindAll(w);
            if (!st.exec())
                return false;
            zeile.clear();
            if (st.next())
                for (int i = 0; i < st.columnCount(); ++i)
                    zeile << st.value(i);
            st.reset();
            return true;
        };
        // The latest term of the previous year, or 0 if the school has none; 0 switches the
        // examination data off for all students.
        const qint64 letzte = vorjahr.isEmpty() ? 0 : vorjahr.last().toLongLong();
        if (!m_sdb.begin())
            return false;
        QVariantList a, v, r, o, j, k, kt, x;
        // Positions in the select * of akt, not known beforehand. -1 stands for not looked up yet.
        int iJahrgang = -1, iKlasse = -1, iFoerder = -1;
        for (const QVariantList &s : rs.rows) {
            const QVariant id = s.value(0);
            if (!eine(*akt, {id, m_sja}, a))
                return false;
            // The columns are the same for each student, so they are searched by name only once
            // and reused as numbers afterwards.
            if (iJahrgang < 0)
                for (int i = 0; i < akt->columnCount(); ++i) {
                    const QString n = akt->column(i).name;
                    if (n.compare(QLatin1String("Jahrgang_ID"), Qt::CaseInsensitive) == 0)
                        iJahrgang = i;
                    else if (n.compare(QLatin1String("Klassen_ID"), Qt::CaseInsensitive) == 0)
                        iKlasse = i;
                    else if (n.compare(QLatin1String("Foerderschwerpunkt_ID"), Qt::CaseInsensitive) == 0)
                        iFoerder = i;
                }
            // The first value is the student, followed by the terms, as the question marks of vo
            // demand. Each lookup uses a key from the student's row, except jg, which needs the
            // year group just read into a.
            if (!eine(*vo, QVariantList{id} + vorjahr, v) || !eine(*religion, {s.value(5)}, r) ||
                !eine(*ort, {s.value(12)}, o) || !eine(*jg, {a.value(iJahrgang)}, j) ||
                !eine(*ks, {s.value(15)}, x))
                return false;
            // Read without eine because a student can have several marks and all of them have to
            // be looked at; one with the text "Bus" is enough.
            mm->reset();
            mm->bindAll({id});
            if (!mm->exec())
                return false;
            bool bus = false;
            while (mm->next())
                bus = bus || mm->value(0).toString() == QLatin1String("Bus");
            mm->reset();
            // Class and class teacher both hang on this ID from the current term record; a student
            // without a class gets nulls for both.
            const QVariant klasse = a.value(iKlasse);
            if (!eine(*kl, {klasse}, k) || !eine(*klL, {klasse}, kt))
                return false;
            insS->reset();
            // Some values are reshaped on the way: "+" becomes "1" and anything else "0", street
            // and house number are joined with a space and cut to 40 characters, and the class
            // code is cut to 3. The values from k, kt, j, o, r and v are null if their lookup
            // found no row.
            insS->bindAll({id,
                           m_nr,
                           s.value(3),
                           s.value(4),
                           s.value(6).toString(),
                           s.value(7).toString() == "+" ? "1" : "0",
                           s.value(8),
                           r.value(0),
                           o.value(1),
                           o.value(2),
                           o.value(3),
                           (s.value(10).toString() + QLatin1Char(' ') + s.value(11).toString()).left(40),
                           k.value(1),
                           k.value(2).toString().left(3),
                           k.value(3),
                           s.value(20),
                           j.value(0),
                           foerder.value(a.value(iFoerder).toLongLong()),
                           bus ? "1" : "0",
                           kt.value(1),
                           kt.value(0),
                           s.value(14).toString(),
                           v.value(2),
                           v.value(5),
                           s.value(16),
                           QStringLiteral("1.0.0.0")});
            if (!insS->exec())
                return false;
            const int status = s.value(3).toInt();
            // Subjects are written only for students with status 2 or 6; those with 8 or 9, taken
            // from the previous year, have just their own row and perhaps examination data.
            if (status == 2 || status == 6) {
                ld->reset();
                ld->bindAll({id, m_sja});
                if (!ld->exec())
                    return false;
                // The rows are collected and the statement reset before the course lookups and
                // inserts begin, so no read stays open meanwhile.
                QList<QVariantList> zeilen;
                while (ld->next()) {
                    QVariantList z;
                    for (int i = 0; i < ld->columnCount(); ++i)
                        z << ld->value(i);
                    zeilen << z;
                }
                ld->reset();
                for (const QVariantList &z : zeilen) {
                    // Wochenstunden is tested as a whole number, so rows with zero hours or
                    // without a value are left out.
                    if (z.value(5).toInt() <= 0)
                        continue;
                    // A row with a course counts only if the course has hours in WochenstdKL. A
                    // course that is not found gives an empty list, hence 0, and is skipped too.
                    // Rows without a course need no such test.
                    if (!z.value(4).isNull()) {
                        QVariantList w;
                        if (!eine(*kurs, {z.value(4)}, w))
                            return false;
                        if (w.value(0).toDouble() <= 0)
                            continue;
                    }
                    const qint64 lid = z.value(2).toLongLong();
                    // Subjects with the statistics code PX are written with the course type PJK,
                    // whatever type the row itself has.
                    const bool projekt = faecher.value(z.value(1).toLongLong()) == QLatin1String("PX");
                    insL->reset();
                    // The teacher is written only if marked true in the hash, otherwise the column
                    // stays null; the row itself is kept.
                    insL->bindAll({z.value(0), id, z.value(1),
                                   projekt ? QStringLiteral("PJK") : z.value(3).toString(),
                                   QStringLiteral("00"), lehrer.value(lid) ? QVariant(lid) : QVariant(),
                                   z.value(4), z.value(5).toInt(), m_nr});
                    if (!insL->exec())
                        return false;
                }
            }
            if (letzte > 0) {
                abi->reset();
                abi->bindAll({id, letzte, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                              QStringLiteral("4"), QStringLiteral("-")});
                if (!abi->exec())
                    return false;
                // Four empty values, one per examination subject. The round brackets matter: with
                // braces it would be a list holding the single number 4.
                QVariantList f(4);
                QString zugelassen, note;
                bool zeile = false;
                while (abi->next()) {
                    // Admission and grade belong to the examination and repeat in each joined row,
                    // so the first row is enough.
                    if (!zeile) {
                        zugelassen = abi->value(1).toString();
                        note = abi->value(3).toString();
                    }
                    zeile = true;
                    // The subject's number decides the column: AbiFach 3 goes to f[2] and so to
                    // FACH3_ID. A number that does not occur leaves its column null.
                    const int n = abi->value(4).toInt();
                    if (n >= 1 && n <= 4)
                        f[n - 1] = abi->value(0);
                }
                abi->reset();
                // Without a single subject row there is no examination record to write.
                if (zeile) {
                    insA->reset();
                    // "+" gives the status "1", everything else "3"; the decimal comma of the
                    // grade becomes a point, as in 2,3 to 2.3.
                    insA->bindAll({id, zugelassen == QLatin1String("+") ? "1" : "3", note.replace(',', '.'),
                                   f[0], f[1], f[2], f[3], m_nr});
                    if (!insA->exec())
                        return false;
                }
            }
        }
        // All students, subjects and examination rows go into this one commit; had each row its
        // own, SQLite would spend far more time on them.
        return m_sdb.commit();
    }

    db::Connection &m_c;
    db::Connection &m_sdb;
    int m_sja;
    QString m_nr;
};

// Times the hand-written run under the same conditions as the export: same school, same template,
// and the copying again outside the measured time.
void BM_Statistik_Blank(benchmark::State &state)
{
    Schule &s = schule(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no demo school on this database kind");
        return;
    }
    QTemporaryDir ordner;
    const QString datei = ordner.filePath(QStringLiteral("StatistikDB.sqlite"));
    db::Connection sdb;
    for (auto _ : state) {
        state.PauseTiming();
        if (!frisch(datei, sdb)) {
            state.SkipWithError("template");
            break;
        }
        state.ResumeTiming();
        Blank b(s.c, sdb, s.sja, s.schulNr);
        if (!b.lauf()) {
            // Reads fail on the school's connection and inserts on the statistics file, so the
            // texts of both are joined.
            state.SkipWithError(qPrintable(s.c.lastErrorText() + sdb.lastErrorText()));
            break;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Hands over both functions under one name together with the texts for the output. Both read
    // the database kind from the first benchmark argument; with a kind other than 0 they skip.
    return RunAgainstBare(argc, argv, "BM_Statistik", BM_Statistik, BM_Statistik_Blank,
                          "statistics mode 4 over " + std::to_string(kStudents) + " students", "export",
                          "1.5");
}
