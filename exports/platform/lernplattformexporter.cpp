/*
 * Exports the students and teachers who agreed to the use of a learning platform, as CSV files in
 * one of three layouts. Exportieren checks the settings, fills a Lauf with the parsed lists and
 * the sink, and passes it to IServExport, LmsExport or SdsExport. Each of them reads its persons
 * with one query, asks prepared statements for the lessons of each person and gathers the lines in
 * memory before a file is written. Errors travel as TLaufFehler up to Exportieren, which turns
 * them into m_fehler and false. A sink set in Ablage is not finished here, so an archive still
 * needs its Abschliessen afterwards.
 */
#include "exports/platform/lernplattformexporter.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QProgressBar>

#include "core/db/connection.h"
#include "core/util/ansitextfile.h"
#include "core/util/textfunctions.h"
#include "exports/platform/exportablage.h"
#include "exports/platform/usernamegenerator.h"
#include "exports/programmes/programmdatei.h"

namespace lernplattform_detail {

// Ends a run from deep inside; caught by Exportieren.
struct TLaufFehler
{
    QString text;
};

// A database error as the run reports it.
TLaufFehler dbFehler(const QString &meldung)
{
    return TLaufFehler{
        QStringLiteral("Die Daten für die Lernplattform konnten nicht gelesen werden: %1").arg(meldung)};
}

QString text(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// The integers of a comma list as bound values; throws on a piece that is no number.
QVariantList zahlen(const QString &liste, const QString &was)
{
    // The list becomes numbers for placeholders, so its text never enters the SQL. Empty pieces
    // are skipped and blanks trimmed: "2,, 6" gives 2 and 6. A piece of blanks alone, as in "2,
    // ,6", is no number and throws.
    QVariantList out;
    for (const QString &t : liste.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 v = t.trimmed().toLongLong(&ok);
        if (!ok)
            throw TLaufFehler{QStringLiteral("Die %1 \"%2\" enthält einen Wert, der keine Zahl ist: \"%3\".")
                                  .arg(was, liste, t.trimmed())};
        out << v;
    }
    return out;
}

// For 3 this gives "?,?,?", and exactly as many values must be bound at that place. For 0 the SQL
// would read "in ()", which is why an empty status list is refused and an empty class list drops
// its condition.
QString platzhalter(qsizetype n)
{
    return QStringList(n, QStringLiteral("?")).join(QLatin1Char(','));
}

// One prepared statement of a run, executed again for each person.
class Abfrage
{
public:
    // A null statement means that the SQL could not be prepared. The constructor throws then, so
    // the other methods can use m_st without a test.
    Abfrage(db::Connection &c, const QString &sql) : m_st(c.prepare(sql))
    {
        if (!m_st)
            throw dbFehler(c.lastErrorText());
    }
    // Starts the statement again for the next person, even if the rows of the last one were not
    // read to the end. The class teacher query, for example, is left after its first row.
    void oeffnen(const QVariantList &werte)
    {
        m_st->reset();
        m_st->bindAll(werte);
        if (!m_st->exec())
            throw dbFehler(m_st->error().message);
    }
    bool next()
    {
        // False can mean the end of the rows or an error; the error object tells them apart.
        // Without this test a broken read would look like a person with fewer groups.
        if (m_st->next())
            return true;
        if (!m_st->error().isEmpty())
            throw dbFehler(m_st->error().message);
        return false;
    }
    QString s(int i) const { return text(m_st->value(i)); }
    QVariant v(int i) const { return m_st->value(i); }

private:
    std::unique_ptr<db::Statement> m_st;
};

// Rows of a pass with the progress bar: maximum and 0 at the start, one step per row, back to 0
// at the end, also when the pass stops on an error.
class Fortschritt
{
public:
    // The bar may be null; the pass then runs without any display.
    Fortschritt(QProgressBar *bar, int max) : m_bar(bar)
    {
        if (m_bar) {
            m_bar->setMaximum(max);
            m_bar->setValue(0);
        }
    }
    ~Fortschritt()
    {
        if (m_bar)
            m_bar->setValue(0);
    }
    void schritt()
    {
        if (m_bar) {
            m_bar->setValue(m_bar->value() + 1);
            // Lets the window repaint during the loop. It also delivers user input, so slots can
            // run in the middle of a pass, and they must not delete the exporter or the bar.
            QCoreApplication::processEvents();
        }
    }

private:
    // Not owned; it has to outlive the pass because the destructor sets it back.
    QProgressBar *m_bar;
};

// The byte-order mark comes first, then each line ended by CR LF, the last one included. An empty
// list gives the mark alone.
QByteArray utf8MitMarke(const QStringList &zeilen)
{
    QByteArray b("\xEF\xBB\xBF");
    for (const QString &z : zeilen) {
        b += z.toUtf8();
        b += "\r\n";
    }
    return b;
}

QByteArray ansi(const QStringList &zeilen)
{
    QString t;
    for (const QString &z : zeilen)
        t += z + QStringLiteral("\r\n");
    return util::toWindows1252(programme::Windows1252Text(t));
}

} // namespace lernplattform_detail

// What one run shares: the parsed lists, the sink and the statements of the lessons.
struct TLernplattformExporter::Lauf
{
    // Bound values for the two conditions below; an empty klassen means all classes.
    QVariantList status, klassen;
    // Holds the sink of a run into a folder. The pointer ablage leads either here or to the sink
    // of the caller, so a Lauf must not be copied once it is set: the copy would point into the
    // old object.
    TExportAblage ordner;
    TExportAblage *ablage = nullptr;
    bool kennwoerter = false; // initial passwords may go into the files

    QString statusBedingung() const
    {
        return QStringLiteral(" and S.Status in (%1)").arg(lernplattform_detail::platzhalter(status.size()));
    }
    // Needs the alias A for the term sections in the query it is added to. The student query and
    // both lesson queries for teachers have it; the class teacher query does not.
    QString klassenBedingung() const
    {
        return klassen.isEmpty() ? QString()
                                 : QStringLiteral(" and A.Klassen_ID in (%1)")
                                       .arg(lernplattform_detail::platzhalter(klassen.size()));
    }
    // Turns the false of the sink into an exception, so the export methods need no test after each
    // file.
    void schreiben(const QString &name, const QByteArray &bytes)
    {
        QString f;
        if (!ablage->Schreiben(name, bytes, &f))
            throw lernplattform_detail::TLaufFehler{f};
    }
};

namespace lernplattform_detail {

// Gives one row per term section (A) of a student. The inner joins drop a student without class,
// grade level or entry for the platform. The two placeholders are the platform and the term, in
// this order; further conditions are appended behind them, so their values follow later.
const QString kSchuelerFelder = QStringLiteral(
    "select S.ID, S.GU_ID, S.Vorname, S.Name, K.Klasse, J.ASDJahrgang, A.ID, S.EMail, S.SchulEmail, "
    "P.CredentialID, S.Geburtsdatum from Schueler S "
    "join SchuelerLernabschnittsdaten A on A.Schueler_ID=S.ID "
    "join EigeneSchule_Jahrgaenge J on J.ID=A.Jahrgang_ID "
    "join Klassen K on K.ID=A.Klassen_ID "
    "join SchuelerLernplattform P on P.SchuelerID=S.ID "
    "where P.LernplattformID=? and P.EinwilligungNutzung=1 and S.Geloescht='-' and "
    "A.Schuljahresabschnitts_ID=?");
// Zero-based positions in the select list above. A column added there needs its entry at the same
// place here, or every later field is read from the wrong column.
enum SchuelerSpalte {
    sID,
    sGUID,
    sVorname,
    sName,
    sKlasse,
    sASDJahrgang,
    sAID,
    sEMail,
    sSchulEmail,
    sCredential,
    sGeburt
};
// The two IDs at the end settle the order of students with the same class and name, so repeated
// exports of the same data give the same sequence.
const QString kSchuelerReihenfolge = QStringLiteral(" order by K.Klasse, S.Name, S.Vorname, S.ID, A.ID");

// There is no condition on the term, so a teacher without lessons in it is exported too, just
// without groups from lessons. LehrerSpalte follows the order of these columns.
const QString kLehrerFelder = QStringLiteral(
    "select L.ID, L.GU_ID, L.Vorname, L.Nachname, L.Kuerzel, L.IdentNr1, L.SerNr, L.EMailDienstlich, "
    "L.Email, "
    "P.CredentialID from K_Lehrer L join LehrerLernplattform P on P.LehrerID=L.ID "
    "where P.LernplattformID=? and P.EinwilligungNutzung=1 and L.Sichtbar='+' and L.FuerExport='+'");
enum LehrerSpalte {
    lID,
    lGUID,
    lVorname,
    lNachname,
    lKuerzel,
    lIdent,
    lSerNr,
    lDienstEmail,
    lEmail,
    lCredential
};

// A lesson without a course counts as class lesson. Lessons with a course are found by kKurse,
// whose join drops a NULL Kurs_ID, so no row shows up in both.
const QString kKlassenunterricht = QStringLiteral(
    "select F.FachKrz from SchuelerLeistungsdaten D join EigeneSchule_Faecher F on F.ID=D.Fach_ID "
    "where D.Abschnitt_ID=? and D.Kurs_ID is null order by F.FachKrz");
const QString kKurse =
    QStringLiteral("select KU.KurzBez from SchuelerLeistungsdaten D join Kurse KU on KU.ID=D.Kurs_ID "
                   "where D.Abschnitt_ID=? order by KU.KurzBez");
// The rows belong to students, so without distinct a lesson would come once for each student of
// the class. %1 takes the class condition or nothing. Bound are the term, the teacher twice (as
// main and as additional teacher) and then the class IDs, if any.
const QString kLehrerKlassenunterricht = QStringLiteral(
    "select distinct K.Klasse, F.FachKrz from SchuelerLeistungsdaten D "
    "join SchuelerLernabschnittsdaten A on A.ID=D.Abschnitt_ID join Klassen K on K.ID=A.Klassen_ID "
    "join EigeneSchule_Faecher F on F.ID=D.Fach_ID "
    "where A.Schuljahresabschnitts_ID=? and (D.Fachlehrer_ID=? or D.Zusatzkraft_ID=?) and D.Kurs_ID is "
    "null%1 "
    "order by K.Klasse, F.FachKrz");
// Kurs_ID is selected only for the distinct: two courses with the same short name stay two rows. A
// course with students of two grade levels gives a row, and so a group, for each level.
const QString kLehrerKurse = QStringLiteral(
    "select distinct D.Kurs_ID, KU.KurzBez, J.ASDJahrgang from SchuelerLeistungsdaten D "
    "join SchuelerLernabschnittsdaten A on A.ID=D.Abschnitt_ID join Kurse KU on KU.ID=D.Kurs_ID "
    "join EigeneSchule_Jahrgaenge J on J.ID=A.Jahrgang_ID "
    "where A.Schuljahresabschnitts_ID=? and (D.Fachlehrer_ID=? or D.Zusatzkraft_ID=?)%1 "
    "order by J.ASDJahrgang, KU.KurzBez");
// Callers read only the first row, so Reihenfolge decides which class is named for a teacher who
// leads several.
const QString kKlassenleitung =
    QStringLiteral("select K.Klasse from KlassenLehrer KL join Klassen K on K.ID=KL.Klassen_ID "
                   "where K.Schuljahresabschnitts_ID=? and KL.Lehrer_ID=? order by KL.Reihenfolge, K.Klasse");
const QString kCredential =
    QStringLiteral("select ID, Benutzername, Initialkennwort from CredentialsLernplattformen where ID=?");

// The rows of the main query of a pass.
db::ResultSet zeilen(db::Connection &c, const QString &sql, const QVariantList &werte)
{
    // The whole result is read at once, so the number of rows is known when the progress bar is
    // set up.
    db::ResultSet rs;
    if (!c.select(sql, rs, werte))
        throw dbFehler(c.lastErrorText());
    return rs;
}

QString s(const QVariantList &r, int i)
{
    return text(r.value(i));
}

} // namespace lernplattform_detail

TLernplattformExporter::TLernplattformExporter(db::Connection &conTessil) : m_con(conTessil) {}

TLernplattformExporter::~TLernplattformExporter() = default;

QString TLernplattformExporter::Gruppenname(const QString &bez, const QString &zusatz) const
{
    // bez is the subject or course, zusatz the class or grade level. With "-" as separator, "M"
    // and "05A" give "M-05A" for gsFachKurs and "05A-M" otherwise; a third part "X" makes it
    // "M-05A-X".
    QString n = Gruppenstil_1 == gsFachKurs ? bez + GruppenTrenner + zusatz : zusatz + GruppenTrenner + bez;
    if (!GruppeTeil3.isEmpty())
        n += GruppenTrenner + GruppeTeil3;
    return n;
}

db::ResultSet TLernplattformExporter::SchuelerZeilen(const Lauf &l, bool iserv, bool geordnet) const
{
    using namespace lernplattform_detail;
    // IServ: the students whose current term is the exported one; the others: a credential needed.
    const QString sql = kSchuelerFelder +
                        (iserv ? QStringLiteral(" and S.Schuljahresabschnitts_ID=?")
                               : QStringLiteral(" and P.CredentialID is not null")) +
                        l.statusBedingung() + l.klassenBedingung() +
                        (geordnet ? kSchuelerReihenfolge : QString());
    // The values must follow the placeholders as the SQL was put together: platform, term, for
    // IServ the term once more, then status values and class IDs.
    QVariantList werte{LernplattformID, SJA_ID};
    if (iserv)
        werte << SJA_ID;
    return zeilen(m_con, sql, werte + l.status + l.klassen);
}

// mitZugang drops teachers without a credential. IServExport does without this filter because its
// file has no user name or password.
db::ResultSet TLernplattformExporter::LehrerZeilen(bool mitZugang) const
{
    using namespace lernplattform_detail;
    return zeilen(m_con,
                  kLehrerFelder + (mitZugang ? QStringLiteral(" and P.CredentialID is not null") : QString()),
                  {LernplattformID});
}

void TLernplattformExporter::SetLernplattformArt(TLernplattformArt art)
{
    m_lernplattformArt = art;
    // Choosing this platform overwrites both settings, and a later change to another one does not
    // bring the former values back.
    if (art == lpPellagoLMS) {
        Trennzeichen = QLatin1Char(';');
        UTF8 = true;
    }
}

bool TLernplattformExporter::Exportieren()
{
    using namespace lernplattform_detail;
    // An empty m_fehler together with false means that nothing was exported without an error: the
    // platform is not one of the three, no suitable group was chosen or no person was found. A
    // caller has to tell this from a real failure by the text.
    m_fehler.clear();
    m_anzahl = 0;
    if (m_lernplattformArt != lpIServ && m_lernplattformArt != lpPellagoLMS && m_lernplattformArt != lpTeams)
        return false;
    Lauf l;
    try {
        l.status = zahlen(StatusListe, QStringLiteral("Statusliste"));
        l.klassen = zahlen(KlassenIDListe, QStringLiteral("Klassenliste"));
        // No status at all is refused, whereas no class means that every class is exported.
        if (l.status.isEmpty())
            throw TLaufFehler{QStringLiteral("Es ist kein Schülerstatus gewählt.")};
        // Only the Teams files separate their fields by Trennzeichen; the other two use a fixed
        // semicolon. A quote or line break as separator would collide with the quoting of the
        // values.
        if (m_lernplattformArt == lpTeams &&
            (Trennzeichen.isNull() || Trennzeichen == QLatin1Char('"') || Trennzeichen == QLatin1Char('\r') ||
             Trennzeichen == QLatin1Char('\n')))
            throw TLaufFehler{
                QStringLiteral("Als Trennzeichen sind Anführungszeichen und Zeilenumbrüche nicht erlaubt.")};
        // A sink from the caller takes precedence, and no folder is tested then. IServ and LMS
        // still take the name of the file from Dateiname; if that is empty, Schreiben refuses the
        // empty name.
        if (Ablage) {
            l.ablage = Ablage;
        } else {
            QString ordner = Verzeichnis;
            // IServ and LMS write a single file, whose folder comes from Dateiname. Teams writes
            // several files with fixed names into Verzeichnis.
            if (m_lernplattformArt != lpTeams) {
                if (Dateiname.isEmpty())
                    throw TLaufFehler{QStringLiteral("Es ist keine Zieldatei angegeben.")};
                ordner = QFileInfo(Dateiname).absolutePath();
            }
            if (ordner.isEmpty() || !QFileInfo(ordner).isDir())
                throw TLaufFehler{QStringLiteral("Das Verzeichnis \"%1\" existiert nicht.").arg(ordner)};
            l.ordner = TExportAblage::InOrdner(ordner);
            l.ablage = &l.ordner;
        }
        // The sink alone decides this, once per run. In a folder it is false, and the password
        // columns stay empty.
        l.kennwoerter = l.ablage->Verschluesselt();
        switch (m_lernplattformArt) {
        case lpIServ:
            return IServExport(l);
        case lpPellagoLMS:
            return LmsExport(l);
        // Only lpTeams gets here, since every other value was turned away at the start.
        default:
            return SdsExport(l);
        }
    } catch (const TLaufFehler &f) {
        m_fehler = f.text;
        return false;
    }
}

bool TLernplattformExporter::IServExport(Lauf &l)
{
    using namespace lernplattform_detail;
    // The file holds either students or teachers, because their columns differ. If both are
    // chosen, the students are written; with egKlassenLehrer alone the result is false.
    const bool schueler = ExportGruppen.testFlag(egSchueler);
    if (!schueler && !ExportGruppen.testFlag(egAlleLehrer))
        return false;
    // Stands between the groups inside the quoted list, not between the fields of a line.
    const QString sep = QString(Trennzeichen);
    // The group list always stands in double quotes, its inner quotes doubled.
    const auto gruppenFeld = [](QString t) {
        return QLatin1Char('"') + t.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    };
    const auto feld = [](const QString &v) { return CsvFeld(v, QLatin1Char(';')); };
    QStringList out;
    if (schueler) {
        if (FeldnamenExportieren)
            out << QStringLiteral("Import-ID;Vorname;Nachname;Klasse;Gruppen");
        const db::ResultSet rs = SchuelerZeilen(l, true, true);
        Abfrage klassenunterricht(m_con, kKlassenunterricht), kurse(m_con, kKurse);
        Fortschritt fs(ProgressBar, int(rs.rows.size()));
        for (const QVariantList &r : rs.rows) {
            QString id;
            // For student 17 of school 123456 the modes give "17", "123456-17" or the GUID.
            switch (IDModus) {
            case imNurID:
                id = s(r, sID);
                break;
            case imIDSchulnr:
                id = QStringLiteral("%1-%2").arg(Schulnr).arg(s(r, sID));
                break;
            case imIDGUID:
                id = s(r, sGUID);
                break;
            }
            QStringList gruppen;
            // A course is combined with the grade level of the student, a class lesson with the
            // class. Both statements are bound to the term section, not to the student.
            if (Unterrichtsarten.testFlag(uaKurs)) {
                kurse.oeffnen({r.value(sAID)});
                while (kurse.next())
                    gruppen << Gruppenname(kurse.s(0), s(r, sASDJahrgang));
            }
            if (Unterrichtsarten.testFlag(uaKlasse)) {
                klassenunterricht.oeffnen({r.value(sAID)});
                while (klassenunterricht.next())
                    gruppen << Gruppenname(klassenunterricht.s(0), s(r, sKlasse));
            }
            out << feld(id) + QLatin1Char(';') + feld(s(r, sVorname)) + QLatin1Char(';') + feld(s(r, sName)) +
                       QLatin1Char(';') + feld(s(r, sKlasse)) + QLatin1Char(';') +
                       gruppenFeld(gruppen.join(sep));
            ++m_anzahl;
            fs.schritt();
        }
    } else {
        if (FeldnamenExportieren)
            out << QStringLiteral("ID;Vorname;Nachname;Information;Klasse;Gruppen");
        const db::ResultSet rs = LehrerZeilen(false);
        // The empty argument removes %1: teachers are not limited to the chosen classes here, and
        // only three values are bound per teacher.
        Abfrage klassenunterricht(m_con, kLehrerKlassenunterricht.arg(QString()));
        Abfrage kurse(m_con, kLehrerKurse.arg(QString()));
        Abfrage leitung(m_con, kKlassenleitung);
        Fortschritt fs(ProgressBar, int(rs.rows.size()));
        for (const QVariantList &r : rs.rows) {
            QString id;
            // The official number is used only if both of its parts are there; otherwise IDModus
            // decides. The suffix is added to the forms built from the database ID, not to a GUID.
            // With "L", teacher 17 of school 123456 becomes "123456-17-L", which differs from the
            // ID of student 17.
            if (LehrerIdentNrNutzen && !s(r, lIdent).isEmpty() && !s(r, lSerNr).isEmpty()) {
                id = s(r, lIdent) + QLatin1Char('-') + s(r, lSerNr);
            } else if (IDModus == imIDGUID) {
                id = s(r, lGUID);
            } else {
                id = IDModus == imIDSchulnr ? QStringLiteral("%1-%2").arg(Schulnr).arg(s(r, lID)) : s(r, lID);
                if (!LehrerSuffixPraefix.isEmpty())
                    id += QLatin1Char('-') + LehrerSuffixPraefix;
            }
            const QVariant lid = r.value(lID);
            QStringList gruppen;
            if (Unterrichtsarten.testFlag(uaKurs)) {
                kurse.oeffnen({SJA_ID, lid, lid});
                // Column 0 is the course ID, so the short name and the grade level are columns 1
                // and 2.
                while (kurse.next())
                    gruppen << Gruppenname(kurse.s(1), kurse.s(2));
            }
            if (Unterrichtsarten.testFlag(uaKlasse)) {
                klassenunterricht.oeffnen({SJA_ID, lid, lid});
                while (klassenunterricht.next())
                    gruppen << Gruppenname(klassenunterricht.s(1), klassenunterricht.s(0));
            }
            leitung.oeffnen({SJA_ID, lid});
            // A teacher who leads no class gets an empty field.
            const QString klasse = leitung.next() ? leitung.s(0) : QString();
            out << feld(id) + QLatin1Char(';') + feld(s(r, lVorname)) + QLatin1Char(';') +
                       feld(s(r, lNachname)) + QLatin1Char(';') + feld(s(r, lKuerzel)) + QLatin1Char(';') +
                       feld(klasse) + QLatin1Char(';') + gruppenFeld(gruppen.join(sep));
            ++m_anzahl;
            fs.schritt();
        }
    }
    // Without a person no file is written, and an existing one stays as it is.
    if (m_anzahl == 0)
        return false;
    l.schreiben(QFileInfo(Dateiname).fileName(), UTF8 ? utf8MitMarke(out) : ansi(out));
    return true;
}

bool TLernplattformExporter::LmsExport(Lauf &l)
{
    using namespace lernplattform_detail;
    const auto feld = [](const QString &v) { return CsvFeld(v, QLatin1Char(';')); };
    // If the address is empty, the user name at the example domain takes its place, so the column
    // is filled for each person.
    const auto email = [](const QString &adresse, const QString &benutzer) {
        return adresse.isEmpty() ? benutzer + QLatin1Char('@') + BeispielDomain() : adresse;
    };
    QStringList out{QStringLiteral(
        "username;idnumber;firstname;lastname;email;password;profile_field_Lehrer_in;profile_field_Klasse")};
    Abfrage credential(m_con, kCredential);
    // Students and teachers share this function, so their eight fields keep the order of the
    // header. The password needs both the option and an encrypted sink; otherwise its field stays
    // empty but in place.
    const auto zeile = [&](const QString &benutzer, const QString &idnr, const QString &vorname,
                           const QString &nachname, const QString &mail, const QString &kennwort, bool lehrer,
                           const QString &klasse) {
        out << QStringList{feld(benutzer),
                           feld(idnr),
                           feld(vorname),
                           feld(nachname),
                           feld(mail),
                           feld(KennwortAusgeben && l.kennwoerter ? kennwort : QString()),
                           lehrer ? QStringLiteral("1") : QStringLiteral("0"),
                           feld(klasse)}
                   .join(QLatin1Char(';'));
        ++m_anzahl;
    };
    if (ExportGruppen.testFlag(egSchueler)) {
        const db::ResultSet rs = SchuelerZeilen(l, false, false);
        Abfrage klassenunterricht(m_con, kKlassenunterricht), kurse(m_con, kKurse);
        Fortschritt fs(ProgressBar, int(rs.rows.size()));
        for (const QVariantList &r : rs.rows) {
            // The step comes before the skip below, because the bar counts rows read and not lines
            // written.
            fs.schritt();
            credential.oeffnen({r.value(sCredential)});
            // A person whose credential row is not found is left out and not counted.
            if (!credential.next())
                continue;
            const QString klasse = s(r, sKlasse);
            // The list starts with the class itself. Class "05A" with the subjects D and M and, in
            // grade level "05", the course "AG1" gives "05A|05A-D|05A-M|05-AG1". The group style
            // settings play no part in this layout.
            QString gruppen = klasse;
            if (Unterrichtsarten.testFlag(uaKlasse)) {
                klassenunterricht.oeffnen({r.value(sAID)});
                while (klassenunterricht.next())
                    gruppen += QLatin1Char('|') + klasse + QLatin1Char('-') + klassenunterricht.s(0);
            }
            if (Unterrichtsarten.testFlag(uaKurs)) {
                kurse.oeffnen({r.value(sAID)});
                while (kurse.next())
                    gruppen += QLatin1Char('|') + s(r, sASDJahrgang) + QLatin1Char('-') + kurse.s(0);
            }
            const QString benutzer = credential.s(1);
            zeile(benutzer, QStringLiteral("%1-%2").arg(Schulnr).arg(s(r, sID)), s(r, sVorname), s(r, sName),
                  email(s(r, SchulEmailVerwenden ? sSchulEmail : sEMail), benutzer), credential.s(2), false,
                  gruppen);
        }
    }
    // Either flag is enough, and with both set the pass still runs once.
    if (ExportGruppen.testFlag(egKlassenLehrer) || ExportGruppen.testFlag(egAlleLehrer)) {
        const db::ResultSet rs = LehrerZeilen(true);
        Abfrage klassenunterricht(m_con, kLehrerKlassenunterricht.arg(l.klassenBedingung()));
        Abfrage kurse(m_con, kLehrerKurse.arg(l.klassenBedingung()));
        Abfrage leitung(m_con, kKlassenleitung);
        Fortschritt fs(ProgressBar, int(rs.rows.size()));
        for (const QVariantList &r : rs.rows) {
            fs.schritt();
            credential.oeffnen({r.value(lCredential)});
            if (!credential.next())
                continue;
            const QVariant lid = r.value(lID);
            // A list and not a text as for the students: a teacher may lead no class, and the join
            // then leaves no separator at the front.
            QStringList gruppen;
            leitung.oeffnen({SJA_ID, lid});
            if (leitung.next())
                gruppen << leitung.s(0);
            if (Unterrichtsarten.testFlag(uaKlasse)) {
                // The class IDs come last because klassenBedingung() stands at the end of the
                // where clause. With an empty list nothing is added, just as the condition is then
                // missing.
                klassenunterricht.oeffnen(QVariantList{SJA_ID, lid, lid} + l.klassen);
                while (klassenunterricht.next())
                    gruppen << klassenunterricht.s(0) + QLatin1Char('-') + klassenunterricht.s(1);
            }
            if (Unterrichtsarten.testFlag(uaKurs)) {
                kurse.oeffnen(QVariantList{SJA_ID, lid, lid} + l.klassen);
                while (kurse.next())
                    gruppen << kurse.s(2) + QLatin1Char('-') + kurse.s(1);
            }
            // Without a complete official number the prefix keeps the two kinds of person apart:
            // teacher 17 of school 123456 is "l-123456-17", student 17 is "123456-17".
            const QString idnr = !s(r, lIdent).isEmpty() && !s(r, lSerNr).isEmpty()
                                     ? s(r, lIdent) + QLatin1Char('-') + s(r, lSerNr)
                                     : QStringLiteral("l-%1-%2").arg(Schulnr).arg(s(r, lID));
            const QString benutzer = credential.s(1);
            zeile(benutzer, idnr, s(r, lVorname), s(r, lNachname),
                  email(s(r, DienstEmailVerwenden ? lDienstEmail : lEmail), benutzer), credential.s(2), true,
                  gruppen.join(QLatin1Char('|')));
        }
    }
    if (m_anzahl == 0)
        return false;
    l.schreiben(QFileInfo(Dateiname).fileName(), utf8MitMarke(out));
    return true;
}

bool TLernplattformExporter::SdsExport(Lauf &l)
{
    using namespace lernplattform_detail;
    // The names of all persons go through the generator. The test comes before the first file, so
    // a missing one leaves nothing behind.
    if (!UsernameGenerator)
        throw TLaufFehler{QStringLiteral(
            "Für den Export nach School Data Sync fehlt der Benutzernamen-Generator der Lernplattform.")};
    const QString sep(Trennzeichen);
    const QString schulnr = QString::number(Schulnr);
    // FeldAnhaengen: the separator inside a value becomes "_"; a quote or line break that is left
    // puts the value in quotes.
    const auto zeile = [&](QStringList werte) {
        for (QString &w : werte)
            w = CsvFeld(QString(w).replace(Trennzeichen, QLatin1Char('_')), Trennzeichen);
        return werte.join(sep);
    };
    const auto kopf = [&](std::initializer_list<const char *> namen) {
        QStringList n;
        for (const char *t : namen)
            n << QString::fromLatin1(t);
        return n.join(sep);
    };

    // school.csv at once.
    {
        const db::ResultSet rs = zeilen(m_con,
                                        QStringLiteral("select SchulNr, Bezeichnung1, Strassenname, HausNr, "
                                                       "Ort, PLZ from EigeneSchule where SchulNr=?"),
                                        {schulnr});
        QStringList out{kopf({"SIS ID", "Name", "Adress", "City", "Zip"})};
        // If the school number is not found, the file holds just the header. Street and house
        // number share one field, so six columns become five values.
        if (!rs.rows.isEmpty()) {
            const QVariantList &r = rs.rows.first();
            out << zeile({s(r, 0), s(r, 1), s(r, 2) + QLatin1Char(' ') + s(r, 3), s(r, 4), s(r, 5)});
        }
        // Files are written as soon as they are complete. An error later in the run does not take
        // back those already written to a folder.
        l.schreiben(QStringLiteral("school.csv"), utf8MitMarke(out));
    }

    // Filled by the student pass and the teacher pass alike, so section.csv can be written only
    // after both.
    QStringList sektionen;                // section.csv
    QHash<QString, QString> schreibweise; // case-folded name -> the spelling of its section line
    // Lines of the current pass; both lists are used again for the teachers.
    QStringList personen, mitglieder;
    // A section of a person: one line per distinct name (letter case aside) and a membership line
    // that names the section exactly as that line does.
    const auto sektion = [&](const QString &roh, const QVariant &personId) {
        // The separator is replaced before the key is formed, so that with a comma "M,05A" and
        // "M_05A" meet in one section, as they look alike in the file.
        const QString n = QString(roh).replace(Trennzeichen, QLatin1Char('_'));
        const QString schluessel = n.toCaseFolded();
        // If "M-05A" came first, a later "m-05a" finds that entry, adds no section line and its
        // membership line reads "M-05A".
        auto it = schreibweise.constFind(schluessel);
        if (it == schreibweise.constEnd()) {
            // The header comes with the first section; without any section the list stays empty.
            if (sektionen.isEmpty())
                sektionen << kopf({"SIS ID", "School SIS ID", "Section Name"});
            sektionen << zeile({n, schulnr, n});
            it = schreibweise.insert(schluessel, n);
        }
        mitglieder << CsvFeld(it.value(), QLatin1Char(',')) + QLatin1Char(',') + text(personId);
    };
    Abfrage credential(m_con, kCredential);
    // Reads the row on which credential stands, so it may be called only after next() returned
    // true for this person. Unlike the LMS export it does not ask KennwortAusgeben.
    const auto kennwort = [&] { return l.kennwoerter ? credential.s(2) : QString(); };

    if (ExportGruppen.testFlag(egSchueler)) {
        personen = {kopf({"SIS ID", "School SIS ID", "Username", "Password", "First Name", "Last Name",
                          "Secondary Email", "Grade", "Birthdate"})};
        const db::ResultSet rs = SchuelerZeilen(l, false, true);
        Abfrage klassenunterricht(m_con, kKlassenunterricht), kurse(m_con, kKurse);
        Fortschritt fs(ProgressBar, int(rs.rows.size()));
        for (const QVariantList &r : rs.rows) {
            fs.schritt();
            credential.oeffnen({r.value(sCredential)});
            if (!credential.next())
                continue;
            // No birth date gives an empty field rather than the zero date.
            const QDate geburt = r.value(sGeburt).toDate();
            // The nine values have to keep the order of the header above. Only the first and last
            // name go through the generator; the user name is taken from the credential as stored.
            personen << zeile({s(r, sID), schulnr, credential.s(1), kennwort(),
                               UsernameGenerator->TextErsetzen(s(r, sVorname)),
                               UsernameGenerator->TextErsetzen(s(r, sName)),
                               s(r, SchulEmailVerwenden ? sSchulEmail : sEMail), s(r, sASDJahrgang),
                               geburt.isValid() ? geburt.toString(QStringLiteral("yyyy-MM-dd")) : QString()});
            ++m_anzahl;
            if (Unterrichtsarten.testFlag(uaKlasse)) {
                klassenunterricht.oeffnen({r.value(sAID)});
                while (klassenunterricht.next())
                    sektion(Gruppenname(klassenunterricht.s(0), s(r, sKlasse)), r.value(sID));
            }
            if (Unterrichtsarten.testFlag(uaKurs)) {
                kurse.oeffnen({r.value(sAID)});
                while (kurse.next())
                    sektion(Gruppenname(kurse.s(0), s(r, sASDJahrgang)), r.value(sID));
            }
        }
        // Both files are written even if no student was found; student.csv then holds its header
        // alone.
        l.schreiben(QStringLiteral("student.csv"), utf8MitMarke(personen));
        l.schreiben(QStringLiteral("studentenrollment.csv"), utf8MitMarke(mitglieder));
        personen.clear();
        // Without this the enrolments of the students would turn up again in teacherroster.csv.
        mitglieder.clear();
    }

    if (ExportGruppen.testFlag(egKlassenLehrer) || ExportGruppen.testFlag(egAlleLehrer)) {
        personen = {kopf({"SIS ID", "School SIS ID", "Username", "Password", "First Name", "Last Name",
                          "Secondary Email"})};
        const db::ResultSet rs = LehrerZeilen(true);
        Abfrage klassenunterricht(m_con, kLehrerKlassenunterricht.arg(l.klassenBedingung()));
        Abfrage kurse(m_con, kLehrerKurse.arg(l.klassenBedingung()));
        Fortschritt fs(ProgressBar, int(rs.rows.size()));
        for (const QVariantList &r : rs.rows) {
            fs.schritt();
            credential.oeffnen({r.value(lCredential)});
            if (!credential.next())
                continue;
            // Seven values as in the teacher header, which has no grade level and no birth date.
            personen << zeile({s(r, lID), schulnr, credential.s(1), kennwort(),
                               UsernameGenerator->TextErsetzen(s(r, lVorname)),
                               UsernameGenerator->TextErsetzen(s(r, lNachname)),
                               s(r, DienstEmailVerwenden ? lDienstEmail : lEmail)});
            ++m_anzahl;
            const QVariant lid = r.value(lID);
            if (Unterrichtsarten.testFlag(uaKlasse)) {
                // Only lessons in the chosen classes count. A teacher without any still has a line
                // in teacher.csv, but no membership.
                klassenunterricht.oeffnen(QVariantList{SJA_ID, lid, lid} + l.klassen);
                while (klassenunterricht.next())
                    sektion(Gruppenname(klassenunterricht.s(1), klassenunterricht.s(0)), lid);
            }
            if (Unterrichtsarten.testFlag(uaKurs)) {
                kurse.oeffnen(QVariantList{SJA_ID, lid, lid} + l.klassen);
                while (kurse.next())
                    sektion(Gruppenname(kurse.s(1), kurse.s(2)), lid);
            }
        }
        l.schreiben(QStringLiteral("teacher.csv"), utf8MitMarke(personen));
        l.schreiben(QStringLiteral("teacherroster.csv"), utf8MitMarke(mitglieder));
    }

    l.schreiben(QStringLiteral("section.csv"), utf8MitMarke(sektionen));
    // True even without a single person, unlike the other two exports, because school.csv and
    // section.csv are written in any case.
    return true;
}
