/*
 * Carries one student from the school database to a finished prognosis: the current section's ID
 * is found first, then the student's name, class and grade level, then the grade rows, and these
 * go to the wrapper, whose result is copied out. The wrapper reads its rows through a list in
 * memory that a series refills for each student, so rows and student fields have to be set before
 * each run. Database failures come back as false or an empty list, with a message if the caller
 * passed a place for one.
 */
#include "rules/prognoselauf.h"

#include <iterator>

#include "core/db/connection.h"
#include "core/util/schoolfunctions.h"

namespace rules {

namespace {

// A column missing from the result and a database NULL both give an empty text, so callers cannot
// tell them apart. The row is not checked here and has to exist.
QString Feld(const db::ResultSet &rs, int zeile, const char *spalte)
{
    const int i = rs.indexOf(QLatin1String(spalte));
    if (i < 0) {
        return QString();
    }
    const QVariant v = rs.rows.at(zeile).at(i);
    return v.isNull() ? QString() : v.toString().trimmed();
}

// A stored learning-area grade counts when it is 1 to 6.
QString Lernbereichsnote(const QString &wert)
{
    // Going through the number normalises the text: "03" becomes "3", while "7", "2+" and an empty
    // text all give an empty grade.
    bool ok = false;
    const int n = wert.toInt(&ok);
    return ok && n >= 1 && n <= 6 ? QString::number(n) : QString();
}

} // namespace

bool PM2ZeilenListe::ersteZeile()
{
    m_pos = 0;
    return !m_zeilen.empty();
}

bool PM2ZeilenListe::naechsteZeile()
{
    // The position stops at the row count. With two rows the calls return true, then false, and
    // further calls stay false.
    if (m_pos < m_zeilen.size()) {
        ++m_pos;
    }
    return m_pos < m_zeilen.size();
}

void PM2ZeilenListe::setZeilen(std::vector<PrognoseFachZeile> zeilen)
{
    m_zeilen = std::move(zeilen);
    // Without this reset the next student's rows would be read from where the last run stopped.
    m_pos = 0;
}

// The pointer refers into the stored row, so it holds only until the rows are replaced.
const QString *PM2ZeilenListe::feld(const QString &spalte) const
{
    if (m_pos >= m_zeilen.size()) {
        return nullptr;
    }
    const PrognoseFachZeile &z = m_zeilen[m_pos];
    // texts, not Latin-1 views: the wrapper's names then compare as equal texts do
    static const QString kSpalten[] = {QStringLiteral("Fach"),       QStringLiteral("Note"),
                                       QStringLiteral("Kursart"),    QStringLiteral("FachIntern"),
                                       QStringLiteral("Fachgruppe"), QStringLiteral("FachName")};
    // Paired by index with kSpalten: both lists need the same order and length.
    const QString *const werte[] = {&z.fach, &z.note, &z.kursart, &z.fachIntern, &z.fachgruppe, &z.fachName};
    // the wrapper asks with the names as written: those first, then without case
    for (size_t i = 0; i < std::size(kSpalten); ++i) {
        if (spalte == kSpalten[i]) {
            return werte[i];
        }
    }
    for (size_t i = 0; i < std::size(kSpalten); ++i) {
        if (spalte.compare(kSpalten[i], Qt::CaseInsensitive) == 0) {
            return werte[i];
        }
    }
    return nullptr;
}

QVariant PM2ZeilenListe::wert(const QString &spalte) const
{
    const QString *f = feld(spalte);
    return f ? QVariant(*f) : QVariant();
}

QString PM2ZeilenListe::text(const QString &spalte) const
{
    const QString *f = feld(spalte);
    return f ? *f : QString();
}

// Null means no current row or an unknown column. An empty grade in an existing row does not count
// as null.
bool PM2ZeilenListe::istNull(const QString &spalte) const
{
    return feld(spalte) == nullptr;
}

// The WP prefix is tested first and without regard to case, the remaining kinds exactly: "wpx"
// gives "WP", but a small "e" falls through to "S".
QString PlanspielNiveau(const QString &kursart)
{
    if (kursart.startsWith(QLatin1String("WP"), Qt::CaseInsensitive)) {
        return QStringLiteral("WP");
    }
    if (kursart == QLatin1String("E") || kursart == QLatin1String("G")) {
        return kursart;
    }
    if (kursart.isEmpty() || kursart == QLatin1String("PUT") || kursart == QLatin1String("PUK")) {
        return QStringLiteral("P");
    }
    return QStringLiteral("S");
}

bool PlanspielZeilenLesen(db::Connection &con, int abschnittId, std::vector<PrognoseFachZeile> &zeilen,
                          QString *fehler)
{
    // Cleared before the query, so a failed read leaves no rows of an earlier student behind.
    zeilen.clear();
    db::ResultSet rs;
    // only the columns used; their places are fixed by the select list
    if (!con.select(
            QStringLiteral("SELECT L.NotenKrz, L.Kursart, F.FachKrz, F.StatistikKrz, F.ZeugnisBez, "
                           "F.IstSprache FROM SchuelerLeistungsdaten L, "
                           "EigeneSchule_Faecher F WHERE (L.Hochrechnung=0 OR L.Hochrechnung IS NULL) AND "
                           "L.Abschnitt_ID=? AND L.AufZeugnis=? AND F.ID=L.Fach_ID ORDER BY L.Sortierung"),
            rs, {abschnittId, QStringLiteral("+")})) {
        if (fehler) {
            *fehler = con.lastErrorText();
        }
        return false;
    }
    // Positions in the select list above; a change to the order of its columns has to be repeated
    // here.
    enum { kNotenKrz, kKursart, kFachKrz, kStatistikKrz, kZeugnisBez, kIstSprache };
    const auto feld = [](const QVariantList &r, int i) {
        const QVariant &v = r.at(i);
        return v.isNull() ? QString() : v.toString().trimmed();
    };
    static const QStringList kReligion = {QStringLiteral("ER"), QStringLiteral("KR"), QStringLiteral("IR"),
                                          QStringLiteral("HR")};
    zeilen.reserve(size_t(rs.rows.size()));
    for (const QVariantList &r : rs.rows) {
        const QString kursart = feld(r, kKursart);
        // Tested on the stored course kind, before PlanspielNiveau reduces it to a level.
        if (!IstHauptkursart(kursart)) {
            continue;
        }
        PrognoseFachZeile z;
        z.fachIntern = feld(r, kFachKrz);
        z.fach = feld(r, kStatistikKrz);
        z.fachName = feld(r, kZeugnisBez);
        z.kursart = PlanspielNiveau(kursart);
        const QString noteKrz = feld(r, kNotenKrz);
        // Only the leading digit counts: "2+" becomes "2". A text that starts otherwise leaves the
        // grade empty, but the row is still kept.
        z.note = !noteKrz.isEmpty() && noteKrz.at(0) >= QLatin1Char('1') && noteKrz.at(0) <= QLatin1Char('6')
                     ? noteKrz.left(1)
                     : QString();
        // The language flag goes before the religion codes; a subject with neither keeps an empty
        // group.
        if (feld(r, kIstSprache) == QLatin1String("+")) {
            z.fachgruppe = QStringLiteral("FS");
        } else if (kReligion.contains(z.fach)) {
            z.fachgruppe = QStringLiteral("RE");
        }
        zeilen.push_back(std::move(z));
    }
    return true;
}

// The wrapper receives the address of m_zeilen, which is why later runs only exchange the content
// of that list.
PrognoseSerie::PrognoseSerie(bool html) : m_zeilen({}), m_wrapper(&m_zeilen, html) {}

// Every student field is set on each run, even when empty, so that nothing carries over from the
// student before. The returned reference is to the series' own wrapper, so results have to be
// copied before the next run.
const TPM2Wrapper &PrognoseSerie::Ausfuehren(const PrognoseSchuelerAngaben &schueler,
                                             std::vector<PrognoseFachZeile> zeilen)
{
    m_zeilen.setZeilen(std::move(zeilen));
    TPM2Wrapper &w = m_wrapper;
    w.setNachname(schueler.nachname);
    w.setVorname(schueler.vorname);
    w.setKlasse(schueler.klasse);
    w.setJahrgang(schueler.jahrgang);
    w.setGesamtnoteGS(schueler.gesamtnoteGS);
    w.setGesamtnoteNW(schueler.gesamtnoteNW);
    w.setPruefOrdnung(schueler.pruefOrdnung);
    w.Ausfuehren();
    return w;
}

bool PrognoseFuerSchueler(db::Connection &con, int schuelerId, bool html, PrognoseLaufErgebnis &out,
                          QString *fehler, const std::function<QDateTime()> &uhr)
{
    PrognoseSerie serie(html);
    // An empty function leaves the wrapper's own clock in place.
    if (uhr) {
        serie.wrapper().PrognoseBerechnung().setUhr(uhr);
    }
    return PrognoseFuerSchueler(con, schuelerId, serie, out, fehler);
}

bool PrognoseFuerSchueler(db::Connection &con, int schuelerId, PrognoseSerie &serie, PrognoseLaufErgebnis &out,
                          QString *fehler)
{
    // Reset first, so a reused result holds nothing old. After a later failure the ID and perhaps
    // the name are filled in while the prognosis stays empty.
    out = PrognoseLaufErgebnis();
    out.schuelerId = schuelerId;
    auto melde = [fehler](const QString &text) {
        if (fehler) {
            *fehler = text;
        }
        return false;
    };
    // A student may have several sections in the same term; the order puts the lowest WechselNr
    // first, then the lowest ID.
    const QVariant abschnitt = con.scalar(
        QStringLiteral("SELECT A.ID FROM Schueler S, SchuelerLernabschnittsdaten A WHERE S.ID=? AND "
                       "A.Schueler_ID=S.ID AND A.Jahr=S.AktSchuljahr AND A.Abschnitt=S.AktAbschnitt "
                       "ORDER BY A.WechselNr, A.ID"),
        {schuelerId});
    if (!abschnitt.isValid() || abschnitt.isNull()) {
        return melde(QStringLiteral("Für den Schüler %1 gibt es keinen Lernabschnitt im aktuellen Halbjahr.")
                         .arg(schuelerId));
    }
    const int abschnittId = abschnitt.toInt();
    db::ResultSet rs;
    if (!con.select(
            QStringLiteral("select S.Name, S.Vorname, K.Klasse, A.ID as Abschnitt_ID, A.Gesamtnote_GS, "
                           "A.Gesamtnote_NW, A.PruefOrdnung, J.InternKrz, J.ASDJahrgang from Schueler S, "
                           "SchuelerLernabschnittsdaten A, EigeneSchule_Jahrgaenge J, Klassen K where S.ID=? "
                           "and J.ID=A.Jahrgang_ID and A.Schueler_ID=S.ID and A.ID=? and K.ID=A.Klassen_ID"),
            rs, {schuelerId, abschnittId})) {
        return melde(con.lastErrorText());
    }
    // Class and grade level are inner joins, so a section lacking either gives no row at all.
    if (rs.rows.isEmpty()) {
        return melde(QStringLiteral("Für den Schüler %1 fehlen Klasse oder Jahrgang des Lernabschnitts.")
                         .arg(schuelerId));
    }
    out.nachname = Feld(rs, 0, "Name");
    out.vorname = Feld(rs, 0, "Vorname");
    out.klasse = Feld(rs, 0, "Klasse");
    out.jahrgang = Feld(rs, 0, "ASDJahrgang");

    std::vector<PrognoseFachZeile> zeilen;
    if (!PlanspielZeilenLesen(con, abschnittId, zeilen, fehler)) {
        return false;
    }
    // Filled by position, so the values must follow the field order of PrognoseSchuelerAngaben.
    const TPM2Wrapper &w = serie.Ausfuehren({out.nachname, out.vorname, out.klasse, out.jahrgang,
                                             Lernbereichsnote(Feld(rs, 0, "Gesamtnote_GS")),
                                             Lernbereichsnote(Feld(rs, 0, "Gesamtnote_NW")), Feld(rs, 0, "PruefOrdnung")},
                                            std::move(zeilen));
    out.ergebnis = w.Ergebnis();
    out.npFaecher = w.NPFaecher();
    out.protokoll = w.EinzelProtokoll();
    return true;
}

QList<int> PrognoseSchuelerDesAbschnitts(db::Connection &con, QString *fehler)
{
    QList<int> ids;
    db::ResultSet rs;
    // The current term is taken from each student's own record, and DISTINCT lists a student with
    // several matching sections once.
    if (!con.select(
            QStringLiteral("SELECT DISTINCT S.ID FROM Schueler S, SchuelerLernabschnittsdaten A, "
                           "EigeneSchule_Jahrgaenge J WHERE A.Schueler_ID=S.ID AND A.Jahr=S.AktSchuljahr AND "
                           "A.Abschnitt=S.AktAbschnitt AND J.ID=A.Jahrgang_ID AND J.ASDJahrgang IN (?, ?) "
                           "ORDER BY S.ID"),
            rs, {QStringLiteral("09"), QStringLiteral("10")})) {
        if (fehler) {
            *fehler = con.lastErrorText();
        }
        // The list is empty here as it is when no student matches; only the message tells the two
        // apart.
        return ids;
    }
    for (const QVariantList &r : rs.rows) {
        ids << r.at(0).toInt();
    }
    return ids;
}

} // namespace rules
