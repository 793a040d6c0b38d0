// The learning-platform files of a demo Gymnasium with 2,000 students on a SQLite school file: the
// IServ student file and the Pellago LMS user file written by TLernplattformExporter, each against
// a hand-written loop over the same rows with the same statements prepared once, writing the same
// lines; and the Pellago sync document against its own look-ups run bare. Prints the absolute
// times and the ratios (goal: at most 1.5). With TESSIL_PELLAGO_AUSGABE=<file> the document is
// written there first.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>

#include <benchmark/benchmark.h>

#include "bench/benchschule.h"
#include "bench/ratioreporter.h"
#include "core/db/connection.h"
#include "exports/platform/lernplattformexporter.h"
#include "exports/platform/pellagoinhalt.h"

namespace platformbench {

// Times three exports of one demo school, each beside a bare counterpart, and prints the ratio of
// each pair. schule() builds the school on its first call and all six benchmark bodies share it;
// if that failed, ok stays false and each body skips itself. The counterparts of the two user
// files select the students once and fill in subjects and courses through prepared statements,
// while that of the sync document records the exporter's own queries and replays them. main
// registers the bodies under names it must repeat exactly when it asks the reporter for their
// times.
struct Schule
{
    QTemporaryDir dir;
    db::Connection c;
    bool ok = false;
    // Keys looked up in the finished school file; 0 means that none was found.
    int sja = 0, iserv = 0, lms = 0;
};

// The pointer is set before the school is written, so a failed attempt is kept too: later calls
// return the same object with ok false and do not try again.
Schule &schule()
{
    static std::unique_ptr<Schule> s;
    if (s)
        return *s;
    s = std::make_unique<Schule>();
    ovrak::DemoOptions o;
    o.students = 2000;
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    if (!benchschule::DemoSchuleSchreiben(s->c, s->dir.filePath(QStringLiteral("demo.sqlite")), o))
        return *s;
    s->sja = s->c.scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule")).toInt();
    s->iserv =
        s->c.scalar(QStringLiteral("select ID from Lernplattformen where Bezeichnung='IServ'")).toInt();
    s->lms =
        s->c.scalar(QStringLiteral("select ID from Lernplattformen where Bezeichnung='Pellago LMS'")).toInt();
    // toInt() turns a missing or null value into 0, so a single platform that is not in the file
    // makes the whole school unusable for every benchmark.
    s->ok = s->sja > 0 && s->iserv > 0 && s->lms > 0;
    return *s;
}

// A NULL column becomes an empty field in the written line.
QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Takes the rows without a Kurs_ID, while the inner join in kKurse takes only rows with one, so no
// row of SchuelerLeistungsdaten turns up in both lists.
const QString kKlassenunterricht = QStringLiteral(
    "select F.FachKrz from SchuelerLeistungsdaten D join EigeneSchule_Faecher F on F.ID=D.Fach_ID "
    "where D.Abschnitt_ID=? and D.Kurs_ID is null order by F.FachKrz");
const QString kKurse =
    QStringLiteral("select KU.KurzBez from SchuelerLeistungsdaten D join Kurse KU on KU.ID=D.Kurs_ID "
                   "where D.Abschnitt_ID=? order by KU.KurzBez");
// Ends with an open condition and a blank so that each caller can append its own. The first two
// placeholders are the platform and the Schuljahresabschnitts_ID, and the values of the appended
// conditions follow them. Both hand-written loops read the columns by number, 0 to 7, so their
// order must stay.
const QString kSchueler = QStringLiteral(
    "select S.ID, S.Vorname, S.Name, K.Klasse, J.ASDJahrgang, A.ID, S.EMail, P.CredentialID from Schueler S "
    "join SchuelerLernabschnittsdaten A on A.Schueler_ID=S.ID join EigeneSchule_Jahrgaenge J on "
    "J.ID=A.Jahrgang_ID "
    "join Klassen K on K.ID=A.Klassen_ID join SchuelerLernplattform P on P.SchuelerID=S.ID "
    "where P.LernplattformID=? and P.EinwilligungNutzung=1 and S.Geloescht='-' and "
    "A.Schuljahresabschnitts_ID=? ");

// Starts the file with the UTF-8 byte order mark and ends each line, the last one too, with CR LF.
void schreiben(const QString &datei, const QStringList &zeilen)
{
    QFile f(datei);
    f.open(QIODevice::WriteOnly);
    f.write("\xEF\xBB\xBF");
    for (const QString &z : zeilen)
        f.write((z + QStringLiteral("\r\n")).toUtf8());
}

// Returns the first column of every row found for one Abschnitt_ID, or an empty list. The caller's
// statement is used again for each student, so it has to be reset before new values are bound.
QStringList spalte(db::Statement &st, const QVariant &aid)
{
    QStringList out;
    st.reset();
    st.bindAll({aid});
    st.exec();
    while (st.next())
        out << text(st.value(0));
    return out;
}

void BM_IServ(benchmark::State &state)
{
    Schule &s = schule();
    if (!s.ok) {
        state.SkipWithError("no school");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        // A new exporter in each iteration, so its set-up and its own look-ups count in the time,
        // just as the hand-written loop prepares its statements anew each time.
        TLernplattformExporter e(s.c);
        e.SetLernplattformArt(lpIServ);
        e.LernplattformID = s.iserv;
        e.SJA_ID = s.sja;
        e.ExportGruppen = egSchueler;
        // Asks for class subjects and courses together, which the hand-written loop collects with
        // its two statements.
        e.Unterrichtsarten = uaKlasse | uaKurs;
        e.GruppenTrenner = QStringLiteral(" ");
        e.FeldnamenExportieren = true;
        e.Dateiname = s.dir.filePath(QStringLiteral("iserv.csv"));
        if (!e.Exportieren()) {
            state.SkipWithError("no file");
            return;
        }
        n = e.Anzahl();
    }
    state.counters["Zeilen"] = n;
}

void BM_IServHand(benchmark::State &state)
{
    Schule &s = schule();
    if (!s.ok) {
        state.SkipWithError("no school");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        db::ResultSet rs;
        // The values fill the placeholders from left to right: platform and term for kSchueler,
        // then the term once more and the status 2 for the conditions appended here.
        s.c.select(kSchueler + QStringLiteral("and S.Schuljahresabschnitts_ID=? and S.Status in (?) "
                                              "order by K.Klasse, S.Name, S.Vorname, S.ID, A.ID"),
                   rs, {s.iserv, s.sja, s.sja, 2});
        auto klassen = s.c.prepare(kKlassenunterricht), kurse = s.c.prepare(kKurse);
        QStringList zeilen{QStringLiteral("Import-ID;Vorname;Nachname;Klasse;Gruppen")};
        for (const QVariantList &r : rs.rows) {
            // Courses come first, each followed by the student's year, then subjects, each
            // followed by the class: course K1 and subject D for a student of year 05 in class 05A
            // give K1 05;D 05A.
            QStringList g;
            for (const QString &k : spalte(*kurse, r.value(5)))
                g << k + QLatin1Char(' ') + text(r.value(4));
            for (const QString &f : spalte(*klassen, r.value(5)))
                g << f + QLatin1Char(' ') + text(r.value(3));
            // The groups stand in quotes because they are joined with the same semicolon that
            // separates the fields.
            zeilen << text(r.value(0)) + QLatin1Char(';') + text(r.value(1)) + QLatin1Char(';') +
                          text(r.value(2)) + QLatin1Char(';') + text(r.value(3)) + QStringLiteral(";\"") +
                          g.join(QLatin1Char(';')) + QLatin1Char('"');
        }
        schreiben(s.dir.filePath(QStringLiteral("iserv_hand.csv")), zeilen);
        // The heading is the first entry of the list and does not count as a student.
        n = int(zeilen.size()) - 1;
    }
    state.counters["Zeilen"] = n;
}

void BM_LMS(benchmark::State &state)
{
    Schule &s = schule();
    if (!s.ok) {
        state.SkipWithError("no school");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        TLernplattformExporter e(s.c);
        e.SetLernplattformArt(lpPellagoLMS);
        e.LernplattformID = s.lms;
        e.SJA_ID = s.sja;
        // BM_LMSHand writes the same number in front of each idnumber, so a change has to be made
        // in both places.
        e.Schulnr = 123456;
        e.ExportGruppen = egSchueler;
        e.Unterrichtsarten = uaKlasse | uaKurs;
        e.Dateiname = s.dir.filePath(QStringLiteral("lms.csv"));
        if (!e.Exportieren()) {
            state.SkipWithError("no file");
            return;
        }
        n = e.Anzahl();
    }
    state.counters["Zeilen"] = n;
}

void BM_LMSHand(benchmark::State &state)
{
    Schule &s = schule();
    if (!s.ok) {
        state.SkipWithError("no school");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        db::ResultSet rs;
        s.c.select(kSchueler + QStringLiteral("and P.CredentialID is not null and S.Status in (?)"), rs,
                   {s.lms, s.sja, 2});
        auto klassen = s.c.prepare(kKlassenunterricht), kurse = s.c.prepare(kKurse);
        // Run once per student with the CredentialID from column 7, in addition to the two
        // statements for subjects and courses.
        auto cred = s.c.prepare(QStringLiteral(
            "select ID, Benutzername, Initialkennwort from CredentialsLernplattformen where ID=?"));
        QStringList zeilen{QStringLiteral("username;idnumber;firstname;lastname;email;password;profile_field_"
                                          "Lehrer_in;profile_field_Klasse")};
        for (const QVariantList &r : rs.rows) {
            cred->reset();
            cred->bindAll({r.value(7)});
            cred->exec();
            // A CredentialID without a matching row gives no line, so the file can have fewer
            // lines than the select has rows.
            if (!cred->next())
                continue;
            const QString benutzer = text(cred->value(1));
            // Starts with the class, then adds class and subject, then year and course, separated
            // by bars: 05A|05A-D|05-K1.
            QString gruppen = text(r.value(3));
            for (const QString &f : spalte(*klassen, r.value(5)))
                gruppen += QLatin1Char('|') + text(r.value(3)) + QLatin1Char('-') + f;
            for (const QString &k : spalte(*kurse, r.value(5)))
                gruppen += QLatin1Char('|') + text(r.value(4)) + QLatin1Char('-') + k;
            // A NULL address arrives here as an empty text and is replaced below by one made from
            // the user name. The eight entries that follow must keep the order of the heading.
            const QString mail = text(r.value(6));
            zeilen << QStringList{benutzer,
                                  QStringLiteral("123456-") + text(r.value(0)),
                                  text(r.value(1)),
                                  text(r.value(2)),
                                  mail.isEmpty() ? benutzer + QStringLiteral("@example.com") : mail,
                                  QString(),
                                  QStringLiteral("0"),
                                  gruppen}
                          .join(QLatin1Char(';'));
        }
        schreiben(s.dir.filePath(QStringLiteral("lms_hand.csv")), zeilen);
        n = int(zeilen.size()) - 1;
    }
    state.counters["Zeilen"] = n;
}

// The whole sync document of the school (students, teachers, companies, classes, courses of the
// term, departments, subjects, groups and every membership).
bool pellagoDokument(Schule &s, QByteArray &dokument, QString &fehler,
                     const std::function<void(const QString &, const QVariantList &)> &beobachter = {})
{
    TPellagoExport e(s.c);
    e.Schulnr = s.c.scalar(QStringLiteral("select SchulNr from EigeneSchule")).toInt();
    e.AktAuswahl = false;
    e.SLDaten = false;
    e.Uhr = [] { return QDateTime(QDate(2026, 12, 18), QTime(8, 0)); };
    // Empty by default. BM_PellagoHand passes a function here that receives the SQL text and the
    // values of each query.
    e.AbfrageBeobachter = beobachter;
    // The document is written from the data read just before, so the order is fixed, and the first
    // failure ends the chain. dokument is assigned only when both steps succeed.
    if (!e.SchulDatenLesen(TPellagoSchullisten{}, &fehler) || !e.DokumentSchreiben(&fehler))
        return false;
    dokument = e.Writer().Dokument();
    return true;
}

void BM_Pellago(benchmark::State &state)
{
    Schule &s = schule();
    if (!s.ok) {
        state.SkipWithError("no school");
        return;
    }
    QByteArray dokument;
    for (auto _ : state) {
        QString fehler;
        if (!pellagoDokument(s, dokument, fehler)) {
            state.SkipWithError(fehler.toStdString().c_str());
            return;
        }
    }
    state.counters["Bytes"] = double(dokument.size());
}

// The same look-ups with the same values, each statement prepared once, inside one read
// transaction, every value of every row written as an XML element.
void BM_PellagoHand(benchmark::State &state)
{
    Schule &s = schule();
    if (!s.ok) {
        state.SkipWithError("no school");
        return;
    }
    // Static because Google Benchmark calls this body again for each repetition. The exporter runs
    // once in full to record its queries, before the loop and so outside the timing.
    static QList<std::pair<QString, QVariantList>> abfragen;
    if (abfragen.isEmpty()) {
        QByteArray d;
        QString fehler;
        pellagoDokument(s, d, fehler,
                        [](const QString &sql, const QVariantList &w) { abfragen.append({sql, w}); });
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        // Keyed by the SQL text, so a query that returns with other values uses its statement
        // again. The map starts empty in every iteration, which keeps the preparing inside the
        // time.
        std::unordered_map<QString, std::unique_ptr<db::Statement>> vorbereitet;
        QByteArray dokument;
        QXmlStreamWriter x(&dokument);
        x.writeStartDocument();
        x.writeStartElement(QStringLiteral("enterprise"));
        // One transaction around all look-ups, so that SQLite need not take and release its read
        // lock for each statement.
        db::Transaction lesen(s.c);
        for (const auto &[sql, werte] : std::as_const(abfragen)) {
            // For a new text the map creates an empty pointer, which is filled just below; st
            // refers to the map's own entry, so the statement is kept there.
            std::unique_ptr<db::Statement> &st = vorbereitet[sql];
            if (!st)
                st = s.c.prepare(sql);
            st->reset();
            st->bindAll(werte);
            st->exec();
            while (st->next()) {
                x.writeStartElement(QStringLiteral("row"));
                // Every column is converted and written, a NULL as an empty element, so the cost
                // of reading and formatting each value is included.
                for (int i = 0; i < st->columnCount(); ++i)
                    x.writeTextElement(QStringLiteral("v"), text(st->value(i)));
                x.writeEndElement();
            }
        }
        x.writeEndDocument();
        bytes = dokument.size();
    }
    state.counters["Bytes"] = double(bytes);
    state.counters["Abfragen"] = double(abfragen.size());
}

} // namespace platformbench

int main(int argc, char **argv)
{
    using namespace platformbench;
    // With TESSIL_PELLAGO_AUSGABE=<file>, the sync document (a fixed clock) is written there first, to
    // compare two builds byte for byte.
    if (const char *datei = std::getenv("TESSIL_PELLAGO_AUSGABE")) {
        QByteArray dokument;
        QString fehler;
        QFile f(QString::fromLocal8Bit(datei));
        // The checks run from left to right, so the file is opened and truncated only once the
        // document is complete; if the export fails, an existing file keeps its content. The
        // benchmarks run in either case.
        if (!schule().ok || !pellagoDokument(schule(), dokument, fehler) ||
            !f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dokument) != dokument.size())
            std::fprintf(stderr, "cannot write %s: %s\n", datei, qPrintable(fehler));
    }
    benchmark::Initialize(&argc, argv);
    using Fall = std::pair<const char *, void (*)(benchmark::State &)>;
    // Iterations and repetitions become part of each run's name as /iterations:5/repeats:3. The
    // look-ups below spell out this suffix, so other counts here need the same change there.
    for (const Fall &f : {Fall{"BM_IServ", BM_IServ}, Fall{"BM_IServHand", BM_IServHand}, Fall{"BM_LMS", BM_LMS},
                          Fall{"BM_LMSHand", BM_LMSHand}, Fall{"BM_Pellago", BM_Pellago},
                          Fall{"BM_PellagoHand", BM_PellagoHand}})
        benchmark::RegisterBenchmark(f.first, f.second)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    using Paar = std::tuple<const char *, const char *, const char *>;
    for (const auto &[was, ours, bare] :
         {Paar{"IServ student file", "BM_IServ", "BM_IServHand"}, Paar{"LMS user file", "BM_LMS", "BM_LMSHand"},
          Paar{"Pellago document", "BM_Pellago", "BM_PellagoHand"}}) {
        const double a = reporter.fastest(std::string(ours) + "/iterations:5/repeats:3");
        const double b = reporter.fastest(std::string(bare) + "/iterations:5/repeats:3");
        // A pair is printed only if both sides have a time, which also keeps the division from
        // meeting a zero. 30 ms against 20 ms prints as 1.50, just within the goal.
        if (a > 0 && b > 0)
            std::printf(
                "%s, 2,000 students: exporter %.1f ms, hand-written loop %.1f ms, ratio %.2f (goal: at "
                "most 1.5)\n",
                was, a, b, a / b);
    }
    return 0;
}
