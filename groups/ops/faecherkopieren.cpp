/*
 * Copies a student's subject rows from one section to another and finds or creates the follow-up
 * course where a row has one. FaecherAusAbschnittHolen reads the options, resets the shared course
 * matcher and visits the students; for each, TFaecherHolenAbschnitte finds both sections and
 * TGruppenFachKopierer copies the rows. The copier keeps terms, school data and its insert
 * statement for the whole run, while the matcher keeps the courses, so that students of one course
 * can share its follow-up. The copier is also installed in a factory for use outside this action.
 */
#include "groups/ops/faecherkopieren.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include "core/db/connection.h"
#include "core/school/eigeneschule.h"
#include "core/util/schoolfunctions.h"
#include "exchange/fachpruefer.h"
#include "groups/gruppenoperationen.h"
#include "groups/ops/gruppenhilfen.h"
#include "groups/ops/mahnungfehlstunden.h"
#include "masterdata/jahrgangtester.h"
#include "masterdata/kurspruefer.h"
#include "signin/settings.h"

namespace groups {

namespace {

// Valid for the whole program, not for one copier. While it is on, a course of kind N is treated
// as kind K.
bool g_kursFortschreibungsartIgnorieren = false;

// A static inside a function is built on first use, so the setter works whatever the order in
// which static objects are initialised.
TMahnungAutomatischSetzen &mahnungAutomatisch()
{
    static TMahnungAutomatischSetzen fn = [](db::Connection &c, qint64 schuelerId, int sjaId) {
        return MahnungAutomatischSetzen(c, schuelerId, sjaId);
    };
    return fn;
}

QString kopText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// A number counts as filled even when it is 0, unlike in kopIdOderNull; a text of blanks counts as
// empty.
bool kopLeer(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return false; // a number's text is never empty
    case QMetaType::QString:
        // Looks at the text in place instead of copying it; the cast holds only because typeId has
        // just reported a QString.
        return QStringView(*static_cast<const QString *>(v.constData())).trimmed().isEmpty();
    default:
        return v.toString().trimmed().isEmpty();
    }
}

// For references 0 and null both mean none; a text that is no number becomes 0 in toInt and gives
// null too.
QVariant kopIdOderNull(const QVariant &v)
{
    return v.isNull() || v.toInt() == 0 ? QVariant() : QVariant(v.toInt());
}

// The comparison is exact, including upper case: LK1 gives "1", AK4 gives "4". Any other kind
// gives an empty text, which the insert stores as null.
QString kopAbiFach(const QString &kursart)
{
    if (kursart == QLatin1String("LK1"))
        return QStringLiteral("1");
    if (kursart == QLatin1String("LK2"))
        return QStringLiteral("2");
    if (kursart == QLatin1String("AB3") || kursart == QLatin1String("AK3"))
        return QStringLiteral("3");
    if (kursart == QLatin1String("AB4") || kursart == QLatin1String("AK4"))
        return QStringLiteral("4");
    return QString();
}

// The source columns the copy takes over.
const char *const kKopierSpalten =
    "ID, Fach_ID, Fachlehrer_ID, Kursart, Kurs_ID, Sortierung, VorherAbgeschl, Wochenstunden, NotenKrz, "
    "SchulNr, Zusatzkraft_ID, WochenstdZusatzkraft, AufZeugnis, Gewichtung, Lernentw";
// Positions within kKopierSpalten; a column added or moved there needs the same change here, or
// the copy reads the wrong value.
enum KopierSpalte {
    ksID,
    ksFach,
    ksFachlehrer,
    ksKursart,
    ksKurs,
    ksSortierung,
    ksVorherAbgeschl,
    ksWochenstunden,
    ksNotenKrz,
    ksSchulNr,
    ksZusatzkraft,
    ksWochenstdZusatzkraft,
    ksAufZeugnis,
    ksGewichtung,
    ksLernentw,
    ksAnzahl
};

} // namespace

void setKursFortschreibungsartIgnorieren(bool an)
{
    g_kursFortschreibungsartIgnorieren = an;
}

bool KursFortschreibungsartIgnorieren()
{
    return g_kursFortschreibungsartIgnorieren;
}

void setMahnungAutomatischSetzen(TMahnungAutomatischSetzen fn)
{
    mahnungAutomatisch() = std::move(fn);
}

// An empty function switches the step off and counts as success; otherwise a text that is not
// empty is the error.
QString MahnungAutomatischSetzenAusfuehren(db::Connection &con, qint64 schuelerId, int sjaId)
{
    return mahnungAutomatisch() ? mahnungAutomatisch()(con, schuelerId, sjaId) : QString();
}

struct TGruppenFachKopierer::Private
{
    db::Connection *con = nullptr;
    bool kursAngelegt = false;
    bool schuleGelesen = false;
    QString schulform;
    int anzJgsJahr = 1;
    QHash<int, QPair<int, int>> terme; // term -> (year, section)
    QSet<int> asdGesetzt;              // target terms whose courses have their ASD grade level
    std::unique_ptr<db::Statement> einfuegen;
    // The reason for a failure, which FaecherKopieren empties at its start and hands to the public
    // Fehler at its end.
    QString fehler;

    // Asks the database once in the copier's life. A missing row or a null leaves anzJgsJahr at 1.
    void schuleLesen()
    {
        if (schuleGelesen)
            return;
        db::ResultSet rs;
        if (con->select(QStringLiteral("select SchulformKrz, AnzJGS_Jahr from EigeneSchule"), rs) &&
            !rs.rows.isEmpty()) {
            schulform = kopText(rs.rows.at(0).at(0)).trimmed();
            anzJgsJahr = rs.rows.at(0).at(1).isNull() ? 1 : rs.rows.at(0).at(1).toInt();
        }
        schuleGelesen = true;
    }

    // A term that cannot be read is remembered as 0 and 0, so each ID is asked for only once.
    QPair<int, int> term(int sjaId)
    {
        auto it = terme.constFind(sjaId);
        if (it != terme.cend())
            return *it;
        db::ResultSet rs;
        QPair<int, int> ja{0, 0};
        if (con->select(QStringLiteral("select Jahr, Abschnitt from Schuljahresabschnitte where ID=?"), rs,
                        {sjaId}) &&
            !rs.rows.isEmpty())
            ja = {rs.rows.at(0).at(0).toInt(), rs.rows.at(0).at(1).toInt()};
        terme.insert(sjaId, ja);
        return ja;
    }
    // Makes terms comparable as one number: year 2023 with section 2 gives 20232, which lies
    // before 20241. The order holds while the section has one digit.
    int j10a(int sjaId)
    {
        const auto ja = term(sjaId);
        return ja.first * 10 + ja.second;
    }

    // Returns false so that bool methods can pass it on directly; int methods write the call
    // followed by -1. The text must not stay empty, because FaecherAusAbschnittHolen returns it as
    // its error and an empty one would count as success.
    bool fehlgeschlagen(const QString &meldung = QString())
    {
        fehler = meldung.isEmpty() ? con->lastErrorText() : meldung;
        if (fehler.isEmpty())
            fehler = QStringLiteral("Die Fächer konnten nicht kopiert werden.");
        return false;
    }
};

TGruppenFachKopierer::TGruppenFachKopierer(db::Connection *connection) : d(std::make_unique<Private>())
{
    d->con = connection;
}

TGruppenFachKopierer::~TGruppenFachKopierer() = default;

bool TGruppenFachKopierer::KursAngelegt() const
{
    return d->kursAngelegt;
}

// Fills the shared matcher with the courses of a term. A term the matcher already reports as
// present is not read again. False means a failed query, with the reason already stored.
bool TGruppenFachKopierer::KurseHolen(int sja_id, bool)
{
    TKursPruefer *pruefer = createKursPruefer();
    if (pruefer->JahrAbschnittVorhanden(sja_id))
        return true;
    db::ResultSet rs;
    if (!d->con->select(
            QStringLiteral("select ID, ZeugnisBez, Fortschreibungsart, Lehrer_ID, Jahrgaenge, KurzBez, "
                           "KursartAllg, WochenStd, Sortierung, Fach_ID, Jahrgang_ID, "
                           "Schuljahresabschnitts_ID, Schienen from Kurse where "
                           "Schuljahresabschnitts_ID=? order by ID"),
            rs, {sja_id}))
        return d->fehlgeschlagen();
    for (const QVariantList &r : std::as_const(rs.rows)) {
        // The first argument is the source course in FolgekursErmitteln; a course read from the
        // table has no known source, hence -1.
        pruefer->Add(-1, r.at(0).toInt(), r.at(11).toInt(), r.at(10).toInt(), r.at(9).toInt(),
                     r.at(8).toInt(), r.at(7).toInt(), kopText(r.at(6)), kopText(r.at(5)), kopText(r.at(4)),
                     r.at(3).toInt(), kopText(r.at(2)), kopText(r.at(1)));
        // The matcher does not take the rails; a continued course keeps them.
        if (TKursInfo *info = pruefer->KursInfoAusID(r.at(0).toInt()))
            info->Schienen = kopText(r.at(12));
    }
    return true;
}

// Gives the course in the target term that continues kursId: one the matcher finds, or else a new
// one with its further teachers. 0 means that there is none, for a course unknown to the matcher
// or a single grade level without a next one. -1 means a failure, on which the caller stops.
int TGruppenFachKopierer::FolgekursErmitteln(int kursId, int quellSJA, int zielSJA)
{
    TKursPruefer *pruefer = createKursPruefer();
    const TKursInfo *quelle = pruefer->KursInfoAusID(kursId);
    if (!quelle)
        return 0;
    const TKursInfo alt = *quelle; // Add below may move the records
    d->schuleLesen();
    const auto [j1, a1] = d->term(quellSJA);
    const auto [j2, a2] = d->term(zielSJA);
    // Decides whether the grade levels move up. With anzJgsJahr 1 only a later year counts, so
    // 2023/2 to 2024/1 moves up and 2023/1 to 2023/2 does not; with another value the change of
    // section counts, so the second case moves up as well.
    bool weiter = d->anzJgsJahr == 1 ? j1 < j2 : a1 != a2;
    // Kind B keeps its grade levels whatever the terms say.
    if (alt.Fortschreibungsart == QLatin1String("B"))
        weiter = false;

    QString liste = alt.Jahrgaenge;
    int einzeln = alt.Jahrgang_ID;
    QString asd;
    const QStringList teile = liste.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A list with one entry is treated as a single grade level, so that "7" in the list and 7 in
    // Jahrgang_ID lead to the same search and the same stored form.
    if (teile.size() == 1) {
        einzeln = teile.first().trimmed().toInt();
        liste.clear();
    }
    TJahrgangTester *tester = JahrgangTesterErzeugen(d->con, d->schulform);
    if (weiter) {
        if (!liste.isEmpty()) {
            QStringList naechste;
            for (const QString &t : liste.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                // Entries without a next grade level drop out: if 5 leads to 6 and 7 leads
                // nowhere, "5,7" becomes "6".
                const int n = tester->NaechsterJahrgangID(t.trimmed().toInt());
                if (n > 0)
                    naechste << QString::number(n);
            }
            liste = naechste.join(QLatin1Char(','));
            einzeln = 0;
        } else if (einzeln != 0) {
            const int n = tester->NaechsterJahrgangID(einzeln);
            if (n <= 0)
                return 0;
            einzeln = n;
            // Takes no argument and so belongs to the grade level of the call just before; the
            // order of the two must stay.
            asd = tester->NaechsterASDJahrgang();
        }
    } else if (liste.isEmpty() && einzeln != 0) {
        asd = kopText(d->con->scalar(
            QStringLiteral("select ASDJahrgang from EigeneSchule_Jahrgaenge where ID=?"), {einzeln}));
    }

    QString name = alt.KursBez;
    const QString alterZusatz = QStringLiteral("_%1_%2").arg(j1).arg(a1);
    // A name that ends in the old term gets the new one: "M1_2023_2" becomes "M1_2024_1". Other
    // names are kept as they are.
    if (name.endsWith(alterZusatz))
        name = name.left(name.indexOf(alterZusatz)) + QStringLiteral("_%1_%2").arg(j2).arg(a2);

    // Searches with the values the new course would have, after grade levels and name were moved
    // on. A hit here is what lets many students share one follow-up course.
    const int gefunden = pruefer->KursID_Ermitteln(kursId, zielSJA, einzeln, alt.Fach_ID, alt.WochenStd, name,
                                                   alt.Kursart, liste, alt.Lehrer_ID, true);
    if (gefunden >= 1)
        return gefunden;

    // Read before the insert, so that a failed read does not leave a new course without its
    // further teachers.
    db::ResultSet lehrer;
    if (!d->con->select(QStringLiteral("select Lehrer_ID, Anteil from KursLehrer where Kurs_ID=?"), lehrer,
                        {kursId}))
        return -1;
    // The leader keeps his share of the lesson, as the further teachers keep theirs; without one
    // the course's hours are his, as the course object posts them. Without it the new term's
    // teacher hours and statistics would leave the course out.
    QVariant leiterStd = d->con->scalar(QStringLiteral("select WochenstdKL from Kurse where ID=?"), {kursId});
    if (leiterStd.isNull())
        leiterStd = alt.WochenStd;
    // Stored as K in the new course, which can then be continued later without the switch.
    QString fortschreibung = alt.Fortschreibungsart;
    if (fortschreibung == QLatin1String("N") && g_kursFortschreibungsartIgnorieren)
        fortschreibung = QStringLiteral("K");
    auto ins = d->con->prepare(QStringLiteral(
        "insert into Kurse (Schuljahresabschnitts_ID, KurzBez, Jahrgang_ID, ASDJahrgang, Jahrgaenge, "
        "Fach_ID, KursartAllg, WochenStd, WochenstdKL, Lehrer_ID, Schienen, Fortschreibungsart, ZeugnisBez, "
        "Sortierung) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    if (!ins)
        return -1;
    // A course is stored with either one grade level or a list, and the other column becomes null;
    // the ASD grade level goes only with a single one. The values follow the order of the columns
    // above.
    const bool mitEinzeln = einzeln > 0;
    ins->bindAll({zielSJA, name, mitEinzeln ? QVariant(einzeln) : QVariant(),
                  mitEinzeln && !asd.isEmpty() ? QVariant(asd) : QVariant(),
                  !mitEinzeln && !liste.isEmpty() ? QVariant(liste) : QVariant(), alt.Fach_ID,
                  alt.Kursart.isEmpty() ? QVariant() : QVariant(alt.Kursart), alt.WochenStd, leiterStd,
                  alt.Lehrer_ID > 0 ? QVariant(alt.Lehrer_ID) : QVariant(),
                  alt.Schienen.isEmpty() ? QVariant() : QVariant(alt.Schienen),
                  fortschreibung.isEmpty() ? QVariant() : QVariant(fortschreibung),
                  alt.ZeugnisBez.isEmpty() ? QVariant() : QVariant(alt.ZeugnisBez),
                  alt.Sortierung > 0 ? QVariant(alt.Sortierung) : QVariant()});
    // This error is kept by the statement and is taken from there. The other -1 returns leave the
    // text empty, and the caller then uses the connection's last error.
    if (!ins->exec()) {
        d->fehler = ins->error().message;
        return -1;
    }
    // The key this insert was given.
    const int neu = int(ins->lastInsertId());
    if (neu <= 0)
        return -1;
    // Set before the teachers are copied, so that FaecherKopieren still completes the ASD grade
    // level if that step fails.
    d->kursAngelegt = true;
    for (const QVariantList &l : std::as_const(lehrer.rows))
        if (!d->con->execute(
                QStringLiteral("insert into KursLehrer (Kurs_ID, Lehrer_ID, Anteil) values (?, ?, ?)"),
                {neu, l.at(0), l.at(1)}))
            return -1;
    // Registered as stored, so that another source course with the same data finds it.
    pruefer->Add(kursId, neu, zielSJA, einzeln, alt.Fach_ID, alt.Sortierung, alt.WochenStd, alt.Kursart, name,
                 liste, alt.Lehrer_ID, fortschreibung, alt.ZeugnisBez);
    if (TKursInfo *info = pruefer->KursInfoAusID(neu))
        info->Schienen = alt.Schienen;
    return neu;
}

// Checks the input, lets kopieren do the work and then completes the courses of the target term.
// The result is the number of rows inserted, or -1 with the reason in Fehler. Equal sections give
// 0, also with a text in Fehler.
int TGruppenFachKopierer::FaecherKopieren(const TFachKopierInfo &alt, const TFachKopierInfo &neu, bool,
                                          bool PruefeFaecher, bool ForceCopyK, bool ForceCopyF,
                                          bool FNurWennLeer)
{
    Fehler.clear();
    d->fehler.clear();
    if (alt.Abschnitt_ID == neu.Abschnitt_ID) {
        Fehler = QStringLiteral("Sie haben als Ursprung und Ziel den gleichen Abschnitt gewählt");
        return 0;
    }
    if (!d->con || !d->con->isOpen()) {
        Fehler = QStringLiteral("Keine Verbindung zur Datenbank");
        return -1;
    }
    // The flag is lowered to see whether this call creates a course and afterwards joined with its
    // old value, so KursAngelegt answers for the copier's whole life.
    const bool vorherAngelegt = d->kursAngelegt;
    d->kursAngelegt = false;
    int kopiert = kopieren(alt, neu, PruefeFaecher, ForceCopyK, ForceCopyF, FNurWennLeer);
    const bool angelegt = d->kursAngelegt;
    d->kursAngelegt = vorherAngelegt || angelegt;
    // Courses of the target term learn their ASD grade level, whatever happened above: once per
    // term for the courses found, again only after this copier created one.
    if ((angelegt || !d->asdGesetzt.contains(neu.Schuljahresabschnitts_ID)) &&
        !d->con->execute(
            QStringLiteral("update Kurse set ASDJahrgang=(select J.ASDJahrgang from "
                           "EigeneSchule_Jahrgaenge J where J.ID=Kurse.Jahrgang_ID) where "
                           "Kurse.Schuljahresabschnitts_ID=? and Kurse.Jahrgang_ID is not null and "
                           "Kurse.ASDJahrgang is null"),
            {neu.Schuljahresabschnitts_ID}) &&
        kopiert >= 0) {
        // Reached only when the copy went well and the update failed. The test on kopiert stands
        // last in the condition, so the update also runs after a failed copy, whose own error text
        // is then kept.
        d->fehlgeschlagen();
        kopiert = -1;
    }
    // After a failure the term is not marked, so the next call for it tries the update again.
    if (kopiert >= 0)
        d->asdGesetzt.insert(neu.Schuljahresabschnitts_ID);
    if (kopiert < 0)
        Fehler = d->fehler;
    return kopiert;
}

// Picks the source rows, then decides for each one whether it is taken and with which course, and
// inserts it. The warning step runs once at the end, when all rows are in place. Each failure
// leaves at once with -1.
int TGruppenFachKopierer::kopieren(const TFachKopierInfo &alt, const TFachKopierInfo &neu, bool PruefeFaecher,
                                   bool ForceCopyK, bool ForceCopyF, bool FNurWennLeer)
{
    db::Connection &con = *d->con;
    if (FNurWennLeer) {
        const QVariant n =
            con.scalar(QStringLiteral("select count(*) from SchuelerLeistungsdaten where "
                                      "Abschnitt_ID=? and (Hochrechnung=0 or Hochrechnung is null)"),
                       {neu.Abschnitt_ID});
        // An invalid count is a failed query, not an empty section; taken as 0 it would let the
        // copy go ahead.
        if (!n.isValid())
            return d->fehlgeschlagen(), -1;
        if (n.toInt() > 0)
            return 0;
    }
    d->schuleLesen();
    JahrgangTesterErzeugen(d->con, d->schulform);
    // Both terms are needed before the loop: the source term for the kind of each row's course,
    // the target term for the search for follow-up courses. KurseHolen has already stored the
    // reason for a failure.
    if (!KurseHolen(alt.Schuljahresabschnitts_ID) || !KurseHolen(neu.Schuljahresabschnitts_ID))
        return -1;
    TKursPruefer *pruefer = createKursPruefer();

    const bool jahrWechsel =
        d->term(alt.Schuljahresabschnitts_ID).first != d->term(neu.Schuljahresabschnitts_ID).first;
    const bool gleicherSchueler = alt.Schueler_ID == neu.Schueler_ID;
    const bool gleicherTerm = alt.Schuljahresabschnitts_ID == neu.Schuljahresabschnitts_ID;
    const bool zielFrueher = d->j10a(neu.Schuljahresabschnitts_ID) < d->j10a(alt.Schuljahresabschnitts_ID);
    const bool bk = d->schulform == QLatin1String("BK") || d->schulform == QLatin1String("SB");

    // Only the rows of the kind asked for are read: the others are never taken.
    QLatin1String nurArt;
    // With equal flags no filter is needed: both on take all rows, both off take none in the loop
    // below. A subject list overrides the flags, so all rows must be read for it.
    if (alt.Faecher.isEmpty() && ForceCopyK != ForceCopyF)
        nurArt = ForceCopyK ? QLatin1String(" and Kurs_ID is not null and Kurs_ID<>0")
                            : QLatin1String(" and (Kurs_ID is null or Kurs_ID=0)");
    db::ResultSet quelle;
    if (!con.select(QStringLiteral("select %1 from SchuelerLeistungsdaten where Abschnitt_ID=? and "
                                   "(Hochrechnung=0 or Hochrechnung is null)%2 order by ID")
                        .arg(QLatin1String(kKopierSpalten), nurArt),
                    quelle, {alt.Abschnitt_ID}))
        return d->fehlgeschlagen(), -1;
    QList<QVariantList> zeilen;
    for (const QVariantList &r : std::as_const(quelle.rows)) {
        const bool mitKurs = !kopIdOderNull(r.at(ksKurs)).isNull();
        bool nehmen;
        // The list holds each ID between minus signs, so that "-12-" matches neither subject 2 nor
        // subject 123.
        if (!alt.Faecher.isEmpty())
            nehmen = alt.Faecher.contains(QLatin1Char('-') + r.at(ksFach).toString() + QLatin1Char('-'));
        else
            nehmen = (ForceCopyK && mitKurs) || (ForceCopyF && !mitKurs);
        if (nehmen)
            zeilen << r;
    }

    TFachPruefer fachPruefer;
    // The program's setting turns the test for duplicates on even when the caller did not ask for
    // it.
    const bool doppeltVermeiden = TessilSettings && TessilSettings->FDoppelteFaecherVermeiden;
    fachPruefer.DoppelEintragVermeiden = doppeltVermeiden;
    if (PruefeFaecher || doppeltVermeiden)
        fachPruefer.Connection(d->con);

    // Prepared once for the copier's life: a run copies for many students.
    if (!d->einfuegen)
        d->einfuegen = con.prepare(QStringLiteral(
            "insert into SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID, Hochrechnung, FehlStd, uFehlStd, "
            "Kursart, AbiFach, KursartAllg, Sortierung, Wochenstunden, Fachlehrer_ID, Kurs_ID, "
            "VorherAbgeschl, "
            "NotenKrz, SchulNr, Zusatzkraft_ID, WochenstdZusatzkraft, AufZeugnis, Gewichtung, Lernentw) "
            "values "
            "(?, ?, 0, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    db::Statement *ins = d->einfuegen.get();
    if (!ins)
        return d->fehlgeschlagen(), -1;

    int kopiert = 0;
    for (const QVariantList &r : std::as_const(zeilen)) {
        const bool abgeschlossen = kopText(r.at(ksVorherAbgeschl)) == QLatin1String("+");
        // On the way to an earlier term each row is treated as one without a course: the course
        // rules below are passed over and no course is written.
        const int kurs = zielFrueher ? 0 : r.at(ksKurs).toInt();
        int folgekurs = 0;
        if (kurs > 0) {
            const TKursInfo *info = pruefer->KursInfoAusID(kurs);
            // A course the matcher does not know has no kind, so its rows are taken only within
            // the same term.
            QString art = info ? info->Fortschreibungsart : QString();
            if (art == QLatin1String("N") && g_kursFortschreibungsartIgnorieren)
                art = QStringLiteral("K");
            // Between two terms only the kinds D, B and K go on, and N only when the switch has
            // turned it into K. Within one term each course is kept as it is.
            const bool benutzt = gleicherTerm || art == QLatin1String("D") || art == QLatin1String("B") ||
                                 art == QLatin1String("K");
            if (gleicherTerm)
                art = QStringLiteral("K");
            if (!benutzt)
                continue;
            if (gleicherTerm)
                folgekurs = kurs;
            else {
                // Stands before the test on art, so that for D and B the course exists in the
                // target term even when this row is not taken.
                folgekurs =
                    FolgekursErmitteln(kurs, alt.Schuljahresabschnitts_ID, neu.Schuljahresabschnitts_ID);
                if (folgekurs < 0)
                    return d->fehlgeschlagen(d->fehler), -1;
            }
            // Only K carries running rows along; with D and B a row passes only when it is
            // concluded.
            if (art != QLatin1String("K") && !abgeschlossen)
                continue;
        }
        // Concluded rows are carried on within the same year only.
        if (abgeschlossen && jahrWechsel)
            continue;

        const QString kursart = kopText(r.at(ksKursart)).trimmed();
        int kursGeschrieben = 0;
        // A concluded row keeps its old course here just for the duplicate test; the insert below
        // writes no course for it. Without a follow-up course the value is 0 and a running row is
        // copied without one.
        if (kurs > 0)
            kursGeschrieben = abgeschlossen || gleicherTerm ? kurs : folgekurs;
        if ((PruefeFaecher || doppeltVermeiden) &&
            fachPruefer.Vorhanden(neu.Abschnitt_ID, r.at(ksFach).toInt(), kursGeschrieben, kursart) > 0)
            continue;

        QVariant stunden = kopLeer(r.at(ksWochenstunden)) ? QVariant() : r.at(ksWochenstunden);
        // A concluded row brings no weekly hours into another term.
        if (abgeschlossen && !gleicherTerm)
            stunden = 0;
        QVariant wzk;
        // A decimal comma becomes a point, so "1,5" is written as "1.5".
        if (!kopLeer(r.at(ksWochenstdZusatzkraft)))
            wzk = kopText(r.at(ksWochenstdZusatzkraft)).replace(QLatin1Char(','), QLatin1Char('.'));
        // Grade and remark belong to one student and one year, so they go along only with a
        // concluded row copied for the same student within the year.
        const bool noteMit = gleicherSchueler && !jahrWechsel && abgeschlossen;
        const QString aufZeugnis = kopText(r.at(ksAufZeugnis)).trimmed();
        QVariant gewichtung;
        // Only the school forms BK and SB get a weight, 1 when the source has none; for the others
        // the column stays null.
        if (bk)
            gewichtung = kopLeer(r.at(ksGewichtung)) ? QVariant(1) : r.at(ksGewichtung);
        const QString abiFach = kopAbiFach(kursart);
        // The same statement serves all rows and students and has to be reset before new values
        // are bound.
        ins->reset();
        // The values follow the order of the markers; Hochrechnung, FehlStd and uFehlStd are a
        // fixed 0 in the statement and take none.
        ins->bindAll({neu.Abschnitt_ID, r.at(ksFach), kursart.isEmpty() ? QVariant() : QVariant(kursart),
                      abiFach.isEmpty() ? QVariant() : QVariant(abiFach),
                      kursart.isEmpty() ? QVariant() : QVariant(LKGKVonKursart(kursart)),
                      kopLeer(r.at(ksSortierung)) ? QVariant() : r.at(ksSortierung), stunden,
                      kopIdOderNull(r.at(ksFachlehrer)),
                      !abgeschlossen && kursGeschrieben > 0 ? QVariant(kursGeschrieben) : QVariant(),
                      abgeschlossen ? QStringLiteral("+") : QStringLiteral("-"),
                      noteMit && !kopLeer(r.at(ksNotenKrz)) ? r.at(ksNotenKrz) : QVariant(),
                      kopLeer(r.at(ksSchulNr)) ? QVariant() : r.at(ksSchulNr),
                      kopIdOderNull(r.at(ksZusatzkraft)), wzk,
                      aufZeugnis.isEmpty() ? QStringLiteral("+") : aufZeugnis, gewichtung,
                      // the remark goes with the insert itself: no search for the row afterwards
                      noteMit && !kopLeer(r.at(ksLernentw)) ? r.at(ksLernentw) : QVariant()});
        if (!ins->exec())
            return d->fehlgeschlagen(ins->error().message), -1;
        ++kopiert;
    }
    // Also runs when no row was copied, unless the target section was found filled at the start.
    const QString f = MahnungAutomatischSetzenAusfuehren(con, neu.Schueler_ID, neu.Schuljahresabschnitts_ID);
    if (!f.isEmpty())
        return d->fehlgeschlagen(f), -1;
    return kopiert;
}

namespace {

// A missing option takes the default. One that is present is on unless its trimmed text is empty,
// 0, false or nein in any case of letters: "Nein " is off, "ja" and "1" are on.
bool optionAn(const QVariantMap &optionen, const char *name, bool vorgabe)
{
    const QVariant v = optionen.value(QString::fromLatin1(name));
    if (!v.isValid())
        return vorgabe;
    const QString t = v.toString().trimmed().toLower();
    return !(t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("false") ||
             t == QLatin1String("nein"));
}

} // namespace

TFaecherHolenAbschnitte::TFaecherHolenAbschnitte(db::Connection &con, int quelleSja, int zielSja)
    : m_con(con), m_quelle(quelleSja), m_ziel(zielSja)
{
    const QVariant abschnitt =
        con.scalar(QStringLiteral("select Abschnitt from Schuljahresabschnitte where ID=?"), {zielSja});
    const int anzJgs = EigeneSchuleObj ? EigeneSchuleObj->AnzJGS_Jahr() : 1;
    // In section 1 with one grade level a year, both queries get stricter: the target must not be
    // marked as a repetition and the source needs "+" in SemesterWertung. Without a school object
    // the value 1 is assumed.
    const bool jahresAnfang = abschnitt.toInt() == 1 && anzJgs == 1;
    m_zielSql =
        QStringLiteral(
            "select A.ID from Schueler S, SchuelerLernabschnittsdaten A where S.ID=? and "
            "S.Schuljahresabschnitts_ID=? and S.Status in (2,6) and A.Schueler_ID=S.ID and A.WechselNr=0 and "
            "(A.Hochrechnung=0 or A.Hochrechnung is null) and "
            "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID%1")
            .arg(jahresAnfang ? QStringLiteral(" and A.Wiederholung='-'") : QString());
    m_quellSql = QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=? "
                                "and Schuljahresabschnitts_ID=? and "
                                "WechselNr=0 and (Hochrechnung=0 or Hochrechnung is null)%1")
                     .arg(jahresAnfang ? QStringLiteral(" and SemesterWertung='+'") : QString());
}

// False means a failed query. A missing section is no error but an invalid value, which the caller
// has to test; if several match, the first row counts.
bool TFaecherHolenAbschnitte::Suchen(qint64 schueler, QVariant &quelle, QVariant &ziel)
{
    db::ResultSet z, q;
    if (!m_con.select(m_zielSql, z, {schueler, m_ziel}) || !m_con.select(m_quellSql, q, {schueler, m_quelle}))
        return false;
    ziel = z.rows.isEmpty() ? QVariant() : z.rows.first().first();
    quelle = q.rows.isEmpty() ? QVariant() : q.rows.first().first();
    return true;
}

TLaufErgebnis FaecherAusAbschnittHolen(TGruppenAufruf &aufruf)
{
    const QVariantMap &o = aufruf.optionen;
    const int ziel = aufruf.schuljahresabschnittsId;
    const QVariant q = o.value(QStringLiteral("quelle"));
    // Without the option the school object names the previous term. If there is no such object the
    // source is 0, and the test below ends the action with its message.
    const int quelle =
        q.isValid() ? q.toInt() : (EigeneSchuleObj ? EigeneSchuleObj->PrevAbschnittIDOhneAnlegen() : 0);
    const bool ohneKurs = optionAn(o, "FaecherKopieren", true);
    const bool mitKurs = optionAn(o, "KurseKopieren", true);
    if (quelle <= 0 || quelle == ziel) {
        aufruf.lauf.befunde() << QStringLiteral(
            "Der zu übernehmende Abschnitt ist identisch mit dem derzeit für die Schule eingestellten");
        return {};
    }
    if (!ohneKurs && !mitKurs) {
        aufruf.lauf.befunde() << QStringLiteral("Es gibt nichts zu übernehmen");
        return {};
    }
    db::Connection &con = aufruf.lauf.connection();
    TFaecherHolenAbschnitte abschnitte(con, quelle, ziel);

    // The switch outlives this call, so it is set before the first student and cleared after the
    // last; left on, it would change later copies made elsewhere.
    setKursFortschreibungsartIgnorieren(optionAn(o, "KursFortschreibungsartIgnorieren", false));
    // Courses are read afresh for this run.
    createKursPruefer()->Reset();
    // One copier serves all students, so that its stored terms and its prepared insert are used
    // again and KursAngelegt covers the run.
    TGruppenFachKopierer kopierer(&con);
    const bool pruefen = optionAn(o, "FaecherPruefen", false);
    const bool nurWennLeer = optionAn(o, "NurWennLeer", true);
    TLaufErgebnis e = aufruf.lauf.ueberSchueler(hilfe::Erlaubte(aufruf, aufruf.erlaubteLD), [&](qint64 s) {
        QVariant quellAbschnitt, zielAbschnitt;
        if (!abschnitte.Suchen(s, quellAbschnitt, zielAbschnitt))
            return con.lastErrorText();
        // without both sections nothing is written
        if (!zielAbschnitt.isValid() || !quellAbschnitt.isValid())
            return QString();
        // The subject lists stay empty, which leaves the choice to the two flags: mitKurs for rows
        // with a course, ohneKurs for those without.
        const int n = kopierer.FaecherKopieren({int(s), quellAbschnitt.toInt(), quelle, {}, {}},
                                               {int(s), zielAbschnitt.toInt(), ziel, {}, {}}, false, pruefen,
                                               mitKurs, ohneKurs, nurWennLeer);
        return n < 0 ? kopierer.Fehler : QString();
    });
    setKursFortschreibungsartIgnorieren(false);
    return e;
}

namespace {

TESSIL_GRUPPEN_OPERATION(gaFaecherAusAbschnittHolen, FaecherAusAbschnittHolen);

// Group processing brings the full copy to the term change.
[[maybe_unused]] const bool g_fachKopiererInstalliert = [] {
    // Runs during static initialisation. Each call of the factory builds a new copier, which
    // belongs to the one who asked for it.
    setFachKopiererFabrik([](db::Connection *con) -> std::unique_ptr<TFachKopierer> {
        return std::make_unique<TGruppenFachKopierer>(con);
    });
    return true;
}();

} // namespace

} // namespace groups
