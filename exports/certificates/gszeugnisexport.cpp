/*
 * Collects the certificate data of the chosen students from the database, writes it as one
 * workbook row per student and merges that workbook into a template. Initialisieren must run
 * before each Ausgeben: it stores the options, loads the lookup lists, registers the standard
 * subjects and puts the header row in front. Ausgeben then calls SchuelerLesen for each ID, which
 * fills the student, grade and subject lists that ArbeitsmappeSchreiben lays out as a sheet, and
 * Mischen reads the saved file back. The functions in the namespace only build texts from their
 * arguments. Protokoll gathers what the user should learn about left-out students and errors.
 */
#include "exports/certificates/gszeugnisexport.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include "core/db/connection.h"
#include "core/util/gradenotation.h"
#include "exports/certificates/gszeugnisdaten.h"
#include "platform/office/mailmerge.h"
#include "ui/spreadsheet.h"

namespace gszeugnis {

// The order of the tests decides: first the free text, then the case of differing goals, then the
// year group. A year group without a branch gives an empty text.
QString Versetzungstext(const TVersetzungsEingabe &e)
{
    const QString &F = e.Vorname;
    const QString &V = e.VersetzungKrz;
    const QString &K = e.Folgeklasse;
    const QString &A = e.ASDJahrgang;
    // The first of August after the school year that starts in Jahr: 2024 gives 01.08.2025.
    const QString D = QDate(e.Jahr + 1, 8, 1).toString(QStringLiteral("dd.MM.yyyy"));
    // With JahrgangInText the sentence names the bare year, such as "4"; otherwise it names the
    // next class from the data, such as "4b".
    auto kStrich = [&](const char *jg) { return e.JahrgangInText ? QString::fromLatin1(jg) : K; };
    auto versetzt = [&](const char *jg) {
        return F + QStringLiteral(" wird zum ") + D + QStringLiteral(" in die Klasse ") + kStrich(jg) +
               QStringLiteral(" versetzt.");
    };
    // Names the class K regardless of JahrgangInText, since the year passed to versetzt would be
    // the wrong one for a student who is not moved up.
    auto nichtVersetzt = [&] {
        return F + QStringLiteral(" wird nicht versetzt und nimmt ab dem ") + D +
               QStringLiteral(" am Unterricht der Klasse ") + K + QStringLiteral(" teil.");
    };
    const bool beOderN = V == QLatin1String("BE") || V == QLatin1String("N");
    // Without a promotion code a filled LELS text replaces the generated sentence. From here on,
    // an empty V therefore means that LELS is empty too.
    if (V.isEmpty() && !e.LELS.isEmpty())
        return e.LELS;
    // Comes before the year groups, so these students get the neutral sentence whatever their
    // promotion code is.
    if (e.Zieldifferent)
        return F + QStringLiteral(" nimmt ab dem ") + D + QStringLiteral(" am Unterricht der Klasse ") + K +
               QStringLiteral(" teil.");
    // In E1 a missing code counts like BE or N and gives the second year of the entry phase;
    // another code gives the move to class 3.
    if (A == QLatin1String("E1")) {
        if (V.isEmpty() || beOderN)
            return F + QStringLiteral(" besucht ab dem ") + D +
                   QStringLiteral(
                       " das zweite Jahr der Schuleingangsphase und nimmt am Unterricht der Klasse ") +
                   K + QStringLiteral(" teil.");
        return versetzt("3");
    }
    // Unlike in E1, a missing code here leads to the move to class 3; only BE or N keeps the
    // student in the entry phase.
    if (A == QLatin1String("E2")) {
        if (beOderN)
            return F +
                   QStringLiteral(
                       " verbleibt im 3. Schulbesuchsjahr in der Schuleingangsphase und nimmt ab dem ") +
                   D + QStringLiteral(" am Unterricht der Klasse ") + K + QStringLiteral(" teil.");
        return versetzt("3");
    }
    if (A == QLatin1String("E3"))
        return versetzt("3");
    // From here on only N holds a student back. BE, like a missing code, gives the move.
    if (A == QLatin1String("03"))
        return V == QLatin1String("N") ? nichtVersetzt() : versetzt("4");
    // The target is always written as class 5, without kStrich, so neither Folgeklasse nor
    // JahrgangInText affects this sentence.
    if (A == QLatin1String("04"))
        return V == QLatin1String("N")
                   ? nichtVersetzt()
                   : F + QStringLiteral(" wird zum ") + D + QStringLiteral(" in die Klasse 5 versetzt.");
    return {};
}

// An unknown code gives an empty name. SG and GH are two codes for the same name.
QString FoerderschwerpunktName(const QString &krz)
{
    static const QHash<QString, QString> namen{
        {QStringLiteral("EZ"), QStringLiteral("Emotionale und soziale Entwicklung")},
        {QStringLiteral("GB"), QStringLiteral("Geistige Entwicklung")},
        {QStringLiteral("LB"), QStringLiteral("Lernen")},
        {QStringLiteral("SB"), QStringLiteral("Sprache")},
        {QStringLiteral("SG"), QStringLiteral("Hören und Kommunikation")},
        {QStringLiteral("GH"), QStringLiteral("Hören und Kommunikation")},
        {QStringLiteral("KB"), QStringLiteral("Körperliche und motorische Entwicklung")}};
    return namen.value(krz);
}

// The first code alone decides the course of study: LB or GB gives the one with differing goals,
// named after that focus. LB with EZ therefore names both focuses but ends with the course
// "Lernen".
QString FoerderSatz(const QString &F, const QString &krz1, const QString &krz2)
{
    const QString N1 = FoerderschwerpunktName(krz1);
    const QString N2 = FoerderschwerpunktName(krz2);
    const bool zieldifferent = krz1 == QLatin1String("LB") || krz1 == QLatin1String("GB");
    if (!krz2.isEmpty())
        return F + QStringLiteral(" wurde im Gemeinsamen Lernen mit den Förderschwerpunkten ") + N1 +
               QStringLiteral(" und ") + N2 + QStringLiteral(" sonderpädagogisch gefördert und im ") +
               (zieldifferent ? QStringLiteral("zieldifferenten Bildungsgang ") + N1
                              : QStringLiteral("Bildungsgang Grundschule")) +
               QStringLiteral(" unterrichtet.");
    // The codes taught in the regular primary course, that is, those of FoerderschwerpunktName
    // without LB and GB. A new code has to be added to both places, or the single-focus sentence
    // stays empty.
    static const QStringList grundschule{QStringLiteral("SB"), QStringLiteral("EZ"), QStringLiteral("SG"),
                                         QStringLiteral("GH"), QStringLiteral("KB")};
    if (zieldifferent)
        return F + QStringLiteral(" wurde im Gemeinsamen Lernen mit dem Förderschwerpunkt ") + N1 +
               QStringLiteral(" sonderpädagogisch gefördert und im zieldifferenten Bildungsgang ") + N1 +
               QStringLiteral(" unterrichtet.");
    if (grundschule.contains(krz1))
        return F + QStringLiteral(" wurde im Gemeinsamen Lernen mit dem Förderschwerpunkt ") + N1 +
               QStringLiteral(" sonderpädagogisch gefördert und im Bildungsgang Grundschule unterrichtet.");
    return {};
}

// Form 0 gives first and last name, 1 the last name first with a comma, 2 the last name only;
// another number leaves just the title. Gender code "3" selects the male title and every other
// value, also an empty one, the female.
QString KlassenlehrerText(int form, const QString &vorname, const QString &nachname,
                          const QString &geschlecht)
{
    QString name;
    if (form == 0)
        name = QStringLiteral("%1 %2").arg(vorname, nachname);
    else if (form == 1)
        name = QStringLiteral("%1, %2").arg(nachname, vorname);
    else if (form == 2)
        name = nachname;
    return name + (geschlecht == QLatin1String("3") ? QStringLiteral(", Klassenlehrer")
                                                    : QStringLiteral(", Klassenlehrerin"));
}

QString Schulformempfehlung(const QString &e)
{
    static const QHash<QString, QString> texte{
        {QStringLiteral("H"), QStringLiteral("der Hauptschule")},
        {QStringLiteral("R"), QStringLiteral("der Realschule")},
        {QStringLiteral("Gy"), QStringLiteral("des Gymnasiums")},
        {QStringLiteral("H/R"), QStringLiteral("der Hauptschule und der Realschule (eingeschränkt)")},
        {QStringLiteral("R/Gy"), QStringLiteral("der Realschule und des Gymnasiums (eingeschränkt)")}};
    // The code must match exactly. An unknown or empty one gives an empty text, without the
    // addition for the Gesamtschule; "Gy" gives "des Gymnasiums und der Gesamtschule".
    const QString t = texte.value(e);
    return t.isEmpty() ? t : t + QStringLiteral(" und der Gesamtschule");
}

// E1 and every value not listed count as the first year.
int SchulbesuchsJahr(const QString &a)
{
    if (a == QLatin1String("E2"))
        return 2;
    if (a == QLatin1String("E3") || a == QLatin1String("03"))
        return 3;
    if (a == QLatin1String("04"))
        return 4;
    return 1;
}

QString SchuljahrText(const QString &a, int jahr, int abschnitt)
{
    // The last two digits of the following year: 2024 gives "25", so the text starts with 2024/25,
    // and 1999 gives "00".
    const QString folge = QString::number(jahr + 1).mid(2, 2);
    // The entry phase is shown without a half-year; the other year groups get it, as in "2024/25
    // 2. Halbjahr".
    if (a == QLatin1String("E1") || a == QLatin1String("E2") || a == QLatin1String("E3"))
        return QStringLiteral("%1/%2").arg(jahr).arg(folge);
    return QStringLiteral("%1/%2 %3. Halbjahr").arg(jahr).arg(folge).arg(abschnitt);
}

} // namespace gszeugnis

// The position in this list is the column in the sheet. It must follow the order of the names in
// kopfZeile, and its length must equal kErsteFachSpalte, or values land under the wrong heading.
QStringList TGSSchuelerInfo::Spalten() const
{
    return {Name,
            Vorname,
            Geburtsdatum,
            Geschlecht,
            Klasse,
            Jahrgang,
            SchulbesuchsJahr,
            Schuljahr,
            HalbJahr,
            FehlStunden_gesamt,
            FehlStunden_UnEntschuldigt,
            Versetzungstext,
            VersetzungKrz,
            KlassenLehrerIn,
            Schulleitung,
            SchulNr,
            SchulName1,
            SchulName2,
            SchulName3,
            SchulPLZ,
            SchulOrt,
            SchulStrasse,
            Konferenzdatum,
            ZeugnisDatum,
            WiederBeginn_Unterricht,
            ElternsprechTag,
            SchulformempFehlung,
            Begruendung_SchulformempFehlung,
            ZeugnisBemerkung,
            Arbeits_Sozialverhalten,
            Lern_Leistungsentwicklung};
}

namespace gszeugnisexport_detail {

// The student values fill columns 0 to 30, so the first subject starts at 31. A further student
// column moves this number as well.
const int kErsteFachSpalte = 31;

// The headings are put into an ordinary student record, so that ArbeitsmappeSchreiben can write
// row 0 with the same loop as the students.
TGSSchuelerInfo kopfZeile()
{
    TGSSchuelerInfo k;
    // These names are the merge fields a template refers to. If one is renamed here, templates
    // using the old name get no data for it.
    const QStringList namen{"Name",
                            "Vorname",
                            "Geburtsdatum",
                            "Geschlecht",
                            "Klasse",
                            "Jahrgang",
                            "SchulbesuchsJahre",
                            "Schuljahr",
                            "HalbJahr",
                            "FehlStunden_gesamt",
                            "FehlStunden_UnEntschuldigt",
                            "Versetzungstext",
                            "VersetzungKrz",
                            "KlassenLehrerIn",
                            "Schulleitung",
                            "SchulNr",
                            "SchulName1",
                            "SchulName2",
                            "SchulName3",
                            "SchulPLZ",
                            "SchulOrt",
                            "SchulStrasse",
                            "Konferenzdatum",
                            "ZeugnisDatum",
                            "WiederBeginn_Unterricht",
                            "ElternsprechTag",
                            "SchulformempFehlung",
                            "Begruendung_SchulformempFehlung",
                            "ZeugnisBemerkung",
                            "Arbeits_Sozialverhalten",
                            "Lern_Leistungsentwicklung"};
    // Paired with namen by index, so both lists must have the same length and order.
    QString *felder[] = {&k.Name,
                         &k.Vorname,
                         &k.Geburtsdatum,
                         &k.Geschlecht,
                         &k.Klasse,
                         &k.Jahrgang,
                         &k.SchulbesuchsJahr,
                         &k.Schuljahr,
                         &k.HalbJahr,
                         &k.FehlStunden_gesamt,
                         &k.FehlStunden_UnEntschuldigt,
                         &k.Versetzungstext,
                         &k.VersetzungKrz,
                         &k.KlassenLehrerIn,
                         &k.Schulleitung,
                         &k.SchulNr,
                         &k.SchulName1,
                         &k.SchulName2,
                         &k.SchulName3,
                         &k.SchulPLZ,
                         &k.SchulOrt,
                         &k.SchulStrasse,
                         &k.Konferenzdatum,
                         &k.ZeugnisDatum,
                         &k.WiederBeginn_Unterricht,
                         &k.ElternsprechTag,
                         &k.SchulformempFehlung,
                         &k.Begruendung_SchulformempFehlung,
                         &k.ZeugnisBemerkung,
                         &k.Arbeits_Sozialverhalten,
                         &k.Lern_Leistungsentwicklung};
    for (int i = 0; i < namen.size(); ++i)
        *felder[i] = namen.at(i);
    return k;
}

// A line break inside a cell is LF, as the spreadsheet program itself stores it; a CR would be
// written as the escape "_x000D_", which readers show as text.
QString zelle(QString s)
{
    // CR LF is replaced before the single CR; the other way round, one break would become two.
    return s.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
}

// An unset number of missed lessons is printed as "0" and not left blank.
QString zahlText(const QVariant &v)
{
    return QString::number(v.isNull() ? 0 : v.toLongLong());
}

} // namespace gszeugnisexport_detail

using namespace gszeugnisexport_detail;

// Lookup lists that Initialisieren loads once per run, so that SchuelerLesen needs no query of its
// own for teachers and support codes.
struct TGSZeugnisExpOrt::Listen
{
    // Kuerzel -> (Vorname, Nachname, Geschlecht)
    QHash<QString, QStringList> lehrer;
    // ID of the support focus -> its StatistikKrz, the code the sentence functions work with.
    QHash<qlonglong, QString> foerder;
};

TGSZeugnisExpOrt::TGSZeugnisExpOrt(const QString &aSchulNr, db::Connection &conTessil)
    : FCon(conTessil), FSchulNr(aSchulNr), FListen(std::make_unique<Listen>())
{
}

// Defined here because the unique_ptr can only delete Listen where that type is complete.
TGSZeugnisExpOrt::~TGSZeugnisExpOrt() = default;

// Returns the position of a subject and adds it if its code is new. Codes are compared without
// regard to case, and the first name registered stays. Entries are only appended during a run, so
// the indices kept in FNoten stay valid.
int TGSZeugnisExpOrt::FachRegistrieren(const QString &krz, const QString &bezeichnung)
{
    for (int i = 0; i < FFaecher.size(); ++i)
        if (FFaecher.at(i).FachKrz.compare(krz, Qt::CaseInsensitive) == 0)
            return i;
    TGSFachInfo f;
    f.FachKrz = krz;
    f.FachBezeichnung = bezeichnung;
    FFaecher << f;
    return int(FFaecher.size()) - 1;
}

bool TGSZeugnisExpOrt::Initialisieren(const TGSZeugnisOptionen &o)
{
    // SchuelerLesen only appends, so without this clearing a second run would repeat the students
    // and grades of the first.
    FSchueler.clear();
    FNoten.clear();
    FFaecher.clear();
    Protokoll.clear();
    static const char *standard[][2] = {{"KR", "Katholische Religionslehre"},
                                        {"ER", "Evangelische Religionslehre"},
                                        {"D", "Deutsch"},
                                        {"SG", "Sprachgebrauch"},
                                        {"LE", "Lesen"},
                                        {"RS", "Rechtschreibung"},
                                        {"E", "Englisch"},
                                        {"SU", "Sachunterricht"},
                                        {"M", "Mathematik"},
                                        {"SP", "Sport"},
                                        {"MU", "Musik"},
                                        {"KU", "Kunst"},
                                        {"FU", "Förderunterricht"}};
    // The standard subjects come first and so have the same columns in each control file, even if
    // no student has the subject. KR starts at column 31, D at 37 and FU at 67; the first further
    // subject follows at 70.
    for (const auto &s : standard)
        FachRegistrieren(QString::fromUtf8(s[0]), QString::fromUtf8(s[1]));
    FOpt = o;
    Jahr = o.Jahr;
    Abschnitt = o.Abschnitt;

    db::ResultSet rs;
    if (!FCon.select(
            QStringLiteral("select SchulNr, Bezeichnung1, Bezeichnung2, Bezeichnung3, Strasse, PLZ, Ort "
                           "from EigeneSchule where SchulNr=?"),
            rs, {FSchulNr}))
        return false;
    if (!rs.rows.isEmpty()) {
        const QVariantList &r = rs.rows.first();
        FSchulName1 = r.value(1).toString();
        FSchulName2 = r.value(2).toString();
        FSchulName3 = r.value(3).toString();
        FSchulStrasse = r.value(4).toString();
        FSchulPLZ = r.value(5).toString();
        FSchulOrt = r.value(6).toString();
    }
    FListen->lehrer.clear();
    FListen->foerder.clear();
    if (!FCon.select(QStringLiteral("select Kuerzel, Nachname, Vorname, Geschlecht from K_Lehrer"), rs))
        return false;
    // If a Kuerzel occurs more than once, the first row wins. The query gives the last name before
    // the first name, so the values are reordered here to fit the list.
    for (const QVariantList &r : rs.rows)
        if (!FListen->lehrer.contains(r.value(0).toString()))
            FListen->lehrer.insert(r.value(0).toString(),
                                   {r.value(2).toString(), r.value(1).toString(), r.value(3).toString()});
    if (!FCon.select(QStringLiteral("select ID, StatistikKrz from K_Foerderschwerpunkt"), rs))
        return false;
    for (const QVariantList &r : rs.rows)
        FListen->foerder.insert(r.value(0).toLongLong(), r.value(1).toString());
    // Added only after all lists have loaded. Index 0 of FSchueler is thus the heading, and
    // students start at index 1, which Ausgeben and ArbeitsmappeSchreiben rely on.
    FSchueler << kopfZeile();
    return true;
}

// Adds one student with all grades to the lists. False means a failed query and ends the run; a
// student without a row for the term is noted in Protokoll and still gives true, so the others go
// on.
bool TGSZeugnisExpOrt::SchuelerLesen(int id)
{
    // Only the term's current row counts; an unset projection or change number is the normal row.
    static const QString abschnittSql = QStringLiteral(
        "select A.Schueler_ID, A.ID as Abschnitt_ID, A.VersetzungKrz, A.Konferenzdatum, A.ZeugnisDatum, "
        "A.Folgeklasse, A.ZeugnisBem, A.Klasse, A.Jahrgang_ID, A.SumFehlStd, A.SumFehlStdU, A.KlassenLehrer, "
        "A.Jahr, A.Abschnitt, S.Name, S.Vorname, S.Geburtsdatum, S.Zusatz, S.Geschlecht, S.Jahrgang, "
        "S.Foerderschwerpunkt_ID, S.Foerderschwerpunkt2_ID, S.ZieldifferentesLernen, J.InternKrz as "
        "JahrgangIntern, "
        "J.ASDJahrgang, S.Uebergangsempfehlung_JG5 "
        "from SchuelerLernabschnittsdaten A, Schueler S, EigeneSchule_Jahrgaenge J "
        "where S.ID=? and A.Schueler_ID=S.ID and A.Jahr=? and A.Abschnitt=? and coalesce(A.WechselNr,0)=0 "
        "and coalesce(A.Hochrechnung,0)<=0 and J.ID=A.Jahrgang_ID");
    db::ResultSet a;
    if (!FCon.select(abschnittSql, a, {id, FOpt.Jahr, FOpt.Abschnitt}))
        return false;
    if (a.rows.isEmpty()) {
        // An empty certificate would carry no name: the student is left out and named.
        db::ResultSet n;
        if (!FCon.select(QStringLiteral("select Name, Vorname from Schueler where ID=?"), n, {id}))
            return false;
        const QString wer = n.rows.isEmpty() ? QString()
                                             : QStringLiteral("%1, %2 ").arg(n.rows.first().value(0).toString(),
                                                                             n.rows.first().value(1).toString());
        Protokoll << QStringLiteral("%1(Schüler-ID %2): kein Lernabschnitt %3/%4 gefunden, kein Zeugnis erstellt")
                         .arg(wer)
                         .arg(id)
                         .arg(FOpt.Jahr)
                         .arg(FOpt.Abschnitt);
        return true;
    }
    const QVariantList &r = a.rows.first();
    // Columns are found by name, so the select list can be reordered, but an alias such as
    // JahrgangIntern must match the name used below. The queries for remarks and grades are read
    // by position instead.
    auto f = [&](const char *name) { return r.value(a.indexOf(QLatin1String(name))); };
    auto t = [&](const char *name) { return f(name).toString(); };
    Jahr = f("Jahr").toInt();
    Abschnitt = f("Abschnitt").toInt();
    const qlonglong abschnittId = f("Abschnitt_ID").toLongLong();

    db::ResultSet bem;
    if (!FCon.select(QStringLiteral("select ASV, LELS, ESF from SchuelerLD_PSFachBem where Abschnitt_ID=?"),
                     bem, {abschnittId}))
        return false;
    // Without a remark row three empty values stand in, so the texts below become empty.
    const QVariantList bemZeile = bem.rows.isEmpty() ? QVariantList{{}, {}, {}} : bem.rows.first();
    const QString ASV = bemZeile.value(0).toString(), LELS = bemZeile.value(1).toString(),
                  ESF = bemZeile.value(2).toString();

    // The second focus is looked up only if the first has a code, because FoerderSatz builds its
    // sentence around the first.
    QString krz1, krz2;
    if (!f("Foerderschwerpunkt_ID").isNull()) {
        krz1 = FListen->foerder.value(f("Foerderschwerpunkt_ID").toLongLong());
        if (!krz1.isEmpty() && !f("Foerderschwerpunkt2_ID").isNull())
            krz2 = FListen->foerder.value(f("Foerderschwerpunkt2_ID").toLongLong());
    }

    TGSSchuelerInfo s;
    s.ID = id;
    s.Name = t("Name");
    // A filled Zusatz takes the place of Vorname. The sentences below use s.Vorname, so the
    // certificate shows the same name throughout.
    s.Vorname = t("Zusatz").isEmpty() ? t("Vorname") : t("Zusatz");
    const QString g = t("Geschlecht");
    // Codes other than "3" and "4" leave the field empty.
    s.Geschlecht = g == QLatin1String("3")   ? QStringLiteral("männlich")
                   : g == QLatin1String("4") ? QStringLiteral("weiblich")
                                             : QString();
    s.Geburtsdatum = gszeugnis::DatumText(f("Geburtsdatum"));
    s.Klasse = t("Klasse");
    s.Jahrgang = t("JahrgangIntern");
    const QString asd = t("ASDJahrgang");
    // Year of attendance and school-year text depend on the ASD year group, while the column
    // Jahrgang shows the school's internal code.
    s.SchulbesuchsJahr = QString::number(gszeugnis::SchulbesuchsJahr(asd));
    s.Schuljahr = gszeugnis::SchuljahrText(asd, Jahr, Abschnitt);
    s.HalbJahr = QString::number(Abschnitt);
    s.FehlStunden_gesamt = zahlText(f("SumFehlStd"));
    s.FehlStunden_UnEntschuldigt = zahlText(f("SumFehlStdU"));
    s.VersetzungKrz = t("VersetzungKrz");
    gszeugnis::TVersetzungsEingabe v;
    v.Vorname = s.Vorname;
    v.VersetzungKrz = s.VersetzungKrz;
    // The database keeps this yes/no value as text, with "+" for yes.
    v.Zieldifferent = t("ZieldifferentesLernen") == QLatin1String("+");
    v.Folgeklasse = t("Folgeklasse");
    v.ASDJahrgang = asd;
    v.Jahr = Jahr;
    v.LELS = LELS;
    v.JahrgangInText = FOpt.Jahrgang_in_Versetzungstext;
    s.Versetzungstext = gszeugnis::Versetzungstext(v);
    const QStringList kl = FListen->lehrer.value(t("KlassenLehrer"), {QString(), QString(), QString()});
    s.KlassenLehrerIn = t("KlassenLehrer").isEmpty()
                            ? gszeugnis::KlassenlehrerText(FOpt.UnterSchriftformKlassenLehrer, {}, {}, {})
                            : gszeugnis::KlassenlehrerText(FOpt.UnterSchriftformKlassenLehrer, kl.value(0),
                                                           kl.value(1), kl.value(2));
    // School data and options are the same for each student but are repeated in every row, because
    // the merge fills a certificate from a single record.
    s.Schulleitung = FOpt.UnterSchriftSchulleitung;
    s.SchulNr = FSchulNr;
    s.SchulName1 = FSchulName1;
    s.SchulName2 = FSchulName2;
    s.SchulName3 = FSchulName3;
    s.SchulPLZ = FSchulPLZ;
    s.SchulOrt = FSchulOrt;
    s.SchulStrasse = FSchulStrasse;
    s.Konferenzdatum = gszeugnis::DatumText(f("Konferenzdatum"));
    s.ZeugnisDatum = gszeugnis::DatumText(f("ZeugnisDatum"));
    s.WiederBeginn_Unterricht = FOpt.WiederBeginnUnterricht;
    s.ElternsprechTag = FOpt.ElternsprechTag;
    s.SchulformempFehlung = gszeugnis::Schulformempfehlung(t("Uebergangsempfehlung_JG5"));
    s.Begruendung_SchulformempFehlung = ESF;
    const QString zb = t("ZeugnisBem");
    // With a support focus its sentence comes first, and the stored remark follows on a new line.
    // Without one, an empty remark is printed as "-keine-".
    if (!krz1.isEmpty()) {
        s.ZeugnisBemerkung = gszeugnis::FoerderSatz(s.Vorname, krz1, krz2) + QStringLiteral("\r\n");
        s.ZeugnisBemerkung += zb;
    } else {
        s.ZeugnisBemerkung = zb.isEmpty() ? QStringLiteral("-keine-") : zb;
    }
    s.Arbeits_Sozialverhalten = ASV;
    s.Lern_Leistungsentwicklung = LELS;
    FSchueler << s;

    db::ResultSet noten;
    // Only grades marked "+" for the certificate are read. The order by ID also settles in which
    // order further subjects are registered, and with it their columns.
    if (!FCon.select(
            QStringLiteral("select L.ID, L.Fach_ID, L.NotenKrz, L.Lernentw, F.FachKrz, F.ZeugnisBez "
                           "from SchuelerLeistungsdaten L, EigeneSchule_Faecher F "
                           "where L.Abschnitt_ID=? and L.AufZeugnis=? and F.ID=L.Fach_ID order by L.ID"),
            noten, {abschnittId, QStringLiteral("+")}))
        return false;
    for (const QVariantList &n : noten.rows) {
        TGSSchuelerFachInfo fi;
        fi.Schueler_ID = id;
        fi.FachKrz = n.value(4).toString();
        const QString note = n.value(2).toString();
        // A missing grade is printed as a row of dashes, so the place on the certificate is not
        // left blank.
        fi.Note = note.isEmpty() ? QStringLiteral("--------------------") : NoteZuWorten(note, false);
        fi.Bemerkung = n.value(3).toString();
        // The index is kept and not the column, since columns are only assigned once all students
        // have been read.
        fi.Index = FachRegistrieren(fi.FachKrz, n.value(5).toString());
        FNoten << fi;
    }
    return true;
}

// Lays the collected lists out as one sheet: headings in row 0, a student in each row below, and
// three columns per subject after the student columns.
bool TGSZeugnisExpOrt::ArbeitsmappeSchreiben()
{
    SpreadsheetWorkbook wb;
    wb.clear();
    wb.sheet(0).name = QStringLiteral("Sheet1"); // the mail merge addresses the sheet by this name
    // Name, grade and remark of a subject stand side by side, hence the step of 3: index 2 gives
    // 31 + 3 * 2 = 37. It is done here because SchuelerLesen may still add subjects.
    for (int i = 0; i < FFaecher.size(); ++i)
        FFaecher[i].Spalte = kErsteFachSpalte + 3 * i;
    for (int row = 0; row < FSchueler.size(); ++row) {
        const QStringList werte = FSchueler.at(row).Spalten();
        for (int c = 0; c < werte.size(); ++c)
            wb.writeText(0, row, c, zelle(werte.at(c)));
    }
    for (const TGSFachInfo &f : FFaecher) {
        // Blanks in a subject code become "_" in the headings, so "D 1" gives D_1_Note; a template
        // has to use that form.
        const QString krz = QString(f.FachKrz).replace(u' ', u'_');
        wb.writeText(0, 0, f.Spalte, krz + QStringLiteral("_Bezeichnung"));
        wb.writeText(0, 0, f.Spalte + 1, krz + QStringLiteral("_Note"));
        wb.writeText(0, 0, f.Spalte + 2, krz + QStringLiteral("_Bemerkung"));
    }
    // A student's grades follow the row order of the student list.
    QHash<int, int> zeileVon;
    // Starts at 1 to leave out the heading record, which belongs to no student.
    for (int row = 1; row < FSchueler.size(); ++row)
        zeileVon.insert(FSchueler.at(row).ID, row);
    for (const TGSSchuelerFachInfo &n : FNoten) {
        const int row = zeileVon.value(n.Schueler_ID, -1);
        if (row < 0)
            continue;
        const TGSFachInfo &f = FFaecher.at(n.Index);
        // The subject's name is written only into rows with a grade entry for it, so it stays
        // empty on the certificates of students without that subject. If a student has two entries
        // for one subject, the later one overwrites the earlier.
        wb.writeText(0, row, f.Spalte, f.FachBezeichnung);
        wb.writeText(0, row, f.Spalte + 1, n.Note);
        wb.writeText(0, row, f.Spalte + 2, zelle(n.Bemerkung));
    }
    QString fehler;
    // SteuerdateiLesen picks its reader by suffix, so this workbook's file name must not end in
    // .txt.
    if (!wb.saveXlsx(FOpt.XLSDateiName, &fehler)) {
        Protokoll << fehler;
        return false;
    }
    return true;
}

// Reads the file from disk again instead of using the lists, so it depends on
// ArbeitsmappeSchreiben having saved it under the same name. Protokoll may gain a line about
// unknown fields even when the merge succeeds.
bool TGSZeugnisExpOrt::Mischen()
{
    // The merge takes exactly what the control file holds.
    QString fehler;
    if (!gszeugnis::SteuerdateiMischen(FOpt.XLSDateiName, FOpt.VorlageDoCDateiName, FOpt.AusgabeDoCDateiName,
                                       Protokoll, &fehler)) {
        Protokoll << fehler;
        return false;
    }
    return true;
}

// Reads all students first and writes afterwards, so a database error ends the run before a
// control file is produced. An empty ID list gives false without an entry in Protokoll.
bool TGSZeugnisExpOrt::Ausgeben()
{
    if (Schueler_IDs.isEmpty())
        return false;
    for (const QString &id : Schueler_IDs)
        if (!SchuelerLesen(id.toInt())) {
            Protokoll << FCon.lastErrorText();
            return false;
        }
    // Only the heading is there: no student had a row for the term. The reasons are already in
    // Protokoll, one line per student.
    if (FSchueler.size() <= 1)
        return false;
    // Checked before anything is written, so a template in the old format leaves no control file
    // behind.
    if (QFileInfo(FOpt.VorlageDoCDateiName).suffix().compare(QLatin1String("doc"), Qt::CaseInsensitive) ==
        0) {
        Protokoll << gszeugnis::DocVorlageText(FOpt.VorlageDoCDateiName);
        return false;
    }
    // Mischen runs only after a successful save; otherwise it could merge an older file of the
    // same name.
    return ArbeitsmappeSchreiben() && Mischen();
}
