/*
 * Loads one student's sections and grades, arranges them as a grid of subjects by term, and
 * projects grades into later terms. DatenHolen fills the section, subject and grade lists from the
 * database, and DatenZeigen then builds cell texts and a cell-to-grade index from them, which the
 * cell queries read. HochrechnungDurchfuehren changes the grade list in memory only, so
 * DatenZeigen has to run again before the grid shows the result, and HochrechnungSpeichern writes
 * it under a user's number. Grades are tied to columns by section ID and to rows by subject,
 * optionally with the course kind.
 */
#include "students/schuelergesamtuebersicht.h"

#include <QLocale>
#include <QSet>
#include <cmath>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/util/gradenotation.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "core/util/startmodules.h"

// The one shared instance, null until created and null again after it is freed.
TSchuelerGesamtUebersicht *SchuelerGesamtUebersicht = nullptr;

void createSchuelerGesamtUebersicht()
{
    // A second call keeps the existing object and the student loaded in it.
    if (!SchuelerGesamtUebersicht)
        SchuelerGesamtUebersicht = new TSchuelerGesamtUebersicht;
}

void freeSchuelerGesamtUebersicht()
{
    delete SchuelerGesamtUebersicht;
    // Back to null, so that a repeated free does nothing and a later create builds a new object.
    SchuelerGesamtUebersicht = nullptr;
}

TESSIL_START_MODULE("unit_SchuelerGesamtUebersichtNeu", createSchuelerGesamtUebersicht,
                    freeSchuelerGesamtUebersicht);

namespace {

const QString kColWidthName = QStringLiteral("GesamtUebersicht1");

// Joins the caller's transaction, or runs its own.
class UebersichtTransaktion
{
public:
    // Whether a transaction is already open has to be asked before starting one here; the answer
    // is kept because it decides later who commits.
    explicit UebersichtTransaktion(db::Connection &c) : m_eigene(!c.inTransaction())
    {
        if (m_eigene)
            m_t = std::make_unique<db::Transaction>(c);
    }
    // When joined to the caller's transaction this is true without a check; only a transaction
    // started here can have failed to begin.
    bool ok() const { return !m_eigene || (m_t && m_t->isActive()); }
    // In a joined transaction nothing is committed here: true then means only that the caller may
    // go on, and the rows become final with his commit.
    bool commit() { return !m_eigene || m_t->commit(); }

private:
    bool m_eigene;
    std::unique_ptr<db::Transaction> m_t;
};

// Flags are stored as text, and only "+" counts as set; NULL, an empty text and "-" all give
// false.
bool uebersichtFlag(const QVariant &v)
{
    return v.toString() == QLatin1String("+");
}

// The next year's third and fourth digit, as in "2023/24".
QString uebersichtFolgejahr(int jahr)
{
    // Taking the last two characters also works at the turn of a century: 1999 gives 2000 and so
    // "00".
    return QString::number(jahr + 1).right(2);
}

// Packs a cell into one number, the row in the upper 32 bits and the column in the lower: column
// 2, row 3 gives 3 * 4294967296 + 2 = 12884901890. The column goes through quint32 because a
// negative one would otherwise spread its sign bits over the row.
qint64 uebersichtZellKey(int acol, int arow)
{
    return (qint64(arow) << 32) | quint32(acol);
}

} // namespace

TSchuelerGesamtUebersicht::TSchuelerGesamtUebersicht() : m_optionen(std::make_unique<TUebersichtOptionen>())
{
    const int w =
        util::RegReadString(util::RegRoot::CurrentUser, util::RegDefaultKey(), kColWidthName).toInt();
    // A missing or unreadable registry value converts to 0, so it falls back to 60 just like a
    // stored width of 0 or less.
    FColWIDth1 = w > 0 ? w : 60;
}

TSchuelerGesamtUebersicht::~TSchuelerGesamtUebersicht()
{
    m_qryAbschnitte.reset();
    m_qryLeistungen.reset();
    // Written under the name the constructor reads, so a width set through setColWIDth1 lasts into
    // the next session.
    util::RegWriteString(util::RegRoot::CurrentUser, util::RegDefaultKey(), kColWidthName,
                         QString::number(FColWIDth1));
}

// Switches the database, or detaches it with null. The queries are bound to a connection and so
// are made anew, and the student number is reset so that the next DatenHolen really loads even for
// the same student. Without a connection DatenHolen fails with a message.
void TSchuelerGesamtUebersicht::setConnection(db::Connection *con)
{
    m_con = con;
    m_sID = -1;
    m_schuleGelesen = false;
    m_qryAbschnitte = con ? std::make_unique<db::Query>(con) : nullptr;
    m_qryLeistungen = con ? std::make_unique<db::Query>(con) : nullptr;
}

// Runs a query and copies its whole result into rs, so the caller can work on after the cursor is
// closed. Rows are appended, so rs should come in empty. On failure the error text goes to
// m_message and the result is false.
bool TSchuelerGesamtUebersicht::lesen(db::Query &q, const QString &sql, const QVariantMap &werte,
                                      db::ResultSet &rs)
{
    // The text is set only when it differs from the last one; going from student to student
    // usually changes just the parameters.
    if (q.sql() != sql)
        q.setSql(sql);
    // The query may still be open from an earlier run and is closed before it gets new parameters.
    q.close();
    for (auto it = werte.cbegin(); it != werte.cend(); ++it)
        q.setParam(it.key(), it.value());
    if (!q.open()) {
        m_message = q.lastError();
        return false;
    }
    const int spalten = q.fieldCount();
    rs.rows.reserve(q.recordCount());
    for (int r = 0; r < q.recordCount(); ++r) {
        QVariantList zeile(spalten);
        for (int c = 0; c < spalten; ++c)
            zeile[c] = q.rowValue(r, c);
        rs.rows.append(std::move(zeile));
    }
    q.close(); // no read cursor stays open between two students
    return true;
}

// Widths of 0 or less are ignored and the old one stays, which keeps the value written by the
// destructor usable.
void TSchuelerGesamtUebersicht::setColWIDth1(int width)
{
    if (width > 0)
        FColWIDth1 = width;
}

// The subject column is fixed only if there is another column beside it; after a reset by
// DatenHolen the grid has a single column and the answer is 0.
int TSchuelerGesamtUebersicht::FixedCols() const
{
    return m_spalten > 1 && m_optionen->ErsteSpalteFixieren ? 1 : 0;
}

// Position of a section in the list, which is its grid column minus one; -1 if it was filtered
// out. Planned sections with negative IDs are found as well.
int TSchuelerGesamtUebersicht::abschnittIndex(int abschnittID) const
{
    for (int i = 0; i < m_abschnitte.size(); ++i)
        if (m_abschnitte.at(i).ID == abschnittID)
            return i;
    return -1;
}

// Subject row of a grade, without the two header rows. The comparison has to match the key
// DatenHolen groups by: the subject alone, or subject and course kind without regard to case.
// Otherwise grades would lose their row.
int TSchuelerGesamtUebersicht::fachZeile(const TLeistungsDaten &l) const
{
    const bool kursart = m_optionen->NachKursartUnterscheiden;
    for (int i = 0; i < m_faecher.size(); ++i) {
        const TFachDaten &f = m_faecher.at(i);
        if (f.ID == l.Fach_ID && (!kursart || f.Kursart.compare(l.Kursart, Qt::CaseInsensitive) == 0))
            return i;
    }
    return -1;
}

// First grade of a subject in a section, by the same matching rule as fachZeile, or null. The
// pointer leads into m_leistungen and must not be used after something has been appended there.
TLeistungsDaten *TSchuelerGesamtUebersicht::leistungIn(int abschnittID, const TFachDaten &f)
{
    const bool kursart = m_optionen->NachKursartUnterscheiden;
    for (TLeistungsDaten &l : m_leistungen)
        if (l.Abschnitt_ID == abschnittID && l.Fach_ID == f.ID &&
            (!kursart || l.Kursart.compare(f.Kursart, Qt::CaseInsensitive) == 0))
            return &l;
    return nullptr;
}

// Loads a student into the lists without building the grid; DatenZeigen does that afterwards. For
// the student already loaded it returns at once, so changed options, filters or grades need
// ForceReload. False means that m_message holds the reason.
bool TSchuelerGesamtUebersicht::DatenHolen(int s_ID, const QString &SGL, bool ForceReload)
{
    if (s_ID == m_sID && !ForceReload)
        return true;
    // The grid is emptied and announced before anything is read, so that a view does not keep the
    // previous student's cells if loading fails.
    m_spalten = m_zeilen = 1;
    m_cells.clear();
    m_zellLeistung.clear();
    m_sID = s_ID;
    FSGL = SGL;
    m_abschnitte.clear();
    m_faecher.clear();
    m_leistungen.clear();
    m_abiFaecher.clear();
    m_message.clear();
    if (OnGezeigt)
        OnGezeigt();
    if (!m_con) {
        m_message = QStringLiteral("Keine Verbindung zur Schuldatenbank.");
        return false;
    }
    // The school's values change seldom; a forced load (or the first) takes them again.
    if (EigeneSchuleObj && (ForceReload || !m_schuleGelesen)) {
        m_schuleGelesen = true;
        const QString sf = EigeneSchuleObj->SchulformKrz();
        FIstBK = sf == QLatin1String("BK") || sf == QLatin1String("SB");
        FAnzAbschnitte = EigeneSchuleObj->AnzahlAbschnitte();
        FLaengeUStd = EigeneSchuleObj->DauerUnterrichtseinheit();
    }

    // Real sections and the user's own stored projection sections; a projection section has no
    // class and may lie in a term the school has not created yet.
    // The sections' own condition, once for the sections and once for their grades.
    QString bedingung = QStringLiteral(
        "A.Schueler_ID=:SID AND ((A.WechselNr=0 AND COALESCE(A.Hochrechnung,0)<=0) OR A.Hochrechnung=:UID)");
    // User 0 must not reach the condition: "Hochrechnung=0" in its second half would admit
    // ordinary sections whatever their WechselNr. -1 stands for no user and keeps them out.
    const int benutzer = m_benutzerID > 0 ? m_benutzerID : -1;
    QVariantMap werte{{QStringLiteral("SID"), s_ID}, {QStringLiteral("UID"), benutzer}};
    // With an empty SGL the restriction is dropped, since comparing with it would not express
    // "any".
    if (m_optionen->NurAktuelleGliederung && !SGL.isEmpty()) {
        bedingung += QStringLiteral(" AND A.ASDSchulgliederung=:SGL");
        werte.insert(QStringLiteral("SGL"), SGL);
    }
    // The fields are read by position below, so the select list and the r.at() numbers must change
    // together. Year and term come from the linked Schuljahresabschnitte row, or from the section
    // itself where there is no link. The sort puts a real section before a projection of the same
    // term, and this order becomes the column order. The inner join leaves out sections without a
    // matching Jahrgang.
    const QString sql =
        QStringLiteral(
            "SELECT A.ID AS AID, COALESCE(SJA.Jahr, A.Jahr) AS AJahr, COALESCE(SJA.Abschnitt, A.Abschnitt) AS "
            "AAbschnitt, A.ASDJahrgang, A.Jahrgang_ID, K.Klasse, A.SemesterWertung, A.Wiederholung, "
            "A.Hochrechnung, J.InternKrz, J.SekStufe FROM SchuelerLernabschnittsdaten A JOIN "
            "EigeneSchule_Jahrgaenge J ON J.ID=A.Jahrgang_ID LEFT JOIN Schuljahresabschnitte SJA ON "
            "SJA.ID=A.Schuljahresabschnitts_ID LEFT JOIN Klassen K ON K.ID=A.Klassen_ID WHERE %1%2 ORDER BY 2, "
            "3, CASE WHEN COALESCE(A.Hochrechnung,0)>0 THEN 1 ELSE 0 END, A.ID")
            .arg(bedingung, FNurQuArtal2und4 ? QStringLiteral(" AND COALESCE(SJA.Abschnitt, A.Abschnitt) in (2,4)")
                                             : QString());
    db::ResultSet rs;
    if (!m_qryAbschnitte || !lesen(*m_qryAbschnitte, sql, werte, rs))
        return false;
    const TSekStufe stufe = m_optionen->SekStufe;
    QVariantList ids;
    for (const QVariantList &r : rs.rows) {
        const QString sek = r.at(10).toString();
        bool behalten = true;
        switch (stufe) {
        case stAlle:
            break;
        case stPr:
            behalten = sek.compare(QLatin1String("Pr"), Qt::CaseInsensitive) == 0;
            break;
        case stS1:
            behalten = sek.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
            break;
        // The prefix takes in SII-1, SII-2 and SII-3 together, while the other two levels need the
        // whole code.
        case stS2:
            behalten = sek.startsWith(QLatin1String("SII"), Qt::CaseInsensitive);
            break;
        }
        if (!behalten)
            continue;
        TAbschnittsDaten a;
        a.ID = a.ID_DB = r.at(0).toInt();
        a.Jahr = r.at(1).toInt();
        a.Abschnitt = r.at(2).toInt();
        a.ASDJahrgang = r.at(3).toString();
        a.Jahrgang_ID = r.at(4).toInt();
        a.Klasse = r.at(5).toString();
        a.Wertung = uebersichtFlag(r.at(6));
        a.Wiederholung = uebersichtFlag(r.at(7));
        a.Hochrechnung = r.at(8).toInt() > 0;
        a.Jahrgang = r.at(9).toString();
        a.SekStufe = sek;
        m_abschnitte << a;
        ids << a.ID;
    }

    if (!ids.isEmpty()) {
        // The grades of the student's sections by the same condition (one text for every student);
        // those of sections left out above are passed over. Another user's inserted projection rows
        // in a real section stay his.
        QString lsql =
            QStringLiteral(
                "SELECT L.ID, L.Abschnitt_ID, L.Fach_ID, L.Kursart, L.NotenKrz, L.Hochrechnung, "
                "CASE WHEN L.Lernentw IS NULL OR L.Lernentw='' THEN 0 ELSE 1 END AS MitLernentw, LE.Kuerzel, "
                "L.Wochenstunden, L.AbiFach, L.Warndatum, F.FachKrz, F.Zeugnisdatenquelle_ID, F.IstSprache, "
                "F.StatistikKrz, L.HochrechnungStatus FROM SchuelerLeistungsdaten L LEFT JOIN EigeneSchule_Faecher "
                "F ON L.Fach_ID=F.ID LEFT JOIN K_Lehrer LE ON L.Fachlehrer_ID=LE.ID WHERE L.Abschnitt_ID in "
                "(SELECT A.ID FROM SchuelerLernabschnittsdaten A WHERE %1) AND NOT (COALESCE(L.Hochrechnung,0)>0 "
                "AND L.Hochrechnung<>:LUID AND COALESCE(L.HochrechnungStatus,'')='I')")
                .arg(bedingung);
        QVariantMap lwerte = werte;
        lwerte.insert(QStringLiteral("LUID"), benutzer);
        if (FNurAufZeugnis) {
            lsql += QStringLiteral(" AND L.AufZeugnis=:AZ");
            lwerte.insert(QStringLiteral("AZ"), QStringLiteral("+"));
        }
        // Subject rows are created in the order their first grade appears, so this sort also sets
        // the row order of the grid. The upper level has a sort field of its own.
        lsql += stufe == stS2 ? QStringLiteral(" ORDER BY F.SortierungS2, L.ID")
                              : QStringLiteral(" ORDER BY F.Sortierung, L.ID");
        db::ResultSet ls;
        if (!m_qryLeistungen || !lesen(*m_qryLeistungen, lsql, lwerte, ls))
            return false;
        QSet<int> behalten;
        for (const QVariant &id : std::as_const(ids))
            behalten.insert(id.toInt());
        // The grade query knows neither the level filter nor the restriction to terms 2 and 4, as
        // both act on the section list alone. Without this step a subject taught only in a hidden
        // section would get an empty row.
        ls.rows.removeIf([&](const QVariantList &r) { return !behalten.contains(r.at(1).toInt()); });
        const bool kursart = m_optionen->NachKursartUnterscheiden;
        QHash<QString, int> fachIndex; // Fach_ID (and course kind) -> subject row
        for (const QVariantList &r : ls.rows) {
            TLeistungsDaten l;
            l.ID = r.at(0).toInt();
            l.Abschnitt_ID = r.at(1).toInt();
            l.Fach_ID = r.at(2).toInt();
            l.Kursart = r.at(3).toString();
            const QString note = r.at(4).toString();
            const int hochrechnung = r.at(5).toInt();
            l.FachKrz = r.at(11).toString();
            // For example subject 12 with course kind "gkm" gives "12|GKM", or just "12" when
            // kinds are not told apart. Upper case makes the key agree with the case-blind
            // comparison in fachZeile.
            const QString key = kursart ? QString::number(l.Fach_ID) + QLatin1Char('|') + l.Kursart.toUpper()
                                        : QString::number(l.Fach_ID);
            if (!fachIndex.contains(key)) {
                TFachDaten f;
                f.ID = l.Fach_ID;
                f.FachKrz = l.FachKrz;
                const QVariant quelle = r.at(12);
                if (!quelle.isNull()) {
                    const int q = quelle.toInt();
                    // Colours are kept per Zeugnisdatenquelle_ID beyond the single student, so
                    // each lookup in the table is made once.
                    auto it = m_farben.constFind(q);
                    if (it == m_farben.cend()) {
                        int farbe = 0;
                        if (rest::DM_REST && rest::DM_REST->mtblFachgruppen)
                            farbe = rest::DM_REST->mtblFachgruppen
                                        ->lookup(QStringLiteral("schluessel"), q, QStringLiteral("fg_farbe"))
                                        .toInt();
                        it = m_farben.insert(q, farbe);
                    }
                    f.Farbe = it.value();
                }
                f.Kursart = l.Kursart;
                f.IstFS = uebersichtFlag(r.at(13));
                f.StatistikKrz = r.at(14).toString().toUpper();
                fachIndex.insert(key, int(m_faecher.size()));
                m_faecher << f;
            }
            // The sign of the Hochrechnung field carries the meaning: below 0 the subject is
            // concluded, above 0 the grade is a projection and the number is its user, and 0 or
            // NULL is an ordinary grade.
            l.Abgeschlossen = hochrechnung < 0;
            l.Hochrechnung = hochrechnung > 0;
            l.Gespeichert = l.Hochrechnung;
            // Also true for a grade this user's earlier projection put into a real row (status E).
            // Saving clears such a grade first and may therefore fill the row again, while a grade
            // of the student's own stays untouched.
            l.OhneEigeneNote = note.isEmpty() || (hochrechnung == m_benutzerID && m_benutzerID > 0 &&
                                                  r.at(15).toString() == QLatin1String("E"));
            if (!note.isEmpty()) {
                l.Note = note;
                l.Punkte = NoteZuPunkte(note);
                // Points are shown with two digits, so "5" becomes "05"; an empty result is left
                // alone.
                if (l.Punkte.size() == 1)
                    l.Punkte.prepend(QLatin1Char('0'));
                if (l.Abgeschlossen) {
                    // Concluded grades are marked in the text itself, "2" becoming "*2*". Code
                    // that needs the bare grade has to allow for the stars.
                    l.Note = QLatin1Char('*') + l.Note + QLatin1Char('*');
                    l.Punkte = QLatin1Char('*') + l.Punkte + QLatin1Char('*');
                }
            } else {
                // The question mark is more than display: HochrechnungDurchfuehren recognises a
                // missing grade by it.
                l.Note = l.Punkte = QStringLiteral("?");
            }
            l.BemVorh = r.at(6).toInt() != 0;
            l.Fachlehrer = r.at(7).toString();
            l.Wstd = r.at(8).toInt();
            l.AbiFach = r.at(9).toString();
            l.Warnung = !r.at(10).isNull() && !r.at(10).toString().isEmpty();
            m_leistungen << l;
        }

        if (stufe == stS1) {
            for (qsizetype i = m_leistungen.size() - 1; i >= 0; --i) {
                const TLeistungsDaten &l = m_leistungen.at(i);
                if (l.Wstd <= 0)
                    continue;
                const int z = fachZeile(l), a = abschnittIndex(l.Abschnitt_ID);
                if (z < 0 || a < 0)
                    continue;
                const int t = m_abschnitte.at(a).Abschnitt;
                // With four terms a year only the second and fourth count, one for each half-year.
                // A subject with 4 hours all year then adds up to 8, the same as at a school with
                // two terms, and jahresstunden halves it to 4.
                if (FAnzAbschnitte == 4 && t != 2 && t != 4)
                    continue;
                m_faecher[z].WstdSum += l.Wstd;
            }
        } else if (stufe == stS2) {
            // Goes from the end of the list and takes each AbiFach value once, up to four; the
            // last grade carrying a value decides which subject row gets it.
            for (qsizetype i = m_leistungen.size() - 1; i >= 0 && m_abiFaecher.size() < 4; --i) {
                const TLeistungsDaten &l = m_leistungen.at(i);
                if (l.AbiFach.isEmpty() || m_abiFaecher.contains(l.AbiFach))
                    continue;
                const int z = fachZeile(l);
                if (z < 0)
                    continue;
                m_abiFaecher << l.AbiFach;
                m_faecher[z].AbiFach = l.AbiFach;
            }
        }
    }
    // Runs after the grades are read, so the planned sections added here have columns but no
    // grades until a projection is made.
    if (FIstBK)
        bkAbschnitteErgaenzen();
    return true;
}

// Appends the terms still missing up to the second term of SII-3, starting from the last section
// loaded. If that is 2023, term 1, in SII-1, five follow: 2023 term 2, 2024 terms 1 and 2, 2025
// terms 1 and 2. A plan that already reaches the end, as a stored one may, gets nothing added.
void TSchuelerGesamtUebersicht::bkAbschnitteErgaenzen()
{
    if (m_abschnitte.isEmpty())
        return;
    db::ResultSet rs;
    // Only the Jahrgaenge of the student's own SGL serve as a pattern. If the query fails or finds
    // none, the overview simply stays without planned terms.
    if (!m_con->select(
            QStringLiteral("select ID, InternKrz, SekStufe, ASDJahrgang from EigeneSchule_Jahrgaenge "
                           "where SGL=? and SekStufe in (?,?,?) order by Sortierung"),
            rs, {FSGL, QStringLiteral("SII-1"), QStringLiteral("SII-2"), QStringLiteral("SII-3")}) ||
        rs.rows.isEmpty())
        return;
    const TAbschnittsDaten letzter = m_abschnitte.last();
    const int J = letzter.Jahr;
    const QString S = letzter.SekStufe.toUpper();
    // One term to add: first year of the school year, term number and the level code to look for.
    struct Neu
    {
        int jahr, abschnitt;
        const char *stufe;
    };
    QList<Neu> neu;
    if (S == QLatin1String("SII-1") && letzter.Abschnitt == 1)
        neu = {{J, 2, "SII-1"},
               {J + 1, 1, "SII-2"},
               {J + 1, 2, "SII-2"},
               {J + 2, 1, "SII-3"},
               {J + 2, 2, "SII-3"}};
    else if (S == QLatin1String("SII-1") && letzter.Abschnitt == 2)
        neu = {{J + 1, 1, "SII-2"}, {J + 1, 2, "SII-2"}, {J + 2, 1, "SII-3"}, {J + 2, 2, "SII-3"}};
    else if (S == QLatin1String("SII-2") && letzter.Abschnitt == 1)
        neu = {{J, 2, "SII-2"}, {J + 1, 1, "SII-3"}, {J + 1, 2, "SII-3"}};
    else if (S == QLatin1String("SII-2") && letzter.Abschnitt == 2)
        neu = {{J + 1, 1, "SII-3"}, {J + 1, 2, "SII-3"}};
    else if (S == QLatin1String("SII-3") && letzter.Abschnitt == 1)
        neu = {{J, 2, "SII-3"}};
    // Planned sections exist only in memory and count down from -1. This keeps their IDs distinct
    // from each other and from stored sections, so grades can be attached to them before anything
    // is saved.
    int naechste = -1;
    for (const Neu &n : neu) {
        for (const QVariantList &r : rs.rows) {
            if (r.at(2).toString().compare(QLatin1String(n.stufe), Qt::CaseInsensitive) != 0)
                continue;
            TAbschnittsDaten a;
            a.Jahr = n.jahr;
            a.Abschnitt = n.abschnitt;
            a.ID = a.ID_DB = naechste--;
            a.Jahrgang_ID = r.at(0).toInt();
            a.Jahrgang = r.at(1).toString();
            a.SekStufe = r.at(2).toString();
            a.ASDJahrgang = r.at(3).toString();
            a.Wiederholung = false;
            a.Wertung = true;
            a.Hochrechnung = true;
            m_abschnitte << a;
            // Several Jahrgaenge may share a level; the first by Sortierung is taken, so each term
            // gives at most one column. A level without a match gives none.
            break;
        }
    }
}

// Whether a last column follows the sections: yearly hours for the lower level, exam subjects for
// the upper one. DatenZeigen fixes the column count from this, so after a change of the level or
// of FAbiFachSichtbar it has to run again before ZellenBild is asked.
bool TSchuelerGesamtUebersicht::zusatzSpalte() const
{
    return m_optionen->SekStufe == stS1 || (m_optionen->SekStufe == stS2 && FAbiFachSichtbar);
}

// Turns the summed weekly hours of half-years into yearly hours based on 45-minute lessons. With a
// sum of 8 and lessons of 60 minutes: 8 * 60 / 45 = 10.67, halved 5.33, shown as "5,33".
QString TSchuelerGesamtUebersicht::jahresstunden(double wstdSum) const
{
    double v = wstdSum;
    if (FLaengeUStd > 0 && FLaengeUStd != 45)
        v = v * FLaengeUStd / 45.0;
    v *= 0.5;
    // Two places, a half going to the even neighbour (the default rounding mode).
    v = std::nearbyint(v * 100.0) / 100.0;
    QLocale de(QLocale::German);
    de.setNumberOptions(QLocale::OmitGroupSeparator);
    // The 'g' format leaves out trailing zeros, so a whole number appears as "4" and not as
    // "4,00".
    return de.toString(v, 'g', 15);
}

int TSchuelerGesamtUebersicht::ZeilenHoehe(int textHoehe) const
{
    // Two lines of text need more room than one: a text height of 16 gives 40 or 24. Multiplying
    // first keeps the half in whole-number arithmetic.
    return m_optionen->WeitereAnzeige != waNichts ? textHoehe * 5 / 2 : textHoehe * 3 / 2;
}

// Rebuilds all cell texts from the lists. Rows 0 and 1 are headers and subject z stands in row z +
// 2; column 0 names the subject and section i stands in column i + 1. It must run again whenever
// the lists change, because the cell index stores positions in m_leistungen.
void TSchuelerGesamtUebersicht::DatenZeigen()
{
    const int nAbschnitte = int(m_abschnitte.size());
    const bool extra = zusatzSpalte();
    m_spalten = 1 + nAbschnitte + (extra ? 1 : 0);
    // At least four rows, so there may be rows below the headers that belong to no subject.
    m_zeilen = std::max(4, int(m_faecher.size()) + 2);
    m_cells = QList<QStringList>(m_zeilen, QStringList(m_spalten, QString()));
    m_zellLeistung.clear();

    m_cells[0][0] = QStringLiteral("%1 Abschnitte").arg(nAbschnitte);
    m_cells[1][0] = QStringLiteral("Fach");
    for (int i = 0; i < nAbschnitte; ++i) {
        const TAbschnittsDaten &a = m_abschnitte.at(i);
        // For example year 2023, term 1 gives "2023/24-1".
        m_cells[0][i + 1] =
            QStringLiteral("%1/%2-%3").arg(a.Jahr).arg(uebersichtFolgejahr(a.Jahr)).arg(a.Abschnitt);
        QString jg = a.Jahrgang;
        if (a.Wiederholung)
            jg += QStringLiteral(" (Wdh.)");
        QString kl = a.Klasse;
        if (!a.KlLehrer.isEmpty())
            kl += QStringLiteral(" (") + a.KlLehrer + QLatin1Char(')');
        // Both texts are put in by one call, so a percent sign followed by a digit in the first is
        // not taken for a placeholder.
        m_cells[1][i + 1] = QStringLiteral("%1 (%2)").arg(jg, kl);
    }
    if (extra) {
        const int c = m_spalten - 1;
        if (m_optionen->SekStufe == stS1) {
            m_cells[0][c] = QStringLiteral("Jahresstd.");
            for (int z = 0; z < m_faecher.size(); ++z)
                if (m_faecher.at(z).WstdSum != 0)
                    m_cells[z + 2][c] = jahresstunden(m_faecher.at(z).WstdSum);
        } else {
            m_cells[0][c] = QStringLiteral("Abi-Fach");
            for (int z = 0; z < m_faecher.size(); ++z)
                m_cells[z + 2][c] = m_faecher.at(z).AbiFach;
        }
    }
    for (int z = 0; z < m_faecher.size(); ++z) {
        const TFachDaten &f = m_faecher.at(z);
        m_cells[z + 2][0] = m_optionen->NachKursartUnterscheiden
                                ? QStringLiteral("%1 (%2)").arg(f.FachKrz, f.Kursart)
                                : f.FachKrz;
    }
    for (int i = 0; i < m_leistungen.size(); ++i) {
        const TLeistungsDaten &l = m_leistungen.at(i);
        const int a = abschnittIndex(l.Abschnitt_ID), z = fachZeile(l);
        // A grade whose section or subject has no place in the grid is passed over.
        if (a < 0 || z < 0)
            continue;
        QString text = m_optionen->NotenAnzeige == nAPunkte ? l.Punkte : l.Note;
        const QString zweite = m_optionen->WeitereAnzeige == waKursart  ? l.Kursart
                               : m_optionen->WeitereAnzeige == waLehrer ? l.Fachlehrer
                                                                        : QString();
        if (!zweite.isEmpty())
            text += QLatin1Char('\n') + zweite;
        // If two grades fall into one cell, the later one in the list replaces both the text and
        // the index entry, so the two always agree.
        m_cells[z + 2][a + 1] = text;
        m_zellLeistung.insert(uebersichtZellKey(a + 1, z + 2), i);
    }
    if (OnGezeigt)
        OnGezeigt();
}

// Cells outside the grid give an empty text, so a view may ask before anything is loaded.
QString TSchuelerGesamtUebersicht::Cells(int acol, int arow) const
{
    if (arow < 0 || arow >= m_cells.size() || acol < 0 || acol >= m_cells.at(arow).size())
        return {};
    return m_cells.at(arow).at(acol);
}

// Works out how a cell is drawn, from the outside in: extra column, header rows, subject column,
// then the grade cells. Each of the first three returns early, so the grade rules apply only to
// the inner cells.
TZellenBild TSchuelerGesamtUebersicht::ZellenBild(int acol, int arow) const
{
    TZellenBild b;
    b.Text = Cells(acol, arow);
    const int nAbschnitte = int(m_abschnitte.size());
    const bool extra = zusatzSpalte() && acol == m_spalten - 1;
    if (extra) {
        b.Fett = true;
        const bool kopf = arow < 2 || (m_optionen->SekStufe == stS2 && !FAbiFachSichtbar);
        b.Grund = kopf ? TZellenBild::hgFix : TZellenBild::hgWeiss;
        b.Schriftfarbe = kopf ? TZellenBild::sfSchwarz : TZellenBild::sfBlau;
        return b;
    }
    if (arow < 2) {
        b.Fett = true;
        b.Grund = TZellenBild::hgFix;
        b.Eingerueckt = acol >= 1 && acol <= nAbschnitte;
        return b;
    }
    if (acol == 0) {
        b.Fett = true;
        const int z = arow - 2;
        // The grid may have more rows than subjects, hence the check; such a row gets the plain
        // header background, like a subject without a colour.
        const int farbe = z < m_faecher.size() ? m_faecher.at(z).Farbe : 0;
        b.Grund = farbe != 0 ? TZellenBild::hgFachgruppe : TZellenBild::hgFix;
        b.Farbe = farbe;
        return b;
    }
    // A line break means that DatenZeigen added the course kind or teacher as a second line.
    b.Eingerueckt = b.Text.contains(QLatin1Char('\n'));
    const TLeistungsDaten *l = LeistungInfoAusZelle(acol, arow);
    if (!l)
        return b;
    static const QStringList defizite{QStringLiteral("4-"), QStringLiteral("5+"), QStringLiteral("5"),
                                      QStringLiteral("5-"), QStringLiteral("6")};
    // The order decides: a projected grade is grey even when it is a deficit, and a deficit hides
    // the colour of a warning. The background for BemVorh is set independently of these.
    if (l->Hochrechnung) {
        b.Schriftfarbe = TZellenBild::sfGrau;
        // Underlining marks a projection that is stored in the database, as opposed to one only
        // worked out in memory.
        b.Unterstrichen = l->ID > 0 && l->Gespeichert;
    } else if (defizite.contains(l->Note)) {
        b.Fett = true;
        b.Schriftfarbe = TZellenBild::sfRot;
    } else if (l->Warnung) {
        b.Schriftfarbe = TZellenBild::sfFuchsia;
    }
    if (l->BemVorh)
        b.Grund = TZellenBild::hgLime;
    return b;
}

// Gives the term behind a column. On false, for the subject column, the extra column or a
// projected section, the output values are left unchanged.
bool TSchuelerGesamtUebersicht::JahrAbschnittAusSpalte(int acol, int &Jahr, int &Abschnitt,
                                                       QString &Jahrg) const
{
    if (acol < 1 || acol > m_abschnitte.size())
        return false;
    // Also a stored projection section: it stands for no real section.
    const TAbschnittsDaten &a = m_abschnitte.at(acol - 1);
    if (a.ID < 1 || a.Hochrechnung)
        return false;
    Jahr = a.Jahr;
    Abschnitt = a.Abschnitt;
    Jahrg = a.Jahrgang;
    return true;
}

// Subject behind a grid row; false, with the outputs unchanged, for the headers and for rows below
// the last subject.
bool TSchuelerGesamtUebersicht::FachAusZeile(int arow, int &Fach_ID, QString &Fach) const
{
    if (arow < 2 || arow - 2 >= m_faecher.size())
        return false;
    Fach_ID = m_faecher.at(arow - 2).ID;
    Fach = m_faecher.at(arow - 2).FachKrz;
    return true;
}

// Null for headers, empty cells and positions outside the grid. The pointer leads into
// m_leistungen and holds only until that list is changed or reloaded.
const TLeistungsDaten *TSchuelerGesamtUebersicht::LeistungInfoAusZelle(int acol, int arow) const
{
    const int i = m_zellLeistung.value(uebersichtZellKey(acol, arow), -1);
    return i >= 0 && i < m_leistungen.size() ? &m_leistungen.at(i) : nullptr;
}

bool TSchuelerGesamtUebersicht::Lernentwicklung(int acol, int arow, QString &text, QString &caption) const
{
    const TLeistungsDaten *l = LeistungInfoAusZelle(acol, arow);
    if (!l || !l->BemVorh || l->Abschnitt_ID < 0 || l->Fach_ID < 0 || l->ID <= 0 || !m_con)
        return false;
    // Loading fetches only a flag that a text exists; the text itself is read here when someone
    // asks for it.
    text = m_con->scalar(QStringLiteral("SELECT Lernentw FROM SchuelerLeistungsdaten WHERE ID=?"), {l->ID})
               .toString();
    caption = QStringLiteral("Fachbezogene Lernentwicklung in ") + l->FachKrz;
    return true;
}

void TSchuelerGesamtUebersicht::LernentwicklungZeigen(int acol, int arow) const
{
    QString text, caption;
    if (!Lernentwicklung(acol, arow, text, caption))
        return;
    // Line ends are made uniform before splitting, otherwise a carriage return would remain at the
    // end of each line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    util::ShowMessageList(text.split(QLatin1Char('\n')), caption);
}

// Carries each subject's grade from the last section before the first projected one into all
// sections from there on. Existing grades there are overwritten and missing ones added. The change
// stays in memory until HochrechnungSpeichern.
void TSchuelerGesamtUebersicht::HochrechnungDurchfuehren(THochrechnungsArt hra)
{
    int erste = -1;
    for (int i = 0; i < m_abschnitte.size(); ++i)
        if (m_abschnitte.at(i).Hochrechnung) {
            erste = i;
            break;
        }
    // Covers two cases: -1 means there is no projected section, and 0 means that no section stands
    // before it to take grades from.
    if (erste <= 0)
        return;
    const TAbschnittsDaten quelle = m_abschnitte.at(erste - 1);
    const QString kurse = QStringLiteral("LK1-LK2-AB3-AK3-AB4-AK4-ZK");
    for (const TFachDaten &f : std::as_const(m_faecher)) {
        // A concluded subject is not taught on.
        TLeistungsDaten *q = leistungIn(quelle.ID, f);
        if (!q || q->Abgeschlossen)
            continue;
        // A missing grade counts as 4 with 05 points and is marked as projected in the source
        // section too, so saving can put it into the real row.
        if (q->Note == QLatin1String("?") || q->Punkte == QLatin1String("?")) {
            q->Note = QStringLiteral("4");
            q->Punkte = QStringLiteral("05");
            q->Hochrechnung = true;
        }
        // The values are copied out of q here, because appending to m_leistungen below may move
        // the list and leave q dangling.
        const QString note = hra == haNote4 ? QStringLiteral("4") : q->Note;
        const QString punkte = hra == haNote4 ? QStringLiteral("05") : q->Punkte;
        const QString kursart = q->Kursart;
        for (int i = erste; i < m_abschnitte.size(); ++i) {
            const TAbschnittsDaten &a = m_abschnitte.at(i);
            if (TLeistungsDaten *l = leistungIn(a.ID, f)) {
                l->Note = note;
                l->Punkte = punkte;
                l->Hochrechnung = true;
                continue;
            }
            TLeistungsDaten n;
            n.Fach_ID = f.ID;
            n.FachKrz = f.FachKrz;
            n.Abschnitt_ID = a.ID;
            n.ID = -1;
            n.Note = note;
            n.Punkte = punkte;
            n.Hochrechnung = true;
            // In the last planned term a course kind from the list is kept, and any other one is
            // replaced by GKM. For a foreign language whose StatistikKrz does not begin with E it
            // becomes GKS. So LK1 stays LK1, while AGK becomes GKM.
            if (a.SekStufe.compare(QLatin1String("SII-3"), Qt::CaseInsensitive) == 0 && a.Abschnitt == 2) {
                n.Kursart = kursart;
                // The empty kind is tested separately because an empty text counts as contained in
                // every string.
                if (kursart.isEmpty() || !kurse.contains(kursart)) {
                    n.Kursart = QStringLiteral("GKM");
                    if (f.IstFS && !f.StatistikKrz.startsWith(QLatin1Char('E')))
                        n.Kursart = QStringLiteral("GKS");
                }
            } else {
                n.Kursart = kursart == QLatin1String("AGK") ? QStringLiteral("GKM") : kursart;
            }
            m_leistungen << n;
        }
    }
}

// Replaces the user's stored projection for this student by the one in memory: it removes the old
// rows, inserts the sections, then writes the grades under the new section IDs. On failure the
// lists return to their state before the call and m_message tells why.
bool TSchuelerGesamtUebersicht::HochrechnungSpeichern(int User_ID)
{
    m_message.clear();
    if (!m_con || m_sID <= 0) {
        m_message = QStringLiteral("Es ist kein Schüler geladen.");
        return false;
    }
    // A projection row of user 0 would be a real row.
    if (User_ID <= 0) {
        m_message =
            QStringLiteral("Die Hochrechnung kann ohne angemeldeten Benutzer nicht gespeichert werden.");
        return false;
    }
    const QList<TAbschnittsDaten> alteAbschnitte = m_abschnitte;
    const QList<TLeistungsDaten> alteLeistungen = m_leistungen;
    // Shared way out for database errors. It undoes the new IDs and Gespeichert marks in memory,
    // which would otherwise point to rows that were not kept. The message comes from the statement
    // if one is given, else from the connection.
    auto fehler = [&](const db::Statement *st = nullptr) {
        m_message = QStringLiteral("Die Hochrechnung konnte nicht gespeichert werden: ") +
                    (st ? st->error().message : m_con->lastErrorText());
        m_abschnitte = alteAbschnitte;
        m_leistungen = alteLeistungen;
        if (Progress)
            Progress(0, 0);
        return false;
    };

    UebersichtTransaktion t(*m_con);
    if (!t.ok())
        return fehler();
    const QVariantMap werte{{QStringLiteral("user"), User_ID},
                            {QStringLiteral("sid"), m_sID},
                            {QStringLiteral("i"), QStringLiteral("I")},
                            {QStringLiteral("e"), QStringLiteral("E")}};
    const QString anweisungen[] = {
        QStringLiteral("DELETE FROM SchuelerLeistungsdaten WHERE Abschnitt_ID IN (SELECT A.ID FROM "
                       "SchuelerLernabschnittsdaten A WHERE A.Schueler_ID=:sid AND A.Hochrechnung=:user)"),
        QStringLiteral(
            "DELETE FROM SchuelerLeistungsdaten WHERE Hochrechnung=:user AND HochrechnungStatus=:i "
            "AND Abschnitt_ID IN (SELECT A.ID FROM SchuelerLernabschnittsdaten A WHERE "
            "A.Schueler_ID=:sid)"),
        QStringLiteral(
            "DELETE FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=:sid AND Hochrechnung=:user"),
        // Real rows the earlier projection filled lose that grade again.
        QStringLiteral("UPDATE SchuelerLeistungsdaten SET Hochrechnung=0, NotenKrz=NULL, "
                       "HochrechnungStatus=NULL WHERE Hochrechnung=:user AND HochrechnungStatus=:e AND "
                       "Abschnitt_ID IN (SELECT A.ID FROM SchuelerLernabschnittsdaten A WHERE "
                       "A.Schueler_ID=:sid)"),
    };
    for (const QString &sql : anweisungen)
        if (!m_con->execute(sql, werte))
            return fehler();

    int nAbschnitte = 0, nLeistungen = 0;
    QHash<int, int> neueIDs; // section ID -> stored projection section
    for (const TAbschnittsDaten &a : std::as_const(m_abschnitte))
        nAbschnitte += a.Hochrechnung ? 1 : 0;
    if (Progress)
        Progress(nAbschnitte, 0);
    // Without term and WechselNr: every lookup of a term's main section passes a projection by.
    auto abschnittSt = m_con->prepare(QStringLiteral(
        "INSERT INTO SchuelerLernabschnittsdaten (Schueler_ID, Jahr, Abschnitt, Hochrechnung, "
        "SemesterWertung, Wiederholung, AbschlIstPrognose, ASDSchulgliederung, Jahrgang_ID, ASDJahrgang) "
        "VALUES (?,?,?,?,'+','-','-',?,?,?)"));
    if (!abschnittSt)
        return fehler();
    int n = 0;
    for (TAbschnittsDaten &a : m_abschnitte) {
        if (!a.Hochrechnung)
            continue;
        abschnittSt->reset();
        // Empty texts and a missing Jahrgang are stored as NULL rather than as empty values or 0.
        abschnittSt->bindAll({m_sID, a.Jahr, a.Abschnitt, User_ID,
                              FSGL.isEmpty() ? QVariant() : QVariant(FSGL),
                              a.Jahrgang_ID > 0 ? QVariant(a.Jahrgang_ID) : QVariant(),
                              a.ASDJahrgang.isEmpty() ? QVariant() : QVariant(a.ASDJahrgang)});
        if (!abschnittSt->exec())
            return fehler(abschnittSt.get());
        // Only ID_DB takes the new number. a.ID stays as it is, because the grades in memory still
        // refer to the section by it, and neueIDs translates between the two.
        a.ID_DB = int(abschnittSt->lastInsertId());
        neueIDs.insert(a.ID, a.ID_DB);
        if (Progress)
            Progress(nAbschnitte, ++n);
    }

    // A projection section gets its rows anew; a real row takes the projected grade only when it
    // has no grade of its own, since the reset clears it again.
    auto inRealerZeile = [&neueIDs](const TLeistungsDaten &l) {
        return !neueIDs.contains(l.Abschnitt_ID) && l.ID > 0 && l.OhneEigeneNote;
    };
    // Counts by the same conditions as the write loop below, so that the progress reaches its
    // total.
    for (const TLeistungsDaten &l : std::as_const(m_leistungen))
        nLeistungen += l.Hochrechnung && (neueIDs.contains(l.Abschnitt_ID) || inRealerZeile(l)) ? 1 : 0;
    if (Progress)
        Progress(nLeistungen, 0);
    auto leistungSt = m_con->prepare(
        QStringLiteral("INSERT INTO SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID, Hochrechnung, "
                       "HochrechnungStatus, Kursart, NotenKrz) VALUES (?,?,?,'I',?,?)"));
    auto realSt = m_con->prepare(QStringLiteral(
        "update SchuelerLeistungsdaten set NotenKrz=?, Hochrechnung=?, HochrechnungStatus='E' where ID=?"));
    if (!leistungSt || !realSt)
        return fehler();
    n = 0;
    for (TLeistungsDaten &l : m_leistungen) {
        if (!l.Hochrechnung)
            continue;
        // The new section ID is taken from neueIDs; the Abschnitt_ID in memory keeps the old
        // value, so the grid index and a second save still match.
        if (neueIDs.contains(l.Abschnitt_ID)) {
            leistungSt->reset();
            leistungSt->bindAll({neueIDs.value(l.Abschnitt_ID), l.Fach_ID, User_ID,
                                 l.Kursart.isEmpty() ? QVariant() : QVariant(l.Kursart), l.Note});
            if (!leistungSt->exec())
                return fehler(leistungSt.get());
            l.ID = int(leistungSt->lastInsertId());
        } else if (inRealerZeile(l)) {
            realSt->reset();
            realSt->bindAll({l.Note, User_ID, l.ID});
            if (!realSt->exec())
                return fehler(realSt.get());
        } else {
            // Stays in memory only: a projected grade in a real section that has no stored row, or
            // whose row holds a grade of its own.
            continue;
        }
        l.Gespeichert = true;
        if (Progress)
            Progress(nLeistungen, ++n);
    }
    if (!t.commit())
        return fehler();
    // Zero for both values is sent at the end, on success as well as on failure, to close the
    // progress display.
    if (Progress)
        Progress(0, 0);
    return true;
}
