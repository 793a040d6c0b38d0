/*
 * Describes for each supported kind of export data which files are written: row query, bound
 * values, columns and value replacements. Small builder functions turn a header and a source into
 * a TExportFeld, and a few others put together the row queries that many student files share.
 * ExportDateien asks schule, schuelerPersonal and schuelerAbschnitte in turn and takes the first
 * answer that is not empty. No query runs here; the functions only build text from the
 * TExportKontext. Its ID lists are put into the SQL as they are, so a list that a query uses must
 * not be empty.
 */
#include "exchange/exportspalten.h"

// Row queries end their order with the row's ID (or the row's unique columns), so that every
// database gives the same file. ID and term lists are parsed integers; other values are bound.

namespace {

using F = TExportFeld;

// Headers such as "Straße" or "Kürzel" hold bytes beyond ASCII, so the conversion has to be the
// UTF-8 one; read as Latin-1 each umlaut would become two characters.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// plain column
F P(const char *header, const char *spalte)
{
    // The parts in order are header, source, label, result column and lookup SQL; the sixth stays
    // empty in these builders. A plain column needs the first two, and the row query must deliver
    // the source under exactly this name.
    return {u(header), u(spalte), {}, {}, {}, {}};
}
// F -> T.C
F L(const char *header, const char *spalte, const char *tabelle, const char *ergebnis)
{
    // L("PLZ", "Ort_ID", "K_Ort", "PLZ") gives the lookup "select PLZ from K_Ort where ID=:1",
    // with the row's Ort_ID for :1. Table and column become part of the SQL text, so they must be
    // fixed names and never data.
    return {u(header), u(spalte), u(tabelle), u(ergebnis),
            QStringLiteral("select %1 from %2 where ID=:1").arg(u(ergebnis), u(tabelle)), {}};
}
// a lookup with its own SQL
F Q(const char *header, const QString &quelle, const char *label, const char *ergebnis, const QString &sql)
{
    // The source may name several columns separated by ";", one for each numbered parameter of the
    // SQL, as T does with two. For lookups by something other than ID, or over more than one
    // table.
    return {u(header), quelle, u(label), u(ergebnis), sql, {}};
}
F K(const char *header, const QString &text)
{
    // The text stands in the source itself behind "CONST=", so the value is the same on each line
    // and the row query needs no column for it.
    return {u(header), QStringLiteral("CONST=") + text, {}, {}, {}, {}};
}
F E(const char *header)
{
    // Neither source nor lookup: the header and an empty value keep the column's place, so that
    // the columns behind it do not move.
    return {u(header), {}, {}, {}, {}, {}};
}
// street and house number joined in code
F S(const char *header, const char *strasse, const char *hausnr)
{
    // S("Straße", "Strassenname", "HausNr") gives the source "STRASSE=Strassenname;HausNr". Both
    // names must be columns of the row itself, since there is no lookup.
    return {u(header), QStringLiteral("STRASSE=%1;%2").arg(u(strasse), u(hausnr)), {}, {}, {}, {}};
}
// a lookup of the student's main record of the row's term; read for all students of the list at
// once, since every row asks for another record
F T(const TExportKontext &k, const char *header, const char *ergebnis, const QString &ausdruck = QString(),
    const char *join = "")
{
    // Without an expression the value is a column of the term record: "Klassenart" becomes
    // "A.Klassenart as Klassenart". For a value from another table the caller passes the
    // expression, such as "K.Klasse", together with the join that brings in K; the join text must
    // start with a blank.
    const QString was = ausdruck.isEmpty() ? QStringLiteral("A.") + u(ergebnis) : ausdruck;
    // The row's ID is bound to :1 as the student and the term to :2, so T fits only rows whose ID
    // is the student's own. In queries that select X.* the ID is that of another record.
    // WechselNr=0 picks the main record out of several of one term.
    F f = Q(header, QStringLiteral("ID;Schuljahresabschnitts_ID"), "SchuelerLernabschnittsdaten", ergebnis,
            // The unary plus keeps the planners on the student index (a term has thousands of rows).
            QStringLiteral("select %1 as %2 from SchuelerLernabschnittsdaten A%3 where A.Schueler_ID=:1 and "
                           "+A.Schuljahresabschnitts_ID=:2 and A.WechselNr=0")
                .arg(was, u(ergebnis), u(join)));
    // An empty list would give "in ()", which is not valid SQL in general, so the single lookup
    // has to do then. The prefetch puts student and term before the value so that a result can be
    // matched to its row, and it reads these students' main records of all terms, not just the
    // current one.
    if (!k.idListe.isEmpty())
        f.vorab = QStringLiteral("select A.Schueler_ID, A.Schuljahresabschnitts_ID, %1 as %2 from "
                                 "SchuelerLernabschnittsdaten A%3 where A.Schueler_ID in (%4) and A.WechselNr=0 "
                                 "order by A.ID")
                      .arg(was, u(ergebnis), u(join), k.idListe);
    return f;
}
// by school number
F Schulnr(const char *header, const char *spalte)
{
    // The key is the school number and not the ID, which is why L does not fit here. The file gets
    // Schulnr_SIM, not the stored number.
    return Q(header, u(spalte), "K_Schule", "Schulnr_SIM",
             QStringLiteral("select Schulnr_SIM from K_Schule where SchulNr=:1"));
}
// Needs a term ID in the row. A query on a table without one has to select it from a joined table,
// as the one for ieKursLehrer does with K.Schuljahresabschnitts_ID.
F Jahr(const char *spalte = "Schuljahresabschnitts_ID")
{
    return L("Jahr", spalte, "Schuljahresabschnitte", "Jahr");
}
// Reads the same term ID as Jahr; the two are used side by side, since year and section together
// name a term.
F Abschnitt(const char *spalte = "Schuljahresabschnitts_ID")
{
    return L("Abschnitt", spalte, "Schuljahresabschnitte", "Abschnitt");
}
// The second parameter is for rows that carry the subject under another name, such as LD_Fach_ID
// for ieSchuelerTeilleistungen.
F Fach(const char *header = "Fach", const char *spalte = "Fach_ID")
{
    return L(header, spalte, "EigeneSchule_Faecher", "FachKrz");
}
F Lehrer(const char *header, const char *spalte)
{
    return L(header, spalte, "K_Lehrer", "Kuerzel");
}
// klassenSpalte is the column with the class ID: "ID" when the row is the class itself,
// "Klassen_ID" when it is a term record. A class can have several entries in KlassenLehrer;
// Reihenfolge=1 narrows them down, and the order by L.ID keeps the result fixed should two entries
// share that number.
F Klassenlehrer(const char *header, const char *klassenSpalte)
{
    return Q(header, u(klassenSpalte), "KlassenLehrer", "Kuerzel",
             QStringLiteral("select L.Kuerzel from KlassenLehrer KL join K_Lehrer L on L.ID=KL.Lehrer_ID "
                            "where KL.Klassen_ID=:1 and KL.Reihenfolge=1 order by L.ID"));
}

// The three columns that begin the student files and tell a reader whom a line belongs to. Each
// student query therefore selects Name, Vorname and Geburtsdatum. With klasseZunamen the source of
// the surname is "Name#" instead of "Name".
QList<F> schuelerKopf(const TExportKontext &k)
{
    return {P("Nachname", k.klasseZunamen ? "Name#" : "Name"), P("Vorname", "Vorname"),
            P("Geburtsdatum", "Geburtsdatum")};
}

// Each entry holds the column, the stored value and the value to write. jn({"Statistik"}) gives
// "+" to "J" and "-" to "N"; with minus set to false the second rule is left out and "-" has no
// replacement. The names are those of the database columns, not the headers: here the header is
// "statistik-relevant".
QList<std::array<QString, 3>> jn(std::initializer_list<const char *> felder, bool minus = true)
{
    QList<std::array<QString, 3>> l;
    for (const char *f : felder) {
        l.append({u(f), QStringLiteral("+"), QStringLiteral("J")});
        if (minus)
            l.append({u(f), QStringLiteral("-"), QStringLiteral("N")});
    }
    return l;
}

// The rules go by the column name Geschlecht, so teachers and students can share them.
QList<std::array<QString, 3>> geschlecht()
{
    return {{"Geschlecht", "3", "m"},
            {"Geschlecht", "4", "w"},
            {"Geschlecht", "5", "d"},
            {"Geschlecht", "6", "o"}};
}

// The text begins with " and", so it must follow an existing where clause; that is why some
// queries carry "where 1=1". For the alias "X" it gives " and X.Sichtbar='+'", and without
// nurSichtbar nothing, so that all rows count.
QString sichtbar(const TExportKontext &k, const char *alias)
{
    return k.nurSichtbar ? QStringLiteral(" and %1.Sichtbar='+'").arg(u(alias)) : QString();
}

// Rows of a student table X (linked by `link`) for the students of the list.
QString schuelerZeilen(const TExportKontext &k, const char *tabelle, const char *ordnung,
                       const char *link = "Schueler_ID", const char *extra = "", const char *join = "")
{
    // extra must begin with a comma and join with a blank, because they are put directly behind
    // the text before them. The term in the row is the student's current one from Schueler. All
    // six texts go into one arg call, which replaces in a single pass; a "%" within one of them is
    // not taken for a placeholder again. k.idListe must not be empty.
    return QStringLiteral("select S.Name, S.Vorname, S.Geburtsdatum, S.ID as Schueler_ID, "
                          "S.Schuljahresabschnitts_ID%1, X.* from %2 X join Schueler S on S.ID=X.%3%4 "
                          "where S.ID in (%5) order by %6")
        .arg(u(extra), u(tabelle), u(link), u(join), k.idListe, u(ordnung));
}

// Rows hanging on the students' main term records in the term list (X.Abschnitt_ID = record).
QString abschnittZeilen(const TExportKontext &k, const char *tabelle, const QString &ordnung)
{
    // Unlike in schuelerZeilen the term comes from the term record, so Jahr and Abschnitt show
    // when the row arose. The class of that record gets its own name, Abschnitt_Klassen_ID, to
    // keep it apart from columns of X. Schuljahresabschnitte is joined for the order alone:
    // callers sort by J.Jahr and J.Abschnitt. Both ID lists must be filled.
    return QStringLiteral(
               "select S.Name, S.Vorname, S.Geburtsdatum, S.ID as Schueler_ID, "
               "A.Schuljahresabschnitts_ID, A.Klassen_ID as Abschnitt_Klassen_ID, X.* from %1 X "
               "join SchuelerLernabschnittsdaten A on A.ID=X.Abschnitt_ID "
               "join Schueler S on S.ID=A.Schueler_ID "
               "join Schuljahresabschnitte J on J.ID=A.Schuljahresabschnitts_ID "
               "where S.ID in (%2) and A.Schuljahresabschnitts_ID in (%3) and A.WechselNr=0 order by %4")
        .arg(u(tabelle), k.idListe, k.sjaListe, ordnung);
}

// The beginning of an order for queries that use the aliases S and J. The student ID stands before
// the term so that two students of the same name do not get their lines mixed. Year and section
// sort by time, which term IDs need not do.
const char *kStudentTerm = "S.Name, S.Vorname, S.ID, J.Jahr, J.Abschnitt";

// Covers school, teachers, courses, companies and groups of persons. For another kind the list
// stays empty, which ExportDateien takes as the sign to ask the next function; a case added here
// must therefore append at least one file.
QList<TExportDateiDef> schule(TImportExportDatenart art, const TExportKontext &k)
{
    // The cases pick their file by its position in this list, so the order of the entries in
    // DatenartInfo and the indexes below have to fit together.
    const QList<TAustauschDatei> &dateien = DatenartInfo(art).dateien;
    QList<TExportDateiDef> l;
    switch (art) {
    case ieSchuleMerkmale:
        // The parts of a definition are file, two flags, row query, bound values, columns and,
        // where needed, replacements. The first flag is set where rows continue a file that an
        // earlier definition began (see the hours of ieLehrer), the second where the query is
        // empty (see ieSchuelerBasisdaten).
        l.append({dateien[0],
                  false,
                  false,
                  QStringLiteral("select * from EigeneSchule_Merkmale order by ID"),
                  {},
                  {P("Merkmal", "Kurztext")}});
        break;
    case ieFaecher:
        // "X.ID>0" leaves out rows with an ID of 0 or below and at the same time gives sichtbar a
        // where clause to follow. The right-hand names are database columns with their own
        // spelling, such as Unterichtssprache; changing one to suit its header would break the
        // access to the value.
        l.append(
            {dateien[0],
             false,
             false,
             QStringLiteral("select * from EigeneSchule_Faecher X where X.ID>0%1 order by X.Sortierung, X.ID")
                 .arg(sichtbar(k, "X")),
             {},
             {P("InternKrz", "FachKrz"), P("StatistikKrz", "StatistikKrz"), P("Bezeichnung", "Bezeichnung"),
              P("BezeichnungZeugnis", "Zeugnisbez"), P("BezeichnungÜZeugnis", "UeZeugnisbez"),
              P("Unterrichtsprache", "Unterichtssprache"), P("Sortierung S1", "Sortierung"),
              P("Sortierung S2", "SortierungS2"), P("Gewichtung", "Gewichtung")}});
        break;
    case ieJahrgaenge:
        // The condition 1=1 is true for each row; it is there so that the text from sichtbar,
        // which begins with "and", has a where clause before it.
        l.append(
            {dateien[0],
             false,
             false,
             QStringLiteral("select * from EigeneSchule_Jahrgaenge X where 1=1%1 order by X.Sortierung, X.ID")
                 .arg(sichtbar(k, "X")),
             {},
             {P("InternKrz", "InternKrz"), P("StatistikKrz", "ASDJahrgang"), P("Gliederung", "SGL")}});
        break;
    case ieKlassen:
        // Just the classes of the current term are read, whatever terms the user has listed; :Akt
        // gets its value from the map behind the query. The class teacher is looked up with the
        // row's own ID, since the row is the class.
        l.append(
            {dateien[0],
             false,
             false,
             QStringLiteral("select * from Klassen X where X.Schuljahresabschnitts_ID=:Akt%1 "
                            "order by X.Klasse, X.ID")
                 .arg(sichtbar(k, "X")),
             {{QStringLiteral("Akt"), k.aktAbschnitt}},
             {P("InternBez", "Klasse"), P("StatistikBez", "ASDKlasse"), P("SonstigeBez", "Bezeichnung"),
              L("Jahrgang", "Jahrgang_ID", "EigeneSchule_Jahrgaenge", "InternKrz"),
              P("Folgeklasse", "FKlasse"), Klassenlehrer("Klassenlehrer", "ID"), P("OrgForm", "OrgFormKrz"),
              P("Klassenart", "Klassenart"), P("Gliederung", "ASDSchulformNr"),
              L("Fachklasse", "Fachklasse_ID", "EigeneSchule_Fachklassen", "Kennung"), Jahr(), Abschnitt()}});
        break;
    case ieLehrer: {
        // Shared by the teacher query and the three hour queries, which all name :Akt.
        const QVariantMap akt{{QStringLiteral("Akt"), k.aktAbschnitt}};
        // The term stands in the join condition and not in the where clause. That way a teacher
        // without a record in the current term keeps a line, with empty values for the LA columns;
        // a condition in the where clause would drop the teacher from the file.
        l.append(
            {dateien[0],
             false,
             false,
             QStringLiteral(
                 "select LA.Rechtsverhaeltnis, LA.Beschaeftigungsart, LA.Einsatzstatus, "
                 "LA.PflichtstdSoll, LA.StammschulNr, X.* from K_Lehrer X left join LehrerAbschnittsdaten "
                 "LA on LA.Lehrer_ID=X.ID and LA.Schuljahresabschnitts_ID=:Akt where 1=1%1 "
                 "order by X.Kuerzel, X.ID")
                 .arg(sichtbar(k, "X")),
             akt,
             {P("InternKrz", "Kuerzel"),
              P("StatistikKrz", "LIDKrz"),
              P("Anrede", "Anrede"),
              P("Titel", "Titel"),
              P("Nachname", "Nachname"),
              P("Vorname", "Vorname"),
              P("Geschlecht", "Geschlecht"),
              P("Geburtsdatum", "Geburtsdatum"),
              P("Staatsang", "StaatKrz"),
              L("PLZ", "Ort_ID", "K_Ort", "PLZ"),
              L("Ort", "Ort_ID", "K_Ort", "Bezeichnung"),
              S("Straße", "Strassenname", "HausNr"),
              P("Tel. Festnetz", "Tel"),
              P("Tel. mobil", "Handy"),
              P("E-Mail", "EMail"),
              P("Rechtsverhältnis", "Rechtsverhaeltnis"),
              P("Beschäftigungsart", "Beschaeftigungsart"),
              P("Einsatzstatus", "Einsatzstatus"),
              P("Pflichtstunden-Soll", "PflichtstdSoll"),
              E("Schulleitung"),
              P("statistik-relevant", "Statistik"),
              P("Stammschulnr.", "StammschulNr"),
              P("dienstl. E-Mail", "EMailDienstlich")},
             geschlecht() + jn({"Statistik"})});
        // One source of the hours file: the table, the fixed text for the column "Zeitart", and
        // the columns with reason and hours, which are named differently in each table.
        struct Zeit
        {
            const char *tabelle, *art, *grund, *std;
        };
        const Zeit zeiten[] = {
            {"LehrerAnrechnung", "ANRECHNUNG", "AnrechnungsgrundKrz", "AnrechnungStd"},
            {"LehrerMehrleistung", "MEHRLEISTUNG", "MehrleistungsgrundKrz", "MehrleistungStd"},
            {"LehrerEntlastung", "MINDERLEISTUNG", "EntlastungsgrundKrz", "EntlastungStd"}};
        bool erste = true;
        // Three tables become one file with the same four columns. On the first pass !erste is
        // false, so LehrerAnrechnung begins the file; the other two passes set the flag and their
        // rows follow. The inner joins leave out teachers who have no such hours in the current
        // term.
        for (const Zeit &z : zeiten) {
            l.append({dateien[1],
                      !erste,
                      false,
                      QStringLiteral("select L.Kuerzel, Z.* from K_Lehrer L join LehrerAbschnittsdaten LA on "
                                     "LA.Lehrer_ID=L.ID and LA.Schuljahresabschnitts_ID=:Akt join %1 Z on "
                                     "Z.Abschnitt_ID=LA.ID where 1=1%2 order by L.Kuerzel, Z.ID")
                          .arg(u(z.tabelle), sichtbar(k, "L")),
                      akt,
                      {P("Lehrkraft", "Kuerzel"), K("Zeitart", u(z.art)), P("Grund", z.grund),
                       P("Anzahl Stunden", z.std)}});
            erste = false;
        }
        // One file with three columns: its index in dateien, the table, two pairs of header and
        // column, and the rest of the sort order behind the teacher.
        struct Seite
        {
            int datei;
            const char *tabelle, *h2, *c2, *h3, *c3, *ordnung;
        };
        // The indexes go on from 0 for the teachers and 1 for the hours. The order of each entry
        // names the columns that tell one teacher's rows apart, because no row ID is used here.
        const Seite seiten[] = {{2, "LehrerLehramt", "Lehramt", "LehramtKrz", "Anerkennung Lehramt",
                                 "LehramtAnerkennungKrz", "X.LehramtKrz"},
                                {3, "LehrerLehramtFachr", "Fachrichtung", "FachrKrz", "Anerkennung",
                                 "FachrAnerkennungKrz", "X.LehramtKrz, X.FachrKrz"},
                                {4, "LehrerLehramtLehrbef", "Lehrbefähigung", "LehrbefKrz", "Anerkennung",
                                 "LehrbefAnerkennungKrz", "X.LehramtKrz, X.LehrbefKrz"}};
        // L.ID after the Kuerzel keeps the rows of one teacher together even if two teachers have
        // the same Kuerzel.
        for (const Seite &s : seiten)
            l.append({dateien[s.datei],
                      false,
                      false,
                      QStringLiteral(
                          "select L.Kuerzel, X.* from %1 X join K_Lehrer L on L.ID=X.Lehrer_ID where 1=1%2 "
                          "order by L.Kuerzel, L.ID, %3")
                          .arg(u(s.tabelle), sichtbar(k, "L"), u(s.ordnung)),
                      {},
                      {P("Lehrkraft", "Kuerzel"), P(s.h2, s.c2), P(s.h3, s.c3)}});
        break;
    }
    case ieLehrerLernplattformen:
        // The left joins keep an entry whose platform or credentials cannot be found; its line
        // then has the teacher and empty values for the rest.
        l.append({dateien[0],
                  false,
                  false,
                  QStringLiteral(
                      "select L.Kuerzel, P.Bezeichnung, C.Benutzername, C.Initialkennwort, X.ID from "
                      "LehrerLernplattform X join K_Lehrer L on L.ID=X.LehrerID left join Lernplattformen "
                      "P on P.ID=X.LernplattformID left join CredentialsLernplattformen C on "
                      "C.ID=X.CredentialID where 1=1%1 order by L.Kuerzel, X.ID")
                      .arg(sichtbar(k, "L")),
                  {},
                  {P("Kürzel", "Kuerzel"), P("Lernplattform", "Bezeichnung"),
                   P("Benutzername", "Benutzername"), P("Initialkennwort", "Initialkennwort")}});
        break;
    case ieKurse:
        // Needs k.sjaListe, as BrauchtAbschnittListe reports for this kind. The school number is
        // written here as stored, through P, and not turned into Schulnr_SIM. "Klasse" and
        // "Epochenunterricht" have headers but no values.
        l.append(
            {dateien[0],
             false,
             false,
             QStringLiteral("select * from Kurse X where X.Schuljahresabschnitts_ID in (%1) "
                            "order by X.Sortierung, X.ID")
                 .arg(k.sjaListe),
             {},
             {P("KursBez", "KurzBez"), E("Klasse"), Jahr(), Abschnitt(),
              L("Jahrgang", "Jahrgang_ID", "EigeneSchule_Jahrgaenge", "InternKrz"), Fach(),
              P("Kursart", "KursartAllg"), P("Wochenstd.", "WochenStd"), P("Wochenstd. KL", "WochenstdKL"),
              Lehrer("Kursleiter", "Lehrer_ID"), E("Epochenunterricht"), P("Schulnr", "SchulNr")}});
        break;
    case ieKursLehrer:
        // A row links a teacher to a course, so name, term and year group of the course are
        // selected in front of X.*. As the link is identified by its two partners, the order ends
        // with X.Lehrer_ID after the course ID and not with a row ID.
        l.append({dateien[0],
                  false,
                  false,
                  QStringLiteral(
                      "select K.Schuljahresabschnitts_ID, K.KurzBez, K.Jahrgang_ID, X.* from KursLehrer X "
                      "join Kurse K on K.ID=X.Kurs_ID where K.Schuljahresabschnitts_ID in (%1) "
                      "order by K.Sortierung, K.ID, X.Lehrer_ID")
                      .arg(k.sjaListe),
                  {},
                  {P("KursBez", "KurzBez"), Jahr(), Abschnitt(), Lehrer("Lehrkraft", "Lehrer_ID"),
                   P("Wochenstd", "Anteil"),
                   L("Jahrgang", "Jahrgang_ID", "EigeneSchule_Jahrgaenge", "InternKrz")}});
        break;
    case ieBetriebe:
        // ID and ExtID are written as well, because the lines of the second file refer to them.
        // Postcode and place are two lookups with the same AllgAdrOrt_ID.
        l.append(
            {dateien[0],
             false,
             false,
             QStringLiteral("select * from K_AllgAdresse order by ID"),
             {},
             {L("Adress-Art", "AdressArt_ID", "K_Adressart", "Bezeichnung"), P("Name1", "AllgAdrName1"),
              P("Name2", "AllgAdrName2"), S("Straße", "AllgAdrStrassenname", "AllgAdrHausNr"),
              L("PLZ", "AllgAdrOrt_ID", "K_Ort", "PLZ"), L("Ort", "AllgAdrOrt_ID", "K_Ort", "Bezeichnung"),
              P("Telefonnr. 1", "AllgAdrTelefon1"), P("Telefonnr. 2", "AllgAdrTelefon2"),
              P("Fax", "AllgAdrFax"), P("E-Mail", "AllgAdrEmail"), P("Branche", "AllgAdrBranche"),
              P("Bemerkungen", "AllgAdrBemerkungen"), P("Tessil-ID", "ID"), P("Externe ID", "ExtID")}});
        // A contact person's line is tied to its address by Adresse_ID and the address's ExtID.
        // The left join keeps contacts without an address, with an empty external ID.
        l.append(
            {dateien[1],
             false,
             false,
             QStringLiteral(
                 "select A.ExtID as AdrExtID, X.* from AllgAdrAnsprechpartner X left join K_AllgAdresse "
                 "A on A.ID=X.Adresse_ID order by X.Adresse_ID, X.ID"),
             {},
             {P("Name", "Name"), P("Vorname", "Vorname"), P("Anrede", "Anrede"), P("akad. Titel", "Titel"),
              P("Telefon", "Telefon"), P("E-Mail", "EMail"), P("Abteilung", "Abteilung"),
              P("Tessil-Adress-ID", "Adresse_ID"), P("externe Adress-ID", "AdrExtID")}});
        break;
    case iePersonengruppen:
        // XMLExport is both column and header here, so one name serves the field and its J/N rule.
        l.append(
            {dateien[0],
             false,
             false,
             QStringLiteral("select * from Personengruppen order by Gruppenname, ID"),
             {},
             {P("Gruppenname", "Gruppenname"), P("Zusatzinfo", "ZusatzInfo"),
              P("Sammel-Email", "SammelEmail"), P("Gruppenart", "Gruppenart"), P("XMLExport", "XMLExport")},
             jn({"XMLExport"})});
        break;
    case iePersonengruppenPersonen:
        // Street and house number are separate columns in this file, so it uses P twice and not S.
        // The rows are sorted by the group's ID, not by its name, which is a lookup.
        l.append(
            {dateien[0],
             false,
             false,
             QStringLiteral("select * from Personengruppen_Personen order by Gruppe_ID, ID"),
             {},
             {L("Gruppenname", "Gruppe_ID", "Personengruppen", "Gruppenname"), P("Personenart", "PersonArt"),
              P("Name", "PersonName"), P("Vorname", "PersonVorname"), P("Nr", "PersonNr"),
              P("Anrede", "PersonAnrede"), P("Akad. Grad", "PersonAkadGrad"), P("PLZ", "PersonPLZ"),
              P("Ort", "PersonOrt"), P("Straße", "PersonStrassenname"), P("Hausnr.", "PersonHausNr"),
              P("Telefonnr.", "PersonTelefon"), P("Mobilnr.", "PersonMobil"), P("E-Mail", "PersonEMail"),
              P("Bemerkung", "Bemerkung"), P("Zusatzinfo", "ZusatzInfo"), P("Sortierung", "Sortierung")}});
        break;
    default:
        break;
    }
    return l;
}

// Works by the same rule as schule: an empty list means that the kind belongs elsewhere. None of
// these files uses the term list; where a row needs a term, it is the student's current one.
QList<TExportDateiDef> schuelerPersonal(TImportExportDatenart art, const TExportKontext &k)
{
    const QList<TAustauschDatei> &dateien = DatenartInfo(art).dateien;
    QList<TExportDateiDef> l;
    // One case runs per call, so the cases add their columns directly to this list instead of
    // copying it.
    QList<F> f = schuelerKopf(k);
    switch (art) {
    case ieSchuelerBasisdaten: {
        // For a change of school the LS block describes the time at this school, taken from the
        // context and the student's data; otherwise it repeats the stored LS columns.
        const bool wechsel = k.art == eaSchulwechsel;
        // The rows are the students themselves, so P and L read student columns, and what belongs
        // to the term record (class, year group, organisation) comes through T. Both
        // "Förderschwerpunkt" columns have the result name StatistikKrz and differ only in the ID
        // that their join uses; a replacement rule for StatistikKrz would therefore touch both,
        // and the column for the Konfession too.
        f << P("Geschlecht", "Geschlecht") << P("Status", "Status") << L("PLZ", "Ort_ID", "K_Ort", "PLZ")
          << L("Ort", "Ort_ID", "K_Ort", "Bezeichnung") << S("Straße", "Strassenname", "HausNr")
          << P("Aussiedler", "Aussiedler") << P("1. Staatsang.", "StaatKrz")
          << L("Konfession", "Religion_ID", "K_Religion", "Bezeichnung")
          << L("StatistikKrz Konfession", "Religion_ID", "K_Religion", "StatistikKrz")
          << P("Aufnahmedatum", "Aufnahmedatum")
          << P("Abmeldedatum Religionsunterricht", "Religionsabmeldung")
          << P("Anmeldedatum Religionsunterricht", "Religionsanmeldung")
          << P("Schulpflicht erf.", "SchulpflichtErf") << T(k, "Reform-Pädagogik", "RefPaed")
          << Schulnr("Nr. Stammschule", "ExterneSchulnr") << Jahr() << Abschnitt()
          << T(k, "Jahrgang", "InternKrz", QStringLiteral("G.InternKrz"),
               " left join EigeneSchule_Jahrgaenge G on G.ID=A.Jahrgang_ID")
          << T(k, "Klasse", "Klasse", QStringLiteral("K.Klasse"), " left join Klassen K on K.ID=A.Klassen_ID")
          << T(k, "Schulgliederung", "ASDSchulgliederung") << T(k, "Organisationsform", "OrgFormKrz")
          << T(k, "Klassenart", "Klassenart")
          << T(k, "Fachklasse", "Kennung", QStringLiteral("F.Kennung"),
               " left join EigeneSchule_Fachklassen F on F.ID=A.Fachklasse_ID")
          << E("Noch frei") << P("Verpflichtung Sprachförderkurs", "VerpflichtungSprachfoerderkurs")
          << P("Teilnahme Sprachförderkurs", "TeilnahmeSprachfoerderkurs")
          << P("Einschulungsjahr", "Einschulungsjahr") << P("Übergangsempf. JG5", "Uebergangsempfehlung_JG5")
          << P("Jahr Wechsel S1", "JahrWechsel_SI") << P("1. Schulform S1", "ErsteSchulform_SI")
          << P("Jahr Wechsel S2", "JahrWechsel_SII")
          << T(k, "Förderschwerpunkt", "StatistikKrz", QStringLiteral("FS.StatistikKrz"),
               " left join K_Foerderschwerpunkt FS on FS.ID=A.Foerderschwerpunkt_ID")
          << T(k, "2. Förderschwerpunkt", "StatistikKrz", QStringLiteral("FS.StatistikKrz"),
               " left join K_Foerderschwerpunkt FS on FS.ID=A.Foerderschwerpunkt2_ID")
          << T(k, "Schwerstbehinderung", "Schwerbehinderung") << T(k, "Autist", "Autist");
        // Twelve columns in either branch, in matching order, so that the block behind them starts
        // at the same place. Just the fifth header differs: "LS Jahrgang" here and "LS
        // Entlassjahrgang" below. A column added to one branch has to be added to the other.
        if (!wechsel) {
            f << Schulnr("LS Schulnr.", "LSSchulnr") << P("LS Schulform", "LSSchulform")
              << P("Herkunft", "LSSchulformSIM") << P("LS Entlassdatum", "LSSchulentlassdatum")
              << P("LS Jahrgang", "LSJahrgang") << P("LS Versetzung", "LSVersetzung")
              << P("LS Reformpädagogik", "LSRefPaed") << P("LS Gliederung", "LSSGL")
              << P("LS Fachklasse", "LSFachklKennung") << P("LS Abschluss", "LSEntlassart")
              << P("Abschluss", "Entlassart") << Schulnr("Schulnr. neue Schule", "SchulwechselNr");
        } else {
            // With the school form "R" each line gets the fixed text "R". At BK and SB the value
            // differs by student, so it is read from the term record; at WB the column stays
            // empty.
            F herkunft = K("Herkunft", k.schulform);
            if (k.schulform == QLatin1String("BK") || k.schulform == QLatin1String("SB"))
                herkunft = T(k, "Herkunft", "ASDSchulgliederung");
            else if (k.schulform == QLatin1String("WB"))
                herkunft = E("Herkunft");
            // Number and form of the school are constants from the context; date, year group and
            // "LS Abschluss" come from the student row, the rest from the main record of the
            // current term. The last two columns are empty because E gives them no source.
            f << K("LS Schulnr.", QString::number(k.schulnr)) << K("LS Schulform", k.schulform) << herkunft
              << P("LS Entlassdatum", "Entlassdatum")
              << L("LS Entlassjahrgang", "Jahrgang_ID", "EigeneSchule_Jahrgaenge", "ASDJahrgang")
              << T(k, "LS Versetzung", "VersetzungKrz") << T(k, "LS Reformpädagogik", "RefPaed")
              << T(k, "LS Gliederung", "ASDSchulgliederung")
              << T(k, "LS Fachklasse", "Kennung", QStringLiteral("F.Kennung"),
                   " left join EigeneSchule_Fachklassen F on F.ID=A.Fachklasse_ID")
              << P("LS Abschluss", "Entlassart") << E("Abschluss") << E("Schulnr. neue Schule");
        }
        f << P("Zuzugsjahr", "JahrZuzug") << P("Geburtsland Schüler", "GeburtslandSchueler")
          << P("Geburtsland Mutter", "GeburtslandMutter") << P("Geburtsland Vater", "GeburtslandVater")
          << P("Verkehrssprache", "VerkehrsspracheFamilie")
          << P("Dauer Kindergartenbesuch", "DauerKindergartenbesuch")
          << P("Ende Eingliederungsphase", "EndeEingliederung")
          << P("Ende Anschlussförderung", "EndeAnschlussfoerderung");
        // The rules name the result column and not the header: "Schwerbehinderung" is the column
        // behind the header "Schwerstbehinderung". The replacements for VersetzungKrz added below
        // do not reach "LS Versetzung" of the other branch, since its column is LSVersetzung.
        auto ersatz = geschlecht() + jn({"Aussiedler", "SchulpflichtErf", "VerpflichtungSprachfoerderkurs",
                                         "TeilnahmeSprachfoerderkurs", "Schwerbehinderung", "Autist"});
        // Only the school-change block reads the promotion through a lookup named VersetzungKrz.
        for (const char *v : {"V", "VV", "A"})
            ersatz.append({QStringLiteral("VersetzungKrz"), u(v), QStringLiteral("0")});
        ersatz.append({QStringLiteral("VersetzungKrz"), QStringLiteral("FR"), QStringLiteral("2")});
        // Together the rules write "V", "VV" and "A" as "0", "N" and "NP" as "1", and "FR" as "2".
        // A code outside these six has no rule.
        for (const char *v : {"N", "NP"})
            ersatz.append({QStringLiteral("VersetzungKrz"), u(v), QStringLiteral("1")});
        // The query is empty and the second flag set: the rows are the students of the export and
        // not the result of a query given here. T relies on this, because it reads the row's ID as
        // the student's.
        l.append({dateien[0], false, true, {}, {}, f, ersatz});
        break;
    }
    case ieSchuelerZusatzdaten:
        // Most ID columns are turned into text by L; "Externe ID-Nr" and "bisherige ID" are
        // written as stored. "Entlassjahrgang" gives the InternKrz here, while "LS
        // Entlassjahrgang" of the basic data gives the ASDJahrgang.
        f << P("Namenszusatz", "Zusatz") << P("Geburtsname", "Geburtsname") << P("Geburtsort", "Geburtsort")
          << L("Ortsteil", "Ortsteil_ID", "K_Ortsteil", "Bezeichnung") << P("Telefon-Nr.", "Telefon")
          << P("E-Mail", "EMail") << P("2. Staatsang.", "StaatKrz2") << P("Externe ID-Nr", "IDExt")
          << L("Sportbefreiung", "Sportbefreiung_ID", "K_Sportbefreiung", "Bezeichnung")
          << L("Fahrschülerart", "Fahrschueler_ID", "K_FahrschuelerArt", "Bezeichnung")
          << L("Haltestelle", "Haltestelle_ID", "K_Haltestelle", "Bezeichnung")
          << P("Einschulungsart", "EinschulungsartASD") << P("Entlassdatum", "Entlassdatum")
          << L("Entlassjahrgang", "Entlassjahrgang_ID", "EigeneSchule_Jahrgaenge", "InternKrz")
          << P("Datum Schulwechsel", "Schulwechseldatum") << E("Bemerkungen") << P("BKAZVO", "BKAZVO")
          << P("BeginnBildungsgang", "BeginnBildungsgang") << P("Anmeldedatum", "Anmeldedatum")
          << P("Bafög", "Bafoeg") << P("EP-Jahre", "EPJahre") << P("Fax/Mobilnr", "Fax")
          << P("Ausweisnummer", "Ausweisnummer") << P("schulische E-Mail", "SchulEmail")
          << P("Masern-Impfnachweis", "MasernImpfnachweis") << P("bisherige ID", "SrcID");
        // Rows come from the students themselves, as for the basic data: empty query, second flag
        // set.
        l.append({dateien[0], false, true, {}, {}, f, jn({"Bafoeg", "MasernImpfnachweis"})});
        break;
    case ieSchuelerErzieher:
        // One row holds two persons with a common address, so names and e-mail addresses appear
        // twice, but street, place and the J/N value for "Anschreiben" once.
        f << L("Erzieherart", "ErzieherArt_ID", "K_ErzieherArt", "Bezeichnung")
          << P("Anrede 1.Person", "Anrede1") << P("Titel 1.Person", "Titel1")
          << P("Nachname 1.Person", "Name1") << P("Vorname 1.Person", "Vorname1")
          << P("Anrede 2.Person", "Anrede2") << P("Titel 2.Person", "Titel2")
          << P("Nachname 2.Person", "Name2") << P("Vorname 2.Person", "Vorname2")
          << S("Straße", "ErzStrassenname", "ErzHausNr") << L("PLZ", "ErzOrt_ID", "K_Ort", "PLZ")
          << L("Ort", "ErzOrt_ID", "K_Ort", "Bezeichnung")
          << L("Ortsteil", "ErzOrtsteil_ID", "K_Ortsteil", "Bezeichnung") << P("E-Mail 1. Person", "ErzEMail")
          << P("Anschreiben", "ErzAnschreiben") << P("E-Mail 2. Person", "ErzEMail2");
        // A student can have several rows; X.Sortierung sets their order and X.ID decides between
        // equal values.
        l.append({dateien[0],
                  false,
                  false,
                  schuelerZeilen(k, "SchuelerErzAdr", "S.Name, S.ID, X.Sortierung, X.ID"),
                  {},
                  f,
                  jn({"ErzAnschreiben"})});
        break;
    case ieSchuelerTelefone:
        f << P("Telefonnr.", "Telefonnummer") << L("Art", "Telefonart_ID", "K_TelefonArt", "Bezeichnung");
        l.append(
            {dateien[0], false, false, schuelerZeilen(k, "SchuelerTelefone", "S.Name, S.ID, X.ID"), {}, f});
        break;
    case ieSchuelerBetriebe: {
        // Reads a column of the address that the row's Adresse_ID points to, by one lookup per
        // column.
        auto adr = [](const char *header, const char *feld) {
            return L(header, "Adresse_ID", "K_AllgAdresse", feld);
        };
        // Does the same for the contact person; the row has a separate ID for that.
        auto ap = [](const char *header, const char *feld) {
            return L(header, "Ansprechpartner_ID", "AllgAdrAnsprechpartner", feld);
        };
        // The kind of address is two steps away, from the row to the address and from there to
        // K_Adressart, so it needs its own SQL with a join.
        f << Q("Adressart", QStringLiteral("Adresse_ID"), "K_Adressart", "Bezeichnung",
               QStringLiteral(
                   "select T.Bezeichnung from K_AllgAdresse A join K_Adressart T on T.ID=A.AdressArt_ID "
                   "where A.ID=:1"))
          << adr("Name1", "AllgAdrName1") << adr("Name2", "AllgAdrName2")
          << S("Straße", "AllgAdrStrassenname", "AllgAdrHausNr") << L("PLZ", "AllgAdrOrt_ID", "K_Ort", "PLZ")
          << L("Ort", "AllgAdrOrt_ID", "K_Ort", "Bezeichnung") << adr("1. Tel.-Nr.", "AllgAdrTelefon1")
          << adr("2. Tel.-Nr.", "AllgAdrTelefon2") << adr("E-Mail", "AllgAdrEmail")
          << ap("Betreuer Nachname", "Name") << ap("Betreuer Vorname", "Vorname")
          << ap("Betreuer Anrede", "Anrede") << ap("Betreuer Tel.-Nr.", "Telefon")
          << ap("Betreuer E-Mail", "EMail") << ap("Betreuer Abteilung", "Abteilung")
          << P("Vertragsbeginn", "Vertragsbeginn") << P("Vertragsende", "Vertragsende")
          << adr("Fax-Nr.", "AllgAdrFax") << adr("Bemerkung", "AllgAdrBemerkungen")
          << adr("Branche", "AllgAdrBranche") << adr("Zusatz 1", "AllgAdrZusatz1")
          << adr("Zusatz 2", "AllgAdrZusatz2") << P("Tessil-Adress-ID", "Adresse_ID")
          << adr("externe Adress-ID", "ExtID");
        // Street, house number and place ID are joined into the row itself, because S takes both
        // its parts from row columns and the place lookups need AllgAdrOrt_ID there. The left join
        // keeps a student's row even if its address does not exist.
        l.append({dateien[0],
                  false,
                  false,
                  schuelerZeilen(k, "Schueler_AllgAdr", "S.Name, S.ID, X.ID", "Schueler_ID",
                                 ", AD.AllgAdrStrassenname, AD.AllgAdrHausNr, AD.AllgAdrOrt_ID",
                                 " left join K_AllgAdresse AD on AD.ID=X.Adresse_ID"),
                  {},
                  f});
        break;
    }
    case ieSchuelerMerkmale:
        f << P("Merkmal", "Kurztext");
        // Sorted by the text of the mark within a student; X.ID settles equal texts.
        l.append({dateien[0],
                  false,
                  false,
                  schuelerZeilen(k, "SchuelerMerkmale", "S.Name, S.ID, X.Kurztext, X.ID"),
                  {},
                  f});
        break;
    case ieSchuelerBisherigeSchulen:
        f << P("Schulform", "AbgangsSchulform") << P("Schulname", "AbgangsSchule")
          << P("Schulanschrift", "AbgangsSchuleAnschr") << P("Schulnr", "AbgangsSchulnr")
          << P("Abschlussart", "AbgangsBeschreibung") << P("Bemerkung", "BemerkungIntern")
          << P("Versetzt", "LSVersetzung") << P("Datum von", "LSBeginnDatum")
          << P("Datum bis", "LSSchulEntlassDatum") << P("Jahrgang von", "LSBeginnJahrgang")
          << P("Jahrgang bis", "LSJahrgang");
        // A student with several former schools gets one line for each, in ascending order of
        // LSSchulEntlassDatum.
        l.append({dateien[0],
                  false,
                  false,
                  schuelerZeilen(k, "SchuelerAbgaenge", "S.Name, S.ID, X.LSSchulEntlassDatum, X.ID"),
                  {},
                  f});
        break;
    case ieSchuelerSprachenfolgen:
        f << P("Fach", "Sprache") << P("Reihenfolge", "ReihenfolgeNr") << P("Jahrgang von", "ASDJahrgangVon")
          << P("Abschnitt von", "AbschnittVon") << P("Jahrgang bis", "ASDJahrgangBis")
          << P("Abschnitt bis", "AbschnittBis") << P("GeR-Niveau", "Referenzniveau");
        // ReihenfolgeNr puts a student's languages in sequence, and X.ID decides when a number
        // occurs twice.
        l.append(
            {dateien[0],
             false,
             false,
             schuelerZeilen(k, "SchuelerSprachenfolge", "S.Name, S.Vorname, S.ID, X.ReihenfolgeNr, X.ID"),
             {},
             f});
        break;
    case ieSchuelerDSGVOEinwilligung:
        f << P("Bezeichnung", "Bezeichnung") << P("Zustimmung", "Status") << P("Abgefragt", "Abgefragt");
        // The name of the consent is in K_Datenschutz, so it is joined in and offered as a row
        // column. The two flags are stored differently: Status as "+" and "-", which jn covers,
        // and Abgefragt as 1 and 0, which needs the two rules of its own.
        l.append({dateien[0],
                  false,
                  false,
                  schuelerZeilen(k, "SchuelerDatenschutz", "S.Name, S.Vorname, S.ID, X.Datenschutz_ID",
                                 "Schueler_ID", ", D.Bezeichnung",
                                 " left join K_Datenschutz D on D.ID=X.Datenschutz_ID"),
                  {},
                  f,
                  jn({"Status"}) +
                      QList<std::array<QString, 3>>{{"Abgefragt", "1", "J"}, {"Abgefragt", "0", "N"}}});
        break;
    case ieSchuelerLernplattformen:
        f << P("ID", "Schueler_ID") << P("Lernplattform", "Bezeichnung") << P("Benutzername", "Benutzername")
          << P("Initialkennwort", "Initialkennwort");
        // This table calls its link SchuelerID, so the default of schuelerZeilen does not fit. The
        // column "ID" reads Schueler_ID, the alias that schuelerZeilen gives to S.ID, and so shows
        // the student's ID and not that of the row.
        l.append({dateien[0],
                  false,
                  false,
                  schuelerZeilen(k, "SchuelerLernplattform", "S.Name, S.Vorname, S.ID, X.ID", "SchuelerID",
                                 ", P.Bezeichnung, C.Benutzername, C.Initialkennwort",
                                 " left join Lernplattformen P on P.ID=X.LernplattformID left join "
                                 "CredentialsLernplattformen C on C.ID=X.CredentialID"),
                  {},
                  f});
        break;
    case ieSchuelerGSDaten:
        f << P("Sprachgebrauch", "Note_Sprachgebrauch") << P("Lesen", "Note_Lesen")
          << P("Rechtschreiben", "Note_Rechtschreiben") << P("Sachunterricht", "Note_Sachunterricht")
          << P("Mathematik", "Note_Mathematik") << P("Englisch", "Note_Englisch")
          << P("KunstTextil", "Note_KunstTextil") << P("Musik", "Note_Musik") << P("Sport", "Note_Sport")
          << P("Religion", "Note_Religion") << P("Durchschnittsnote_Sprache", "Durchschnittsnote_Sprache")
          << P("Durchschnittsnote_Einfach", "Durchschnittsnote_Einfach")
          << P("Durchschnittsnote_Gewichtet", "Durchschnittsnote_Gewichtet")
          << P("Anrede_Klassenlehrer", "Anrede_Klassenlehrer") << P("Klassenlehrer", "Nachname_Klassenlehrer")
          << P("Klasse", "GS_Klasse") << P("Geschwisterkind", "Geschwisterkind");
        // The order ends with the student's ID, which fixes the sequence as long as a student has
        // one row in this table.
        l.append({dateien[0], false, false, schuelerZeilen(k, "SchuelerGSDaten", "S.Name, S.ID"), {}, f});
        break;
    default:
        break;
    }
    return l;
}

// For columns whose header equals the database name. Renaming a database column would change the
// header in the file as well; P with two names keeps them apart.
QList<F> namenListe(std::initializer_list<const char *> spalten)
{
    QList<F> l;
    for (const char *s : spalten)
        l << P(s, s);
    return l;
}

// Takes the remaining student kinds: term records and what hangs on them, Abitur, FHR and notes.
// An empty list from here means that no function knows the kind.
QList<TExportDateiDef> schuelerAbschnitte(TImportExportDatenart art, const TExportKontext &k)
{
    const QList<TAustauschDatei> &dateien = DatenartInfo(art).dateien;
    QList<TExportDateiDef> l;
    QList<F> f = schuelerKopf(k);
    // Used by queries that have Schueler as S and Schuljahresabschnitte as J; each adds its own
    // columns behind it.
    const QString ordnung = QString::fromLatin1(kStudentTerm);
    switch (art) {
    case ieSchuelerLernabschnittsdaten: {
        // For other school forms the column "Schwerpunkt" keeps its header but has no source, so
        // the number of columns does not depend on the school.
        const bool schwerpunkt = QStringList{"R", "SR", "BK", "SB"}.contains(k.schulform);
        // Three headers with similar names have different sources: "Abschluss" reads Abschlussart,
        // "allg.-bildender Abschluss" reads Abschluss, and "berufsbez. Abschluss" reads
        // Abschluss_B. The rows are term records, so L reads their IDs directly and T is not
        // needed.
        f << Jahr() << Abschnitt() << L("Jahrgang", "Jahrgang_ID", "EigeneSchule_Jahrgaenge", "InternKrz")
          << L("Klasse", "Klassen_ID", "Klassen", "Klasse") << P("Schulgliederung", "ASDSchulgliederung")
          << P("OrgForm", "OrgFormKrz") << P("Klassenart", "Klassenart")
          << L("Fachklasse", "Fachklasse_ID", "EigeneSchule_Fachklassen", "Kennung")
          << L("Förderschwerpunkt", "Foerderschwerpunkt_ID", "K_Foerderschwerpunkt", "StatistikKrz")
          << L("2. Förderschwerpunkt", "Foerderschwerpunkt2_ID", "K_Foerderschwerpunkt", "StatistikKrz")
          << P("Schwerstbehinderung", "Schwerbehinderung") << P("Wertung", "SemesterWertung")
          << P("Wiederholung", "Wiederholung") << Klassenlehrer("Klassenlehrer", "Klassen_ID")
          << P("Versetzung", "VersetzungKrz") << P("Abschluss", "Abschlussart")
          << (schwerpunkt ? L("Schwerpunkt", "Schwerpunkt_ID", "K_Schwerpunkt", "Bezeichnung")
                          : E("Schwerpunkt"))
          << P("Konferenzdatum", "Konferenzdatum") << P("Zeugnisdatum", "Zeugnisdatum")
          << P("SummeFehlstd", "SumFehlStd") << P("SummeFehlstd_unentschuldigt", "SumFehlStdU")
          << P("allg.-bildender Abschluss", "Abschluss") << P("berufsbez. Abschluss", "Abschluss_B")
          << P("Zeugnisart", "Zeugnisart") << P("Fehlstunden-Grenzwert", "FehlstundenGrenzwert")
          << P("Datum von", "DatumVon") << P("Datum bis", "DatumBis");
        // A term's change records come first, its main record (WechselNr 0) last: a reader takes the
        // last line of a term as the main record.
        l.append({dateien[0],
                  false,
                  false,
                  QStringLiteral(
                      "select S.Name, S.Vorname, S.Geburtsdatum, X.* from SchuelerLernabschnittsdaten X "
                      "join Schueler S on S.ID=X.Schueler_ID join Schuljahresabschnitte J on "
                      "J.ID=X.Schuljahresabschnitts_ID where S.ID in (%1) and X.Schuljahresabschnitts_ID "
                      "in (%2) order by S.Name, S.Vorname, S.ID, J.Jahr, J.Abschnitt, case when "
                      "X.WechselNr=0 then 1 else 0 end, X.WechselNr, X.ID")
                      .arg(k.idListe, k.sjaListe),
                  {},
                  f,
                  jn({"Schwerbehinderung", "SemesterWertung", "Wiederholung"})});
        break;
    }
    case ieSchuelerLeistungsdaten:
        // "Jahrgang" and "Jahrgänge" are headers without a value. Subject, teachers and course are
        // stored as IDs and written as short names, and the external school number is turned into
        // Schulnr_SIM.
        f << Jahr() << Abschnitt() << Fach() << Lehrer("Fachlehrer", "Fachlehrer_ID")
          << P("Kursart", "Kursart") << L("Kurs", "Kurs_ID", "Kurse", "KurzBez") << P("Note", "NotenKrz")
          << P("Abiturfach", "AbiFach") << P("Wochenstd.", "Wochenstunden")
          << Schulnr("Externe Schulnr.", "SchulNr") << Lehrer("Zusatzkraft", "Zusatzkraft_ID")
          << P("Wochenstd. ZK", "WochenstdZusatzkraft") << E("Jahrgang") << E("Jahrgänge")
          << P("Fehlstd.", "FehlStd") << P("unentsch. Fehlstd.", "uFehlStd");
        // Within a term the rows follow the subject's ID, not its name or sort number; X.ID
        // separates two rows with the same subject.
        l.append(
            {dateien[0],
             false,
             false,
             abschnittZeilen(k, "SchuelerLeistungsdaten", (ordnung + QStringLiteral(", X.Fach_ID, X.ID"))),
             {},
             f});
        break;
    case ieSchuelerFachBem:
        // The rows are the same as for ieSchuelerLeistungsdaten, but just the identifying columns
        // are defined. The remark is not one of them; X.* still brings the record's other columns
        // along with the row.
        f << Jahr() << Abschnitt() << Fach();
        l.append(
            {dateien[0],
             false,
             false,
             abschnittZeilen(k, "SchuelerLeistungsdaten", (ordnung + QStringLiteral(", X.Fach_ID, X.ID"))),
             {},
             f});
        break;
    case ieSchuelerTeilleistungen:
        // The subject is known to the performance record above the row and not to the row itself,
        // hence the column LD_Fach_ID.
        f << Jahr() << Abschnitt() << Fach("Fach", "LD_Fach_ID") << P("Datum", "Datum")
          << L("Teilleistung", "Art_ID", "K_Einzelleistungen", "Bezeichnung") << P("Note", "NotenKrz")
          << P("Bemerkung", "Bemerkung") << Lehrer("Lehrkraft", "Lehrer_ID");
        // These rows hang on SchuelerLeistungsdaten, one level below the term record, so
        // abschnittZeilen does not fit and the query joins its way up: partial result, performance
        // record, term record, student. The alias LD_Fach_ID keeps the joined subject from being
        // confused with a column of X.
        l.append({dateien[0],
                  false,
                  false,
                  QStringLiteral(
                      "select S.Name, S.Vorname, S.Geburtsdatum, S.ID as Schueler_ID, "
                      "A.Schuljahresabschnitts_ID, LD.Fach_ID as LD_Fach_ID, X.* from "
                      "SchuelerEinzelleistungen X join SchuelerLeistungsdaten LD on LD.ID=X.Leistung_ID "
                      "join SchuelerLernabschnittsdaten A on A.ID=LD.Abschnitt_ID join Schueler S on "
                      "S.ID=A.Schueler_ID join Schuljahresabschnitte J on J.ID=A.Schuljahresabschnitts_ID "
                      "where S.ID in (%1) and A.Schuljahresabschnitts_ID in (%2) and A.WechselNr=0 "
                      "order by %3, LD.Sortierung, LD.ID, X.Art_ID, X.ID")
                      .arg(k.idListe, k.sjaListe, ordnung),
                  {},
                  f});
        break;
    case ieSchuelerFehlzeiten:
        // "Klasse" is the class of the term record to which the absence belongs, not the student's
        // present class.
        f << L("Klasse", "Abschnitt_Klassen_ID", "Klassen", "Klasse") << Jahr() << Abschnitt()
          << P("Datum", "Datum") << Fach() << P("von_Std.", "VonStd") << P("bis_Std.", "BisStd")
          << P("Fehlstd.", "FehlStd") << P("Entschuldigt", "Entschuldigt")
          << Lehrer("Lehrkraft", "Lehrer_ID");
        // Here neither the term list nor WechselNr limits the rows: absences of all terms are
        // written, also those on change records. This is why BrauchtAbschnittListe returns false
        // for the kind. The rows run by date within a student, across terms.
        l.append(
            {dateien[0],
             false,
             false,
             QStringLiteral("select S.Name, S.Vorname, S.Geburtsdatum, S.ID as Schueler_ID, "
                            "A.Schuljahresabschnitts_ID, A.Klassen_ID as Abschnitt_Klassen_ID, X.* from "
                            "SchuelerFehlstunden X join SchuelerLernabschnittsdaten A on A.ID=X.Abschnitt_ID "
                            "join Schueler S on S.ID=A.Schueler_ID where S.ID in (%1) "
                            "order by S.Name, S.Vorname, S.ID, X.Datum, X.ID")
                 .arg(k.idListe),
             {},
             f,
             jn({"Entschuldigt"})});
        break;
    case ieSchuelerZuweisungen:
        f << Jahr() << Abschnitt() << Fach() << P("Kursart", "Kursart");
        // The order ends with X.Fach_ID and X.Kursart, which tell the rows of a term apart, and
        // not with a row ID.
        l.append(
            {dateien[0],
             false,
             false,
             abschnittZeilen(
                 k, "SchuelerZuweisungen",
                 QStringLiteral(
                     "S.Name, S.Vorname, S.Geburtsdatum, S.ID, J.Jahr, J.Abschnitt, X.Fach_ID, X.Kursart")),
             {},
             f});
        break;
    case ieSchuelerAbitur: {
        // Two files are made from the same beginning, so each gets its own copy of f.
        QList<F> a = f;
        // The four language certificates are constants with "-" on each line. Some headers differ
        // from their columns, for example "Bestanden" from PruefungBestanden and "Summen OK" from
        // SummenOK, so these use P; where both are equal, namenListe saves the repetition.
        a << P("Zugelassen", "Zugelassen") << P("Bestanden", "PruefungBestanden") << P("Gesamtnote", "Note")
          << Jahr() << Abschnitt() << P("Summe GK", "SummeGK") << P("Summe LK", "SummeLK")
          << P("Summen OK", "SummenOK") << P("Gesamtpunktzahl", "GesamtPunktzahl")
          << P("Notensprung", "Notensprung") << P("FehlendePunkzzahl", "FehlendePunktzahl")
          << namenListe({"AnzRelLK", "AnzRelGK", "AnzRelOK", "AnzDefGK"}) << K("Latinum", QStringLiteral("-"))
          << K("KlLatinum", QStringLiteral("-")) << K("Greacum", QStringLiteral("-"))
          << K("Hebraicum", QStringLiteral("-")) << P("BLL-Art", "BLL_Art") << P("BLL-Punkte", "BLL_Punkte")
          << namenListe({"FS2_SekI_manuell", "Punktsumme_II", "Defizite_II", "LK_Defizite_II", "Thema_BLL",
                         "Thema_PJK", "Punktsumme_I", "Defizite_I", "Kurse_I", "FA_Punkte", "FA_Fach",
                         "AnzahlKurse_0", "Durchschnitt_I"});
        // The student's current term, not the Abitur row's own.
        const QString abi =
            QStringLiteral("select S.Name, S.Vorname, S.Geburtsdatum, S.ID as Schueler_ID, "
                           "S.Schuljahresabschnitts_ID, X.* from SchuelerAbitur X join Schueler S on "
                           "S.ID=X.Schueler_ID where S.ID in (%1) order by S.Name, S.ID, X.ID")
                .arg(k.idListe);
        l.append({dateien[0], false, false, abi, {}, a, jn({"Zugelassen", "PruefungBestanden"})});
        QList<F> b = f;
        // "Kursart" reads KursartAllg and "Sortierung" reads FSortierung; the long list in between
        // has headers equal to the columns.
        b << Fach() << P("Kursart", "KursartAllg")
          << namenListe({"Abifach",
                         "P11_1",
                         "S11_1",
                         "P11_2",
                         "S11_2",
                         "P12_1",
                         "R12_1",
                         "S12_1",
                         "P12_2",
                         "R12_2",
                         "S12_2",
                         "P13_1",
                         "R13_1",
                         "S13_1",
                         "P13_2",
                         "R13_2",
                         "S13_2",
                         "Zulassung",
                         "Durchschnitt",
                         "AbiPruefErgebnis",
                         "Zwischenstand",
                         "MdlPflichtPruefung",
                         "MdlFreiwPruefung",
                         "MdlPruefErgebnis",
                         "MdlPruefFolge",
                         "AbiErgebnis",
                         "MdlBestPruefung",
                         "W12_1",
                         "W12_2",
                         "W13_1",
                         "W13_2"})
          << P("Sortierung", "FSortierung") << P("P_FA", "P_FA") << P("R_FA", "R_FA");
        // The join to SchuelerAbitur drops subjects of students who have no Abitur record, so the
        // second file has no student that the first lacks. AB.ID stands before X.ID and keeps the
        // subjects of one record together.
        l.append({dateien[1],
                  false,
                  false,
                  QStringLiteral(
                      "select S.Name, S.Vorname, S.Geburtsdatum, S.ID as Schueler_ID, "
                      "S.Schuljahresabschnitts_ID, X.* from SchuelerAbiFaecher X join Schueler S on "
                      "S.ID=X.Schueler_ID join SchuelerAbitur AB on AB.Schueler_ID=S.ID where S.ID in (%1) "
                      "order by S.Name, S.ID, AB.ID, X.ID")
                      .arg(k.idListe),
                  {},
                  b});
        break;
    }
    case ieSchuelerFHR: {
        QList<F> a = f;
        // "Bestanden" reads FHRErreicht here, while the Abitur file takes it from
        // PruefungBestanden.
        a << P("Bestanden", "FHRErreicht") << P("Gesamtnote", "Note")
          << P("Gesamtpunktzahl", "GesamtPunktzahl") << P("Summe GK", "SummeGK") << P("Summe LK", "SummeLK")
          << P("Summen OK", "SummenOK")
          << namenListe({"AnzRelLK", "AnzRelGK", "AnzRelOK", "AnzDefLK", "AnzDefGK", "AnzDefOK"});
        // Three prefixes with eight endings give 24 columns, from JSII_2_1 to WSII_3_2_W, in
        // exactly this order; in the file each "_W" column directly follows the column without it.
        for (const char *p : {"JSII", "ASII", "WSII"})
            for (const char *g : {"2_1", "2_1_W", "2_2", "2_2_W", "3_1", "3_1_W", "3_2", "3_2_W"}) {
                const QString spalte = u(p) + QLatin1Char('_') + u(g);
                // The last ending has a header of its own: JSII_3_2_W is written under
                // "JSII_3_3_W", and likewise for the other two prefixes. The value still comes
                // from the "3_2_W" column.
                const QString kopf =
                    u(g) == QLatin1String("3_2_W") ? u(p) + QStringLiteral("_3_3_W") : spalte;
                // Filled in directly because header and column are QStrings put together here,
                // while P takes character literals.
                a << TExportFeld{kopf, spalte, {}, {}, {}, {}};
            }
        QList<std::array<QString, 3>> ersatz = jn({"FHRErreicht"});
        // For the WSII columns minus is false: "+" becomes "J", and "-" has no replacement.
        // FHRErreicht above gets both rules.
        ersatz += jn({"WSII_2_1", "WSII_2_2", "WSII_2_1_W", "WSII_2_2_W", "WSII_3_1", "WSII_3_2",
                      "WSII_3_1_W", "WSII_3_2_W"},
                     false);
        l.append({dateien[0],
                  false,
                  false,
                  schuelerZeilen(k, "SchuelerFHR", "S.Name, S.ID, X.ID"),
                  {},
                  a,
                  ersatz});
        QList<F> b = f;
        b << Fach() << P("Kursart", "KursartAllg");
        // The endings are in another order than in the first file: here 2_1 and 2_2 come before
        // their "_W" forms. The two lists therefore cannot be merged without moving columns in one
        // of the files.
        for (const char *g : {"2_1", "2_2", "2_1_W", "2_2_W", "3_1", "3_2", "3_1_W", "3_2_W"}) {
            b << TExportFeld{QStringLiteral("PSII_") + u(g), QStringLiteral("PSII_") + u(g), {}, {}, {}, {}};
            // The header has the digits "11" and the column the letters "II": "RS11_2_1" reads
            // RSII_2_1. The next line does the same for KS, while PSII is alike on both sides.
            b << TExportFeld{QStringLiteral("RS11_") + u(g), QStringLiteral("RSII_") + u(g), {}, {}, {}, {}};
            b << TExportFeld{QStringLiteral("KS11_") + u(g), QStringLiteral("KSII_") + u(g), {}, {}, {}, {}};
        }
        // The rules use the column names with "II", not the headers with "11". Unlike the WSII
        // columns of the first file, these get "N" for "-" too.
        l.append({dateien[1],
                  false,
                  false,
                  schuelerZeilen(k, "SchuelerFHRFaecher", "S.Name, S.ID, X.ID"),
                  {},
                  b,
                  jn({"RSII_2_1", "RSII_2_2", "RSII_2_1_W", "RSII_2_2_W", "RSII_3_1", "RSII_3_2",
                      "RSII_3_1_W", "RSII_3_2_W"})});
        break;
    }
    case ieSchuelerVermerke:
        // Kind and date identify the note; its text is not among the columns, but X.* brings the
        // whole record with the row.
        f << L("Vermerkart", "VermerkArt_ID", "K_Vermerkart", "Bezeichnung") << P("Datum", "Datum");
        // Within a student the rows are grouped by the ID of the kind, not by date.
        l.append({dateien[0],
                  false,
                  false,
                  schuelerZeilen(k, "SchuelerVermerke", "S.Name, S.ID, X.VermerkArt_ID, X.ID"),
                  {},
                  f});
        break;
    case ieSchuelerZeugnisBem:
        f << Jahr() << Abschnitt();
        // The rows are the term records themselves and not something that hangs on them, so
        // abschnittZeilen, which joins by Abschnitt_ID, cannot be used. WechselNr=0 leaves one
        // main record per term, so that remarks are taken from there.
        l.append({dateien[0],
                  false,
                  false,
                  QStringLiteral(
                      "select S.Name, S.Vorname, S.Geburtsdatum, X.* from SchuelerLernabschnittsdaten X "
                      "join Schueler S on S.ID=X.Schueler_ID join Schuljahresabschnitte J on "
                      "J.ID=X.Schuljahresabschnitts_ID where S.ID in (%1) and X.Schuljahresabschnitts_ID "
                      "in (%2) and X.WechselNr=0 order by %3, X.ID")
                      .arg(k.idListe, k.sjaListe, ordnung),
                  {},
                  f});
        break;
    // The three kinds read the same rows of SchuelerLD_PSFachBem and have the same columns. What
    // sets them apart here is the file entry, since dateien was fetched for the given kind.
    case ieSchuelerASV:
    case ieSchuelerAUE:
    case ieSchuelerLELS:
        f << Jahr() << Abschnitt();
        l.append({dateien[0],
                  false,
                  false,
                  abschnittZeilen(k, "SchuelerLD_PSFachBem", (ordnung + QStringLiteral(", X.ID"))),
                  {},
                  f});
        break;
    default:
        break;
    }
    return l;
}

} // namespace

// Names the kinds whose query contains k.sjaListe; for them the caller must fill the list before
// ExportDateien, or the SQL would contain "in ()". The cases and the queries have to be kept in
// step: whoever adds the term list to a query must add its kind here. ieSchuelerFehlzeiten, Abitur
// and FHR do not use the list and fall under default.
bool BrauchtAbschnittListe(TImportExportDatenart art)
{
    switch (art) {
    case ieKurse:
    case ieKursLehrer:
    case ieSchuelerLernabschnittsdaten:
    case ieSchuelerLeistungsdaten:
    case ieSchuelerFachBem:
    case ieSchuelerTeilleistungen:
    case ieSchuelerZuweisungen:
    case ieSchuelerZeugnisBem:
    case ieSchuelerASV:
    case ieSchuelerAUE:
    case ieSchuelerLELS:
        return true;
    default:
        return false;
    }
}

QList<TExportDateiDef> ExportDateien(TImportExportDatenart art, const TExportKontext &k)
{
    // Each kind is handled by one of the three functions, so the order of the calls does not
    // affect the result. The calls that find nothing cost little, as they just build lists. A kind
    // that none of them knows gives an empty list, which the caller has to expect.
    QList<TExportDateiDef> l = schule(art, k);
    if (l.isEmpty())
        l = schuelerPersonal(art, k);
    if (l.isEmpty())
        l = schuelerAbschnitte(art, k);
    return l;
}
