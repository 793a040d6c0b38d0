// The predefined texts of the report queries: module, query (the component name), marker
// types and SQL. The report data modules connect their queries to these entries by name.

#include "reports/sqlholder.h"

namespace {

// Holds the SQL of the report queries as a constant table and, when Init runs, copies it row by
// row into the SQL holder under a module name and a query name. A row only describes a query:
// nothing here opens a connection, fills a marker or checks a statement. The table consists of
// plain pointers to string literals, so it is ready before any constructor of a global object runs
// and needs no cleanup. Init may therefore run early, but its registration has to come before code
// that looks up one of these texts in the holder.
struct Entry
{
    // First half of the key a text is registered under; the rows use "DMR" and "dmZ". Rows of both
    // modules are mixed, for example qryAKF_Einstellungen of dmZ stands among DMR rows, so the
    // position in the table says nothing about the module. Moving a query to another module means
    // changing this text too, because Init passes it on with the query name and the pair
    // identifies the entry.
    const char *module;
    // Second half of the key, which has to match the component name in spelling. Watch the case:
    // qryGeRNivFachKrz and qryGerNivFachKrz differ in one letter's case but are separate rows with
    // different results. The first selects SF.* ordered by ReihenfolgeNr, the second just
    // Referenzniveau and ReihenfolgeNr, without an order. Renaming a row without its component
    // breaks the connection by name, and the compiler cannot notice it because both are plain
    // text.
    const char *query;
    const char *types;
    // The statement, often written as several literals that the compiler joins without adding
    // anything. Continuation pieces therefore usually begin with a space, or two words would run
    // together. Some breaks fall inside a name instead: in qryFehlzeitenUebersicht "K.Kla" and
    // "sse" join to K.Klasse, and a space there would break the column name. Aliases such as Foto,
    // Ortsname or Lernplattform become the column names of the result, so code reading the query
    // depends on them as much as on real columns.
    const char *sql;
};

// Flags are stored as the texts '+' and '-'. Placeholder lists such as "in (4711)" are
// replaced by the code that needs the query before it opens it.
const Entry Entries[] = {
    {"DMR", "qrySchueler", "", "select * from Schueler"},
    {"DMR", "qryKindergarten", "", "SELECT * FROM K_Kindergarten ORDER BY Sortierung"},
    {"DMR", "qryLehrer", "", "SELECT * FROM K_Lehrer WHERE Sichtbar='+' ORDER BY Kuerzel"},
    {"DMR", "qryAdressArt", "", "SELECT * FROM K_Adressart"},
    {"DMR", "qryEigeneSchuleFachKlassen", "", "SELECT * FROM EigeneSchule_Fachklassen"},
    {"DMR", "qryAllgemeineAdressen", "", "SELECT * FROM K_AllgAdresse ORDER BY Sortierung"},
    {"DMR", "qryFoerderschwerPunkt", "", "SELECT * FROM K_Foerderschwerpunkt"},
    {"DMR", "qrySpOrtbefreiung", "", "SELECT * FROM K_Sportbefreiung"},
    {"DMR", "qryFahrSchueler", "", "SELECT * FROM K_FahrschuelerArt"},
    {"DMR", "qryHaltesTelle", "", "SELECT * FROM K_Haltestelle"},
    {"DMR", "qryTelefonArt", "", "SELECT * FROM K_TelefonArt"},
    {"DMR", "qryKSchulen", "", "SELECT * FROM K_Schule WHERE Sichtbar='+' ORDER BY Sortierung"},
    {"DMR", "qryOrte", "", "SELECT * FROM K_Ort"},
    {"DMR", "qryFaecher", "", "SELECT * FROM EigeneSchule_Faecher ORDER BY Sortierung"},
    {"DMR", "qryErzArt", "", "SELECT * FROM K_ErzieherArt WHERE Sichtbar='+' ORDER BY Sortierung"},
    {"DMR", "qryOrtsteile", "", "SELECT * FROM K_Ortsteil ORDER BY ID"},
    {"DMR", "qrySchweRPunkt", "", "SELECT * FROM K_Schwerpunkt ORDER BY ID"},
    {"DMR", "qryTessil", "", "SELECT * FROM Tessil_Verwaltung"},
    {"DMR", "qryVermerkArt", "", "SELECT * FROM K_Vermerkart order by ID"},
    {"DMR", "qryKursarten", "", "SELECT * FROM EigeneSchule_Kursart ORDER BY Sortierung"},
    {"DMR", "qryK_Schulfunktionen", "", "Select * from K_Schulfunktionen"},
    {"DMR", "qryBeschaeftigungsart", "", "SELECT * FROM K_BeschaeftigungsArt"},
    {"DMR", "qryAbteilungen", "", "SELECT * FROM EigeneSchule_Abteilungen ORDER BY Bezeichnung"},
    {"DMR", "qryReligionLookup", "", "SELECT * FROM K_Religion ORDER BY Sortierung"},
    {"DMR", "qryEigeneSchule_Merkmale", "", "SELECT * FROM EigeneSchule_Merkmale"},
    {"DMR", "qryEigeneSchuleTexte", "", "SELECT * FROM EigeneSchule_Texte"},
    {"DMR", "qryFach_Gliederungen", "", "SELECT * FROM Fach_Gliederungen"},
    {"DMR", "qryK_Einzelleistungen", "", "SELECT * FROM K_Einzelleistungen ORDER BY Sortierung"},
    {"DMR", "qryJahrgaenge", "",
     "SELECT * FROM EigeneSchule_Jahrgaenge WHERE Sichtbar='+' ORDER By Sortierung"},
    {"DMR", "qryVersetzung", "", "SELECT * FROM Klassen WHERE  Sichtbar='+'"},
    {"DMR", "qryKurse", "", "SELECT * FROM Kurse ORDER BY ASDJahrgang,KurzBez"},
    {"DMR", "qryK_EinschulungsArt", "", "SELECT * FROM K_EinschulungsArt"},
    {"dmZ", "qryAKF_Einstellungen", "", "select * from K_Ankreuzdaten"},
    {"DMR", "qrySchuelerLeistungsbem", "I", "SELECT * FROM SchuelerLD_PSFachBem WHERE Abschnitt_ID=$"},
    {"DMR", "qrySchuelerUebersicht", "I",
     "SELECT * FROM SchuelerLeistungsdaten WHERE Abschnitt_ID=$ ORDER BY Sortierung"},
    {"DMR", "qryVermerke", "I", "SELECT * FROM SchuelerVermerke WHERE Schueler_ID=$ ORDER BY Datum"},
    {"DMR", "qrySchuelerAbitur", "I", "SELECT * FROM SchuelerAbitur WHERE Schueler_ID=$"},
    {"DMR", "qrySchuelerFHR", "I", "SELECT * FROM SchuelerFHR WHERE Schueler_ID=$"},
    {"DMR", "qrySprachenfolge", "I",
     "SELECT * FROM SchuelerSprachenfolge WHERE Schueler_ID=$ ORDER BY ReihenfolgeNr"},
    {"DMR", "qrySchuelerTelefonListe", "I",
     "SELECT * FROM SchuelerTelefone WHERE Schueler_ID=$ and Gesperrt='-' ORDER BY Sortierung"},
    {"DMR", "qryZuweisungen", "I", "SELECT * FROM SchuelerZuweisungen WHERE Abschnitt_ID=$"},
    {"DMR", "qrySchuelerBKAbschluss", "I", "SELECT * FROM SchuelerBKAbschluss WHERE Schueler_ID=$"},
    {"DMR", "qrySchuelerHerkunft", "I", "SELECT * FROM SchuelerAbgaenge WHERE Schueler_ID=$"},
    {"DMR", "qryLAAnrechnung", "I",
     "Select * from LehrerAnrechnung where Abschnitt_ID=$ order by AnrechnungsgrundKrz"},
    {"DMR", "qryLAEntlastung", "I",
     "Select * from LehrerEntlastung where Abschnitt_ID=$ order by EntlastungsgrundKrz"},
    {"DMR", "qryLAFunktionen", "I",
     "Select * from LehrerFunktionen where Abschnitt_ID=$ order by Funktion_ID"},
    {"DMR", "qryLAMehrleistung", "I",
     "Select * from LehrerMehrleistung where Abschnitt_ID=$ order by MehrleistungsgrundKrz"},
    {"DMR", "qryLALehramt", "I", "Select * from LehrerLehramt where Lehrer_ID=$"},
    {"DMR", "qryLALehramtFachr", "I", "Select * from LehrerLehramtFachr where Lehrer_ID=$"},
    {"DMR", "qryLALehramtLehrbef", "I", "Select * from LehrerLehramtLehrbef where Lehrer_ID=$"},
    {"DMR", "qryAllgAdrAnsprechpartner", "II",
     "SELECT * FROM AllgAdrAnsprechpartner WHERE Adresse_ID=$ AND ID=$ ORDER BY Name"},
    {"DMR", "qryAbtKlassen", "I", "SELECT * FROM EigeneSchule_Abt_Kl WHERE Abteilung_ID=$"},
    {"DMR", "qrySchuelerMerkmale", "I",
     "SELECT * FROM SchuelerMerkmale WHERE Schueler_ID=$ order by DatumVon desc, Kurztext"},
    {"DMR", "qrySchKlasse", "I", "SELECT * FROM Klassen WHERE ID=$"},
    {"DMR", "qrySchErzAdr", "I",
     "SELECT * FROM SchuelerErzAdr WHERE SchuelerErzAdr.Schueler_ID=$ ORDER BY Sortierung"},
    {"DMR", "qrySchuelerReportvorlagen", "I", "SELECT * FROM SchuelerReportvorlagen WHERE User_ID=$"},
    {"DMR", "qryEinzelSchuelerGSDaten", "I", "select * from SchuelerGSDaten where Schueler_ID=$"},
    {"DMR", "qryAlleKlassen", "", "select ID, Klasse from Klassen order by ID"},
    {"DMR", "qrySchuelerLernAbschnitte", "II",
     "SELECT * FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=$ AND SemesterWertung='+' AND"
     " Schuljahresabschnitts_ID=$"},
    {"DMR", "qrySchuelerLeistungen", "I",
     "SELECT LD.*, EF.FachKrz FROM SchuelerLeistungsdaten LD, EigeneSchule_Faecher EF WHERE"
     " EF.ID=LD.Fach_ID AND LD.Abschnitt_ID=$"},
    {"DMR", "qrySchuelerAdr", "I",
     "SELECT * FROM Schueler_AllgAdr, K_AllgAdresse WHERE Schueler_AllgAdr.Schueler_ID=$ AND"
     " Schueler_AllgAdr.Adresse_ID=K_AllgAdresse.ID ORDER BY Schueler_AllgAdr.Sortierung desc"},
    {"DMR", "qryEigeneSchule", "",
     "SELECT S.ID, S.SchulformNr, S.SchulformKrz, S.SchulformBez, S.SchultraegerArt,"
     " S.SchultraegerNr, S.SchulNr,S.Bezeichnung1, S.Bezeichnung2, S.Bezeichnung3,"
     " S.Strassenname, S.HausNr, S.PLZ, S.Ort, S.Telefon, S.Fax, S.Email, S.Ganztags,"
     " S.Schuljahresabschnitts_ID, S.AnzahlAbschnitte, S.AnzJGS_Jahr, S.AbschnittBez,"
     " S.BezAbschnitt1, S.BezAbschnitt2,S.IstHauptsitz, S.NotenGesperrt, S.TeamTeaching,"
     " S.DauerUnterrichtseinheit, S.WebAdresse, S.Land, SL.LogoBase64 as SchulLogo FROM"
     " EigeneSchule S LEFT JOIN EigeneSchule_Logo SL ON S.ID=SL.EigeneSchule_ID"},
    {"DMR", "qryLehrerAbschnitte", "I",
     "SELECT LA.*, SJA.Jahr, SJA.Abschnitt FROM LehrerAbschnittsdaten LA, Schuljahresabschnitte"
     " SJA WHERE LA.Lehrer_ID=$ AND SJA.ID=LA.Schuljahresabschnitts_ID ORDER BY SJA.Jahr,"
     " SJA.Abschnitt"},
    // only the assignment to that platform: without the link every assignment of the teacher
    // came back under the platform's name
    {"DMR", "qryLehrerLernplattform", "II",
     "select LL.*, L.Bezeichnung as Lernplattform from LehrerLernplattform LL, Lernplattformen"
     " L where LL.LehrerID=$ and L.ID=$ and LL.LernplattformID=L.ID"},
    {"DMR", "qryFotos", "I", "SELECT Schueler_ID, FotoBase64 as Foto FROM SchuelerFotos WHERE Schueler_ID=$"},
    {"DMR", "qrySchuelerAbiFaecher", "I",
     "SELECT AF.* FROM SchuelerAbiFaecher AF, EigeneSchule_Faecher F WHERE AF.Schueler_ID=$ and"
     " F.ID=AF.Fach_ID ORDER BY F.SortierungS2"},
    {"DMR", "qrySchuelerFHRFaecher", "I",
     "SELECT SchuelerFHRFaecher.*, EigeneSchule_Faecher.SortierungS2,"
     " EigeneSchule_Faecher.Zeugnisdatenquelle_ID FROM EigeneSchule_Faecher INNER JOIN"
     " SchuelerFHRFaecher ON EigeneSchule_Faecher.ID=SchuelerFHRFaecher.Fach_ID WHERE"
     " SchuelerFHRFaecher.Schueler_ID=$ ORDER BY EigeneSchule_Faecher.SortierungS2"},
    // a student without a place stays on the company's list
    {"DMR", "qrySchuelerZurAdresse", "I",
     "SELECT S.Name, S.Vorname, S.Strassenname, S.HausNr, O.PLZ, O.Bezeichnung AS Ortsname,"
     " K.Klasse, J.InternKrz as Jahrgang, SA.Vertragsart_ID, SA.Ansprechpartner_ID,"
     " SA.Adresse_ID FROM Schueler S LEFT JOIN K_Ort O ON O.ID=S.Ort_ID, Schueler_AllgAdr SA,"
     " SchuelerLernabschnittsdaten LA, Klassen K, EigeneSchule_Jahrgaenge J WHERE S.Status in (2,6) AND"
     " SA.Schueler_ID=S.ID AND SA.Adresse_ID=$ AND LA.Schueler_ID=S.ID AND"
     " LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND K.ID=LA.Klassen_ID AND"
     " J.ID=LA.Jahrgang_ID ORDER BY S.Name, S.Vorname"},
    {"DMR", "qryAbiFaecherUebersicht", "",
     "SELECT AF.* FROM Schueler S, SchuelerAbitur A, SchuelerAbiFaecher AF WHERE S.Status=2 AND"
     " S.Geloescht='-' AND A.Schueler_ID=S.ID AND A.Zugelassen='+' AND AF.Schueler_ID=S.ID"
     " ORDER BY AF.AbiFach"},
    {"DMR", "qryFehlStd", "I",
     "SELECT Sum(FehlStd),Sum(uFehlStd) FROM SchuelerLeistungsdaten WHERE Abschnitt_ID=$"},
    {"DMR", "qryKursUebersicht", "",
     "SELECT EF.FachKrz, K.KurzBez, K.LehrerKrz, LD.Kursart, LA.Klasse, K.ID As KursID, S.ID As"
     " SchuelerID FROM EigeneSchule_Faecher AS EF, Kurse AS K, SchuelerLeistungsdaten AS LD,"
     " SchuelerLernabschnittsdaten AS LA, Schueler AS S WHERE S.ID=LA.Schueler_ID And S.Status"
     " In (2,6) And LA.ID=LD.Abschnitt_ID And K.ID=LD.Kurs_ID And EF.ID=K.Fach_ID And K.ID In"
     " (4711) ORDER BY EF.FachKrz, K.KurzBez"},
    {"DMR", "qryAbiFaecherSchriftl", "I",
     "SELECT SchuelerAbiFaecher.*, EigeneSchule_Faecher.SortierungS2,"
     " EigeneSchule_Faecher.Zeugnisdatenquelle_ID FROM EigeneSchule_Faecher INNER JOIN"
     " (Schueler INNER JOIN SchuelerAbiFaecher ON Schueler.ID=SchuelerAbiFaecher.Schueler_ID)"
     " ON EigeneSchule_Faecher.ID=SchuelerAbiFaecher.Fach_ID WHERE"
     " (((SchuelerAbiFaecher.Schueler_ID)=$) AND (SchuelerAbiFaecher.AbiFach IS NOT NULL))"
     " ORDER BY SchuelerAbiFaecher.AbiFach"},
    {"DMR", "qrySchuelerLaufbahnBem", "I",
     "SELECT A.Schueler_ID, SJA.Jahr, SJA.Abschnitt, B.ASV, B.LELS, B.ESF FROM"
     " SchuelerLernabschnittsdaten A, SchuelerLD_PSFachBem B, Schuljahresabschnitte SJA WHERE"
     " A.ID=$ AND B.Abschnitt_ID=A.ID AND SJA.ID=A.Schuljahresabschnitts_ID ORDER BY SJA.Jahr,"
     " SJA.Abschnitt"},
    // the calculated place fields of the address read its AllgAdrOrt_ID
    {"DMR", "qryAllgAdresseUndSchueler", "",
     "SELECT Schueler.Name, Schueler.Vorname, Schueler.ID, Schueler.Klasse,"
     " Schueler.Geschlecht, Schueler.StaatAbk,"
     " K_AllgAdresse.AdressArt_ID,K_AllgAdresse.AllgAdrName1, K_AllgAdresse.AllgAdrName2,"
     " K_AllgAdresse.AllgAdrStrassenname,K_AllgAdresse.AllgAdrHausNr, K_AllgAdresse.AllgAdrPLZ,"
     " K_AllgAdresse.AllgAdrOrt_ID,"
     " K_AllgAdresse.AllgAdrTelefon1, K_AllgAdresse.AllgAdrTelefon2 FROM Schueler INNER JOIN"
     " Schueler_AllgAdr ON Schueler.ID=Schueler_AllgAdr.Schueler_ID INNER JOIN K_AllgAdresse ON"
     " K_AllgAdresse.ID=Schueler_AllgAdr.Adresse_ID"},
    {"DMR", "qryAllgAdresseZurKlasse", "I",
     "SELECT DISTINCT KA.AllgAdrName1, KA.AllgAdrName2,KA.AllgAdrStrassenname,KA.AllgAdrHausNr,"
     " KA.AllgAdrTelefon1, KA.AllgAdrTelefon2,KO.PLZ, KO.Bezeichnung as AllgAdrOrt FROM"
     " K_AllgAdresse KA, K_Ort KO, Schueler S, Schueler_AllgAdr AA, SchuelerLernabschnittsdaten"
     " LA WHERE KA.ID = AA.Adresse_ID AND S.ID = AA.Schueler_ID AND KO.ID = KA.AllgAdrOrt_ID"
     " AND S.Status = 2 AND LA.Schueler_ID=S.ID and LA.Lernabschnitts_ID=S.Lernabschnitts_ID"
     " and LA.Klassen_ID=$"},
    // the join of student and term is closed before the subject joins (unbalanced otherwise)
    {"DMR", "qryKursAbIDurchschnitt", "",
     "SELECT Schueler.Name, Schueler.Vorname, Schueler.ID,"
     " SchuelerAbiFaecher.AbiFach,SchuelerLernabschnittsdaten.Jahrgang,"
     " SchuelerLernabschnittsdaten.Abschnitt, Kurse.KurzBez, SchuelerAbiFaecher.Durchschnitt,"
     " SchuelerLeistungsdaten.Kursart, Kurse.KursartAllg, Kurse.LehrerKrz,"
     " EigeneSchule.Schuljahr FROM ((Schueler INNER JOIN SchuelerLernabschnittsdaten ON"
     " (Schueler.ID = SchuelerLernabschnittsdaten.Schueler_ID) AND"
     " (Schueler.Schuljahresabschnitts_ID ="
     " SchuelerLernabschnittsdaten.Schuljahresabschnitts_ID)) INNER JOIN ((SchuelerAbiFaecher"
     " INNER JOIN Kurse ON SchuelerAbiFaecher.Fach_ID=Kurse.Fach_ID) INNER JOIN"
     " SchuelerLeistungsdaten ON (Kurse.Fach_ID=SchuelerLeistungsdaten.Fach_ID) AND"
     " (SchuelerAbiFaecher.AbiFach=SchuelerLeistungsdaten.AbiFach) AND"
     " (Kurse.ID=SchuelerLeistungsdaten.Kurs_ID)) ON"
     " (Schueler.ID=SchuelerAbiFaecher.Schueler_ID) AND"
     " (SchuelerLernabschnittsdaten.ID=SchuelerLeistungsdaten.Abschnitt_ID)) INNER JOIN"
     " EigeneSchule ON"
     " (Schueler.Schuljahresabschnitts_ID=EigeneSchule.Schuljahresabschnitts_ID) WHERE"
     " (((SchuelerAbiFaecher.AbiFach) In ('1','2','3')) AND"
     " ((SchuelerLernabschnittsdaten.Jahrgang)=13) AND"
     " ((SchuelerLernabschnittsdaten.Abschnitt)=2)) ORDER BY Kurse.KurzBez, Kurse.KursartAllg"
     " DESC , Schueler.Name, Schueler.Vorname"},
    {"DMR", "qryKlassenLehrer", "II",
     "SELECT DISTINCT L.Kuerzel, K.Klasse, SJA.Jahr, SJA.Abschnitt FROM SchuelerLeistungsdaten"
     " LD, Schueler S, SchuelerLernabschnittsdaten LA, K_Lehrer L, Schuljahresabschnitte SJA,"
     " Klassen K WHERE S.ID=LA.Schueler_ID AND S.Geloescht='-' AND L.ID=LD.Fachlehrer_ID AND"
     " LA.ID=LD.Abschnitt_ID AND LA.Klassen_ID=$ and K.ID=LA.Klassen_ID AND SJA.ID=$ AND"
     " LA.Schuljahresabschnitts_ID=SJA.ID ORDER BY L.Kuerzel"},
    {"DMR", "qryJahrgangsLehrer", "I",
     "SELECT DISTINCT L.Kuerzel, L.Nachname, L.Vorname FROM K_Lehrer L, Schueler S,"
     " SchuelerLernabschnittsdaten LA, SchuelerLeistungsdaten LD, EigeneSchule_Jahrgaenge J"
     " where S.Status in (2,6) AND J.ID=$ AND LA.Jahrgang_ID=J.ID AND LA.Schueler_ID=S.ID AND"
     " LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND LD.Abschnitt_ID=LA.ID AND"
     " LD.Fachlehrer_ID=L.ID order By L.Kuerzel"},
    {"DMR", "qrySchuelerAbgaenge", "I",
     "SELECT Schueler_ID, BemerkungIntern, AbgangsSchulform,"
     " AbgangsBeschreibung,OrganisationsformKrz, AbgangsSchule, AbgangsSchuleAnschr,"
     " AbgangsSchulNr,LSJahrgang, LSEntlassArt, LSSchulformSIM, LSSchulEntlassDatum,"
     " LSVersetzung,LSSGL, LSFachklKennung, LSFachklSIM,"
     " FuerSIMExport,LSBeginnDatum,LSBeginnJahrgang FROM SchuelerAbgaenge WHERE Schueler_ID=$"
     " ORDER BY LSSchulEntlassDatum"},
    {"DMR", "qryLehrerAktuelleAbschnittsDaten", "II",
     "SELECT LA.*, SJA.Jahr, SJA.Abschnitt FROM LehrerAbschnittsdaten LA, Schuljahresabschnitte"
     " SJA WHERE LA.Lehrer_ID=$ AND LA.Schuljahresabschnitts_ID=$ AND"
     " SJA.ID=LA.Schuljahresabschnitts_ID"},
    {"DMR", "qryLehrerLookup", "",
     "SELECT ID, Kuerzel, Nachname, Vorname, Anrede, Titel, Amtsbezeichnung, Statistik,"
     " IdentNr1, Email, EmailDienstlich, Geschlecht,PersonTyp FROM K_Lehrer WHERE Sichtbar='+'"
     " ORDER BY Kuerzel"},
    {"DMR", "qryAbiFehlStdSumme", "I",
     "SELECT Sum(SumFehlStd) AS FehlStd, Sum(SumFehlStdU) AS uFehlStd FROM"
     " SchuelerLernabschnittsdaten LA WHERE LA.Schueler_ID=$ AND LA.ASDJahrgang='13'  AND"
     " LA.SemesterWertung='+'"},
    {"DMR", "qryKlassenSchueler", "II",
     "SELECT S.*, K.Klasse FROM Schueler S, Klassen K, SchuelerLernabschnittsdaten A WHERE"
     " S.Status in (2,6) AND S.Geloescht='-' AND A.Schueler_ID=S.ID AND A.Klassen_ID=$ AND"
     " K.ID=A.Klassen_ID AND A.Schuljahresabschnitts_ID=$ AND A.WechselNr=0 ORDER BY S.Name,"
     " S.Vorname"},
    {"DMR", "qryLehrerFotos", "I", "SELECT Lehrer_ID, Fotobase64 as Foto FROM LehrerFotos WHERE Lehrer_ID=$"},
    {"DMR", "qryPraktikum", "I",
     "SELECT * FROM Schueler_AllgAdr, K_AllgAdresse WHERE (Schueler_AllgAdr.Schueler_ID=$) AND"
     " (Schueler_AllgAdr.Praktikum='+') AND (Schueler_AllgAdr.Adresse_ID=K_AllgAdresse.ID)"
     " ORDER BY Schueler_AllgAdr.Sortierung"},
    {"DMR", "qryWiederholteAbschnitte", "I",
     "SELECT DISTINCT LA.Schueler_ID, SJA.Jahr, SJA.Abschnitt, J.ASDJahrgang, J.InternKrz FROM"
     " SchuelerLernabschnittsdaten LA, Schuljahresabschnitte SJA, EigeneSchule_Jahrgaenge J"
     " WHERE LA.Schueler_ID=$ AND LA.Wiederholung='+' AND SJA.ID=LA.Schuljahresabschnitts_ID"
     " AND J.ID=LA.Jahrgang_ID ORDER BY SJA.Jahr, SJA.Abschnitt"},
    {"DMR", "qryWiederholer", "",
     "SELECT DISTINCT S.ID, K.Klasse, S.Name, S.Vorname, LA.SemesterWertung FROM Schueler S,"
     " SchuelerLernabschnittsdaten LA, Klassen K WHERE S.ID=LA.Schueler_ID AND S.Status=2 AND"
     " LA.Wiederholung='+' AND K.ID=LA.Klassen_ID ORDER BY K.Klasse, S.Name, S.Vorname"},
    {"DMR", "qrySchueler_mngA", "",
     "SELECT DISTINCT S.ID, K.Klasse, S.Name, S.Vorname, LA.SemesterWertung FROM Schueler S,"
     " SchuelerLernabschnittsdaten LA, Klassen K WHERE S.ID = LA.Schueler_ID AND S.Status=2 AND"
     " LA.SemesterWertung='-' AND K.ID=LA.Klassen_ID ORDER BY K.Klasse, S.Name, S.Vorname"},
    {"DMR", "qryNichtGewAbschnitte", "I",
     "SELECT LA.*, K.Klasse, SJA.Jahr, SJA.Abschnitt FROM SchuelerLernabschnittsdaten LA,"
     " Klassen K, Schuljahresabschnitte SJA WHERE LA.Schueler_ID=$ AND LA.SemesterWertung='-'"
     " AND SJA.ID=LA.Schuljahresabschnitts_ID AND K.ID=LA.Klassen_ID ORDER BY SJA.Jahr,"
     " SJA.Abschnitt, -LA.WechselNr desc"},
    {"DMR", "qryPersonengruppen", "", "SELECT ID,Gruppenname,Zusatzinfo FROM Personengruppen"},
    {"DMR", "qryPersonengruppen_Personen", "I",
     "SELECT Person_ID, Gruppe_ID, PersonArt, PersonName, PersonVorname, PersonPLZ,"
     " PersonOrt,PersonStrassenname, PersonHausNr, PersonTelefon, PersonMobil, PersonEmail,"
     " Bemerkung, Zusatzinfo,PersonAnrede, PersonAkadGrad FROM Personengruppen_Personen WHERE"
     " Gruppe_ID=$ ORDER BY PersonName,PersonVorname"},
    {"DMR", "qrySchuelerAbteilung", "I",
     "SELECT A.Bezeichnung, A.Durchwahl, A.Email, A.Raum, AK.Klassen_ID, L.Nachname,"
     " L.Vorname,L.Titel, L.Amtsbezeichnung,L.Geschlecht, L.Email as AbteilungsLeiterEmail,"
     " L.EmailDienstlich as AbteilungsLeiterEmailDienstlich, L.Anrede, L.Kuerzel AS"
     " Abteilungsleiter FROM EigeneSchule_Abteilungen A, EigeneSchule_Abt_Kl AK, K_Lehrer L"
     " WHERE AK.Klassen_ID=$ AND A.ID=AK.Abteilung_ID AND L.ID=A.AbteilungsLeiter_ID"},
    {"DMR", "qryLehrerUnterrichtStatistik", "IIII",
     "SELECT EF.FachKrz, LD.ID, LD.Kursart, LD.KursartAllg, K.Klasse FROM"
     " SchuelerLeistungsdaten LD, EigeneSchule_Faecher EF, SchuelerLernabschnittsdaten LA,"
     " Klassen K WHERE EF.ID=LD.Fach_ID AND LA.ID=LD.Abschnitt_ID AND LD.Fachlehrer_ID=$ AND"
     " LA.Schuljahresabschnitts_ID=$ AND K.ID=LA.Klassen_ID UNION ALL SELECT EF.FachKrz, LD.ID,"
     " LD.Kursart, LD.KursartAllg, K.Klasse FROM  SchuelerLeistungsdaten LD,"
     " EigeneSchule_Faecher EF, SchuelerLernabschnittsdaten LA, Klassen K WHERE"
     " EF.ID=LD.Fach_ID AND  LA.ID=LD.Abschnitt_ID AND LD.Zusatzkraft_ID=$ AND"
     " LA.Schuljahresabschnitts_ID=$ AND K.ID=LA.Klassen_ID"},
    {"DMR", "qryLaufbahnBemerkung", "I",
     "SELECT ASV,LELS,ESF FROM SchuelerLD_PSFachBem WHERE Abschnitt_ID=$"},
    {"DMR", "qrySchuelerEinzelleistungen", "I",
     "SELECT TL.*, KTL.Sortierung FROM SchuelerEinzelleistungen TL, K_Einzelleistungen KTL"
     " WHERE TL.Leistung_ID=$ and KTL.ID=TL.Art_ID ORDER BY KTL.Sortierung"},
    {"DMR", "qrySchlfb", "I",
     "SELECT LA.*, SJA.Jahr, SJA.Abschnitt, K.Klasse FROM SchuelerLernabschnittsdaten LA,"
     " Klassen K, Schuljahresabschnitte SJA WHERE LA.Schueler_ID=$ AND LA.SemesterWertung='+'"
     " AND SJA.ID=LA.Schuljahresabschnitts_ID AND K.ID=LA.Klassen_ID ORDER BY SJA.Jahr,"
     " SJA.Abschnitt, -LA.WechselNr desc"},
    {"DMR", "qrySchuelerLaufbahn", "I",
     "SELECT LA.*, SJA.Jahr, SJA.Abschnitt, K.Klasse FROM SchuelerLernabschnittsdaten LA,"
     " Schuljahresabschnitte SJA, Klassen K WHERE LA.Schueler_ID=$ AND"
     " LA.SemesterWertung='+'AND SJA.ID=LA.Schuljahresabschnitts_ID AND K.ID=LA.Klassen_ID"
     " ORDER BY SJA.Jahr, SJA.Abschnitt, -LA.WechselNr desc"},
    {"DMR", "qryKursLookup", "I", "select ID,KurzBez, ZeugnisBez from Kurse where ID=$"},
    // a language of the sequence is named by the statistics code of its subject
    {"DMR", "qryGeRNivFachKrz", "SI",
     "SELECT SF.* FROM SchuelerSprachenfolge SF, EigeneSchule_Faecher F WHERE F.FachKrz=$ AND"
     " SF.Schueler_ID=$ AND SF.Sprache=F.StatistikKrz ORDER BY SF.ReihenfolgeNr"},
    {"DMR", "qry5Und6", "I",
     "select count(ID) as Anzahl from SchuelerLeistungsdaten where NotenKrz in"
     " ('5+','5','5-','6') and Abschnitt_ID=$"},
    // a student without a place stays on the course list
    {"DMR", "qryKursSchueler", "II",
     "SELECT S.ID, S.Name, S.Vorname, S.Status, S.Geschlecht, S.Telefon, S.Strassenname,"
     " S.HausNr, S.Email, S.Fax, O.PLZ, O.Bezeichnung as Ortsname, S.ExterneSchulNr,"
     " S.Religion_ID, S.Geburtsdatum, S.ZieldifferentesLernen, S.Foerderschwerpunkt_ID,"
     " S.Foerderschwerpunkt2_ID,SL.NotenKrz, SL.NotenKrzQuartal, SL.FehlStd,SL.uFehlStd,"
     " SL.Warnung, SL.Warndatum, SL.Kursart, SL.KursartAllg, SL.Lernentw as LELS,LA.ID AS"
     " AbschnittID, J.ASDJahrgang AS Jahrgang, SJA.Jahr, SJA.Abschnitt, K.Klasse FROM Schueler"
     " S LEFT JOIN K_Ort O ON O.ID=S.Ort_ID, SchuelerLeistungsdaten SL, SchuelerLernabschnittsdaten LA,"
     " Schuljahresabschnitte SJA, Klassen K, EigeneSchule_Jahrgaenge J WHERE SL.Kurs_ID=$ AND"
     " LA.ID=SL.Abschnitt_ID AND LA.WechselNr=0 AND S.ID=LA.Schueler_ID AND S.Status in (2,6)"
     " AND S.Geloescht<>'+' AND S.Gesperrt<>'+' AND SJA.ID=LA.Schuljahresabschnitts_ID and"
     " K.ID=LA.Klassen_ID AND J.ID=LA.Jahrgang_ID ORDER BY S.Status, S.Name,"
     " S.Vorname"},
    {"DMR", "qryKursSchuelerFaecher", "I",
     "SELECT EF.FachKrz,LD.Kursart, LD.NotenKrz, LD.NotenKrzQuartal,L.Kuerzel as Fachlehrer"
     " FROM SchuelerLeistungsdaten LD, EigeneSchule_Faecher EF, K_Lehrer L WHERE"
     " LD.Abschnitt_ID=$ AND EF.ID=LD.Fach_ID AND L.ID=LD.Fachlehrer_ID ORDER BY LD.Sortierung"},
    {"DMR", "qryKursLehrer", "I", "SELECT Kurs_ID,Lehrer_ID,Anteil FROM KursLehrer WHERE Kurs_ID=$"},
    {"DMR", "qrySumme6", "I",
     "select count(ID) as Anzahl from SchuelerLeistungsdaten where NotenKrz='6' and"
     " Abschnitt_ID=$"},
    {"DMR", "qrySchuelerBKFaecher", "II",
     "select BKF.*, L.Lernentw, L.VorherAbgeschl, L.AbschlussJahrgang, L.Hochrechnung from"
     " SchuelerBKFaecher BKF, SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A where"
     " BKF.Schueler_ID=$ and A.Schueler_ID=BKF.Schueler_ID and A.Schuljahresabschnitts_ID=$ and"
     " BKF.Schuljahresabschnitts_ID=A.Schuljahresabschnitts_ID and L.Abschnitt_ID=A.ID and"
     " L.Fach_ID=BKF.Fach_ID order by BKF.FSortierung"},
    {"DMR", "qrySchuelerZP10", "II",
     "select ZP10.*, F.FachKrz, F.Bezeichnung, F.ZeugnisBez from SchuelerZP10 ZP10,"
     " EigeneSchule_Faecher F where ZP10.Schueler_ID=$ and (ZP10.Schuljahresabschnitts_ID=$ or"
     " ZP10.Schuljahresabschnitts_ID is null) and F.ID=ZP10.Fach_ID order by F.Sortierung"},
    {"DMR", "qrySchuelerGSDaten", "",
     "select S.Name, S.Vorname, S.Geburtsdatum, S.Geschlecht, S.Status, S.Strassenname,"
     " S.HausNr, S.Ort_ID, S.Einschulungsjahr, S.Uebergangsempfehlung_JG5,"
     " S.EinschulungsartASD, S.EPJahre, S.LSSchulNr as GS_SchulNr, S.LSSchulentlassDatum as"
     " GS_Entlassdatum, S.LSJahrgang as GS_Jahrgang, S.LSVersetzung as GS_Versetzung,"
     " S.Migrationshintergrund, S.StaatKrz, GS.* from Schueler S, SchuelerGSDaten GS  where"
     " GS.Schueler_ID=S.ID and S.ID in (0,1)  order by GS.Durchschnittsnote_Einfach"},
    {"DMR", "qryKlassenLehrer_mit_Faechern", "II",
     "SELECT DISTINCT L.Kuerzel, L.Nachname, L.Vorname, EF.FachKrz, K.Klasse,LD.KursartAllg,"
     " LD.Wochenstunden, SJA.Jahr, SJA.Abschnitt FROM Schueler S, K_Lehrer L,"
     " SchuelerLeistungsdaten LD, SchuelerLernabschnittsdaten LA, EigeneSchule_Faecher EF,"
     " Schuljahresabschnitte SJA, Klassen K WHERE S.Geloescht='-' AND LA.Schueler_ID=S.ID AND"
     " LA.Klassen_ID=$ AND K.ID=LA.Klassen_ID AND SJA.ID=$ AND"
     " LA.Schuljahresabschnitts_ID=SJA.ID AND LA.WechselNr=0 AND LD.Abschnitt_ID=LA.ID AND"
     " L.ID=LD.Fachlehrer_ID AND EF.ID=LD.Fach_ID ORDER BY L.Nachname, L.Vorname"},
    {"DMR", "qryBetriebeDerAuswahl", "",
     "SELECT DISTINCT AA.* FROM K_AllgAdresse AS AA WHERE AA.ID in (SELECT SA1.Adresse_ID FROM"
     " Schueler_AllgAdr SA1 LEFT OUTER JOIN Schueler_AllgAdr SA2 ON"
     " (SA1.Schueler_ID=SA2.Schueler_ID AND SA1.Sortierung < SA2.Sortierung) WHERE"
     " SA2.Schueler_ID IS NULL and SA1.Schueler_ID IN (1) ) ORDER BY AA.AllgAdrName1"},
    // the order number is read from the same row as the level
    {"DMR", "qryGerNivFachKrz", "SI",
     "select SF.Referenzniveau, SF.ReihenfolgeNr from SchuelerSprachenfolge SF, EigeneSchule_Faecher F where"
     " F.FachKrz=$ and SF.Sprache=F.StatistikKrz and SF.Schueler_ID=$"},
    {"DMR", "qryTSO", "",
     "select AdrMerkmal, Kuerzel, Strassenname, HausNr, PLZ, Ort from"
     " EigeneSchule_Teilstandorte order by AdrMerkmal"},
    {"DMR", "qryEigeneSchule_Schulformen", "", "select Schulform, SGL from EigeneSchule_Schulformen"},
    {"DMR", "qrySchuelerFehlzeiten", "I",
     "select BisStd, Datum, Entschuldigt, Fach_ID, FehlStd, VonStd from SchuelerFehlstunden"
     " where Abschnitt_ID=$ order by Datum"},
    {"DMR", "qryFehlzeitenUebersicht", "",
     "select"
     " SF.Datum,SF.VonStd,SF.BisStd,SF.FehlStd,SF.Entschuldigt,SF.Fach_ID,S.Name,S.Vorname,K.Kla"
     "sse from SchuelerFehlstunden SF, Schueler S, SchuelerLernabschnittsdaten A, Klassen K"
     " where S.SchuljahresAbschnitts_ID=1 and S.ID in (1) and A.Schueler_ID=S.ID and"
     " A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and A.WechselNr=0 and"
     " SF.Abschnitt_ID=A.ID and SF.Datum is not null and K.ID=A.Klassen_ID order by SF.Datum,"
     " S.Name, S.Vorname"},
    {"DMR", "qrySchulen", "", "select SchulNr, Ort from Schulen"},
    {"DMR", "qryHalbJahrGesamtzeitRaum", "III",
     "select DatumVon, DatumBis from SchuelerLernabschnittsdaten where Schueler_ID=$ and"
     " Schuljahresabschnitts_ID=$ order by DatumVon"},
    {"DMR", "qrySchuelerAnmeldungen", "S",
     "select SA.*, S.SchulName from SchuelerAnmeldungen SA, Schulen S where SA.GU_ID=$ and"
     " S.SchulNr=SA.AnmeldeSchulNr order by SA.AnmeldeDatum desc"},
    {"DMR", "qrySchuelerKAoADaten", "I",
     "select SK.*, LA.Schueler_ID, SJA.Jahr, SJA.Abschnitt from SchuelerKAoADaten SK,"
     " SchuelerLernabschnittsdaten LA, Schuljahresabschnitte SJA where LA.Schueler_ID=$ and"
     " SK.Abschnitt_ID=LA.ID and SJA.ID=LA.Schuljahresabschnitts_ID order by SJA.Jahr,"
     " SJA.Abschnitt, SK.ID"},
    {"DMR", "qryFaecherLookup", "", "select ID, FachKrz, StatistikKrz from EigeneSchule_Faecher order by ID"},
    {"DMR", "qrySchuelerDatenschutz", "I",
     "select K.Bezeichnung, K.Beschreibung, SD.Status, SD.Abgefragt from K_Datenschutz K,"
     " SchuelerDatenschutz SD where SD.Schueler_ID=$ and K.ID=SD.Datenschutz_ID order by"
     " K.Sortierung"},
    // as for the teachers: the assignment to that platform only
    {"DMR", "qrySchuelerLernplattform", "II",
     "select SL.*, L.Bezeichnung as Lernplattform from SchuelerLernplattform SL,"
     " Lernplattformen L where SL.SchuelerID=$ and L.ID=$ and SL.LernplattformID=L.ID"},
    {"dmZ", "qryKlasseZuSchueler", "I",
     "select K.Klasse, SJA.Jahr, SJA.Abschnitt from Klassen K, SchuelerLernabschnittsdaten LA,"
     " Schuljahresabschnitte SJA where LA.Schueler_ID=$ and K.ID=LA.Klassen_ID and"
     " SJA.ID=LA.Schuljahresabschnitts_ID"},
    {"dmZ", "qryKlasseZuErzieher", "I",
     "select K.Klasse from SchuelerErzAdr E, Schueler S, SchuelerLernabschnittsdaten LA,"
     " Klassen K where E.ID=$ and S.ID=E.Schueler_ID and LA.Schueler_ID=S.ID and"
     " LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and LA.WechselNr=0 and"
     " K.ID=LA.Klassen_ID"},
    {"dmZ", "qryTL_zu_SF", "III",
     "select T.Art_ID, T.NotenKrz, T.Datum, T.Lehrer_ID, T.Bemerkung from"
     " SchuelerEinzelleistungen T, SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A,"
     " K_Einzelleistungen K where A.Schueler_ID=$ and A.Schuljahresabschnitts_ID=$ and"
     " L.Fach_ID=$ and L.Abschnitt_ID=A.ID and T.Leistung_ID=L.ID and K.ID=T.Art_ID order by"
     " K.Sortierung"},
    {"dmZ", "qrySchuelerFE", "",
     "select S.Name, S.Vorname,SJA.Jahr, SJA.Abschnitt, LA.Klassen_ID,"
     " FE.GU_ID,FE.Faecher,FE.Inhaltl_Prozessbez_Komp,FE.Methodische_Komp,FE.Lern_Arbeitsverhalt"
     "en,FE.Massn_Inhaltl_Prozessbez_Komp,FE.Massn_Methodische_Komp,FE.Massn_Lern_Arbeitsverhalt"
     "en,FE.Verantwortlichkeit_Eltern,FE.Verantwortlichkeit_Schueler,FE.DatumAngelegt,FE.Zeitrah"
     "men_von_Datum,FE.Zeitrahmen_bis_Datum,FE.Ueberpruefung_Datum,FE.Naechstes_Beratungsgesprae"
     "ch,FE.EingabeFertig,FE.Abgeschlossen from Schueler S, Schuljahresabschnitte SJA,"
     " SchuelerLernabschnittsdaten LA, SchuelerFoerderempfehlungen FE where FE.GU_ID in ('1')"
     " and LA.ID=FE.Abschnitt_ID and SJA.ID=LA.Schuljahresabschnitts_ID and S.ID=LA.Schueler_ID"
     " order by S.Name,S.Vorname,FE.DatumAngelegt"},
    {"dmZ", "qryLehrerDaten", "", "select ID,Kuerzel, Nachname, Vorname from K_Lehrer"},
    {"dmZ", "qryLA_FM", "I",
     "select A.Schueler_ID, FE.GU_ID,"
     " FE.Faecher,FE.Inhaltl_Prozessbez_Komp,FE.Methodische_Komp,FE.Lern_Arbeitsverhalten,FE.Mas"
     "sn_Inhaltl_Prozessbez_Komp,FE.Massn_Methodische_Komp,FE.Massn_Lern_Arbeitsverhalten,FE.Ver"
     "antwortlichkeit_Eltern,FE.Verantwortlichkeit_Schueler,FE.DatumAngelegt,FE.Zeitrahmen_von_D"
     "atum,FE.Zeitrahmen_bis_Datum,FE.Ueberpruefung_Datum,FE.Naechstes_Beratungsgespraech,FE.Ein"
     "gabeFertig, FE.Abgeschlossen from SchuelerFoerderempfehlungen FE,"
     " SchuelerLernabschnittsdaten A where A.ID=$ and FE.Abschnitt_ID=A.ID order by"
     " FE.DatumAngelegt"},
    {"dmZ", "qrySchuelerJahresuebersicht", "II",
     "select SJA.Jahr, SJA.Abschnitt, A.SumFehlStd, A.SumFehlStdU, L.Fach_ID, L.ID as"
     " Leistung_ID, L.NotenKrz, L.Fachlehrer_ID, L.Kursart, L.Warnung, L.Sortierung from"
     " SchuelerLernabschnittsdaten A, SchuelerLeistungsdaten L, Schuljahresabschnitte SJA where"
     " A.Schueler_ID=$ and A.Schuljahresabschnitts_ID in ($) and A.WechselNr=0 and"
     " L.Abschnitt_ID=A.ID and L.AufZeugnis='+' and SJA.ID=A.Schuljahresabschnitts_ID order by"
     " SJA.Jahr, SJA.Abschnitt, L.Sortierung"},
    {"dmZ", "qrySchuelerJahresuebersicht_TL", "I",
     "select TL.Art_ID, TL.NotenKrz, TL.Bemerkung from SchuelerEinzelleistungen TL,"
     " K_Einzelleistungen TLA where TL.Leistung_ID=$ and TLA.ID=TL.Art_ID order by"
     " TLA.Sortierung"},
    {"dmZ", "qrySchuelerJahresuebersicht_VorhandeneTLA", "II",
     "select distinct TL.Art_ID, TLA.Sortierung from SchuelerEinzelleistungen TL,"
     " SchuelerLeistungsdaten LD, SchuelerLernabschnittsdaten LA, K_Einzelleistungen TLA where"
     " LA.Schueler_ID=$ and LA.Schuljahresabschnitts_ID in ($) and LD.Abschnitt_ID=LA.ID and"
     " TL.Leistung_ID=LD.ID and TLA.ID=TL.Art_ID order by TLA.Sortierung"},
};

} // namespace

// Fills the holder from the table in a single pass, in table order. It returns nothing, so a
// caller learns nothing from it about a wrong statement; a typing error in the SQL shows up when
// the query is used, not here. To add a predefined query, add a row to Entries: this loop picks it
// up without further change. The pass does not look for repeated keys, so two rows with the same
// module and query would both be handed over, and each pair has to stay unique in the table.
void TTessilSQLHolder::Init()
{
    // The arguments are not in the order of the fields: SetSQL takes the SQL third and the marker
    // types fourth, while a row stores the types before the SQL. All four are passed as QString,
    // so exchanging the last two would still compile and register the letters as the statement.
    // fromLatin1 turns each byte into one character, which suits the plain ASCII texts of the
    // table. An umlaut saved as UTF-8 takes two bytes and would arrive as two wrong characters, so
    // a name or condition containing one would no longer match.
    for (const Entry &e : Entries)
        SetSQL(QString::fromLatin1(e.module), QString::fromLatin1(e.query), QString::fromLatin1(e.sql),
               QString::fromLatin1(e.types));
}
