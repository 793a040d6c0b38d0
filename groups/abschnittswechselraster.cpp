/*
 * Keeps an in-memory grid with one row per student of the current term, holding the current data
 * and the data planned for the target term, and writes it to the database on request.
 * SchuelerdatenHolen loads the lookup lists and rows and asks the engine for each student's
 * follow-on data. Edits by hand, AusgewaehlteDatenAendern and SpalteKopieren then change the rows.
 * AbschnittswechselDurchfuehren copies them into plain structs and passes each to zeileSchreiben
 * inside one transaction. FJahrNeu decides between proposals and blank targets and steers the
 * writer, while FAuto keeps the edit hooks quiet during the fill. The target term must exist in
 * the engine before writing.
 */
#include "groups/abschnittswechselraster.h"

#include <QVariant>
#include <unordered_map>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/db/sqlutils.h"
#include "groups/gruppenaktion.h"
#include "masterdata/faecherkopieren.h"
#include "masterdata/kurspruefer.h"
#include "masterdata/versetzer.h"

namespace groups {

namespace {

using awFT = db::FieldType;

// Yes/no columns such as Geloescht, SemesterWertung and Wiederholung are stored as these
// one-character texts, not as numbers.
const QString awKPlus = QStringLiteral("+");
const QString awKMinus = QStringLiteral("-");

// The match is exact and case-sensitive, so a mark such as "fr" would not count as "FR". Empty
// text matches none of the lists used here.
bool awOneOf(const QString &s, std::initializer_list<const char *> list)
{
    for (const char *item : list)
        if (s == QLatin1String(item))
            return true;
    return false;
}

// These marks make a row a repetition in a year change. zeileSchreiben then takes the value "+"
// from the old year's sections, flags the new one as repeated and copies no subjects.
bool awIstWiederholung(const QString &vermerk)
{
    return awOneOf(vermerk, {"FR", "N", "NP"});
}

// Null and text that is no number both become 0, which is why the callers test IDs with > 0 to
// mean "present".
int awGanz(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

// Null and a value of blanks only both become empty text, so that one isEmpty test covers every
// form of "not filled in".
QString awText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// The way back from awGanz: 0 and negative numbers become null, so a missing ID is not stored as a
// reference to row 0.
QVariant awNullWenn0(int v)
{
    return v > 0 ? QVariant(v) : QVariant();
}

// The counterpart for text: awText turned null into an empty string, and this restores null before
// the value goes into the grid or a statement.
QVariant awNullWennLeer(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// For n = 3 the result is "?,?,?". The count has to equal the number of columns named in the
// insert, or the statement does not fit its values.
QString awPlatzhalter(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// Runs one bound statement; false with the database's message. Through the connection: kept
// prepared while the connection lives, inserts with their new key too.
bool awAusfuehren(db::Connection &c, const QString &sql, const QVariantList &werte, QString &fehler,
                  qint64 *betroffen = nullptr, qint64 *neueId = nullptr)
{
    // `fehler` is touched only on failure, so after a success it still holds whatever the caller
    // had put there.
    if (c.execute(sql, werte, betroffen, neueId))
        return true;
    fehler = c.lastErrorText();
    return false;
}

} // namespace

// One grid row as the writer reads it.
struct TAbschnittswechselRaster::Zeile
{
    // The name appears in messages only; the statements identify the student by Schueler_ID and
    // the old section by Abschnitt_ID.
    QString Name;
    int Schueler_ID = 0, Abschnitt_ID = 0, Klasse_ID = 0, Jahrgang_ID = 0;
    // VersetzungKrzUrspr is the mark as it was loaded. The writer compares it with VersetzungKrz
    // and updates the old section only when the two differ.
    QString ASDJahrgang, SGL, Wiederholung, VersetzungKrzUrspr, VersetzungKrz;
    int Schulbesuchsjahre = 0;
    int Klasseneu_ID = 0, Jahrgang_ID_Neu = 0;
    // PruefOrdnung, OrgFormKrz and, below, Fachklasse_ID describe the target section although
    // their names do not say so: the fill first stores the current values, then
    // FolgedatenUebernehmen replaces them.
    QString ASDJahrgangNeu, SGL_neu, PruefOrdnung, OrgFormKrz, Schwerstbehinderung;
    int SchulbesuchsjahreNeu = 0, Fachklasse_ID = 0;
    int Foerderschwerpunkt_ID = 0, Foerderschwerpunkt2_ID = 0, Schwerpunkt_ID = 0;
};

// The two class lists and the grade-level list are created before any grid column, because the
// lookup columns defined below are handed raw pointers to them. These tables must therefore live
// as long as the grid is used.
TAbschnittswechselRaster::TAbschnittswechselRaster(TTessilVersetzer &engine, TRasterModus modus)
    : m_engine(engine), m_modus(modus), m_raster(std::make_unique<db::MemTable>()),
      m_klassenAlt(std::make_unique<db::MemTable>()), m_klassenNeu(std::make_unique<db::MemTable>()),
      m_jahrgaenge(std::make_unique<db::MemTable>())
{
    // Both class lists share one layout, and its field order must equal the column order of the
    // select in lookupsLesen, since loadRows receives bare value lists without names. A column
    // inserted in one place only would shift all those after it.
    for (db::MemTable *k : {m_klassenAlt.get(), m_klassenNeu.get()}) {
        k->addField(QStringLiteral("ID"), awFT::Integer);
        k->addField(QStringLiteral("Klasse"), awFT::String, 15);
        k->addField(QStringLiteral("Jahrgang_ID"), awFT::Integer);
        k->addField(QStringLiteral("FKlasse"), awFT::String, 15);
        k->addField(QStringLiteral("OrgFormKrz"), awFT::String, 1);
        k->addField(QStringLiteral("PruefOrdnung"), awFT::String, 20);
        k->addField(QStringLiteral("Fachklasse_ID"), awFT::Integer);
        k->addField(QStringLiteral("ASDSchulformNr"), awFT::String, 3);
        k->addField(QStringLiteral("Klassenart"), awFT::String, 2);
        k->createDataset();
    }
    // The same positional rule holds here: ID, InternKrz, ASDJahrgang, as in the grade-level
    // select of lookupsLesen.
    m_jahrgaenge->addField(QStringLiteral("ID"), awFT::Integer);
    m_jahrgaenge->addField(QStringLiteral("InternKrz"), awFT::String, 20);
    m_jahrgaenge->addField(QStringLiteral("ASDJahrgang"), awFT::String, 2);
    m_jahrgaenge->createDataset();

    // The grid's columns first, in their order; the rest stays hidden.
    db::MemTable &r = *m_raster;
    r.addField(QStringLiteral("Name"), awFT::String, 50)->setDisplayLabel(QStringLiteral("Name"));
    r.addField(QStringLiteral("JGIntern"), awFT::String, 20)
        ->setDisplayLabel(QStringLiteral("aktueller\nJahrgang"));
    // A lookup column stores nothing of its own: it shows the Klasse whose ID is in Klasse_ID.
    // JahrgangNeu and KlasseNeu work the same way over Jahrgang_ID_Neu and Klasseneu_ID, so code
    // that changes a target must set the ID field.
    r.addLookupField(QStringLiteral("KlasseAlt"), awFT::String, 15, QStringLiteral("Klasse_ID"),
                     m_klassenAlt.get(), QStringLiteral("ID"), QStringLiteral("Klasse"))
        ->setDisplayLabel(QStringLiteral("aktuelle\nKlasse"));
    r.addField(QStringLiteral("SGL"), awFT::String, 3)
        ->setDisplayLabel(QStringLiteral("aktuelle Schulgliederung"));
    r.addField(QStringLiteral("VersetzungKrz"), awFT::String, 2)
        ->setDisplayLabel(QStringLiteral("Versetzungsvermerk"));
    r.addField(QStringLiteral("SGL_neu"), awFT::String, 3)
        ->setDisplayLabel(QStringLiteral("neue Schulgliederung"));
    r.addLookupField(QStringLiteral("JahrgangNeu"), awFT::String, 20, QStringLiteral("Jahrgang_ID_Neu"),
                     m_jahrgaenge.get(), QStringLiteral("ID"), QStringLiteral("InternKrz"))
        ->setDisplayLabel(QStringLiteral("neuer\nJahrgang"));
    r.addLookupField(QStringLiteral("KlasseNeu"), awFT::String, 15, QStringLiteral("Klasseneu_ID"),
                     m_klassenNeu.get(), QStringLiteral("ID"), QStringLiteral("Klasse"))
        ->setDisplayLabel(QStringLiteral("neue\nKlasse"));
    r.addField(QStringLiteral("PruefOrdnung"), awFT::String, 20)
        ->setDisplayLabel(QStringLiteral("Prüfungsordnung"));
    r.addField(QStringLiteral("Foerderschwerpunkt_ID"), awFT::Integer)
        ->setDisplayLabel(QStringLiteral("Förderschwerpunkt"));
    r.addField(QStringLiteral("Fachklasse_ID"), awFT::Integer)->setDisplayLabel(QStringLiteral("Fachklasse"));
    r.addField(QStringLiteral("OrgFormKrz"), awFT::String, 1)
        ->setDisplayLabel(QStringLiteral("Klassen-Organisationsform"));
    r.addField(QStringLiteral("Schueler_ID"), awFT::Integer);
    r.addField(QStringLiteral("Abschnitt_ID"), awFT::Integer);
    r.addField(QStringLiteral("Klasse_ID"), awFT::Integer);
    r.addField(QStringLiteral("Jahrgang_ID"), awFT::Integer);
    r.addField(QStringLiteral("ASDJahrgang"), awFT::String, 2);
    r.addField(QStringLiteral("Schulbesuchsjahre"), awFT::SmallInt);
    r.addField(QStringLiteral("Wiederholung"), awFT::String, 1);
    r.addField(QStringLiteral("VersetzungKrzUrspr"), awFT::String, 2);
    r.addField(QStringLiteral("Klasseneu_ID"), awFT::Integer);
    r.addField(QStringLiteral("Jahrgang_ID_Neu"), awFT::Integer);
    r.addField(QStringLiteral("ASDJahrgangNeu"), awFT::String, 2);
    r.addField(QStringLiteral("SchulbesuchsjahreNeu"), awFT::SmallInt);
    r.addField(QStringLiteral("Foerderschwerpunkt2_ID"), awFT::Integer);
    r.addField(QStringLiteral("Schwerpunkt_ID"), awFT::Integer);
    r.addField(QStringLiteral("Schwerstbehinderung"), awFT::String, 1);
    r.createDataset();
    // A user's edit: the statistics code follows the grade level.
    r.beforePost = [this](db::Dataset &) {
        // During the fill FAuto is true and the engine's own statistics code stays in the row.
        // Without the test each filled row would have it replaced by the one from the grade-level
        // list.
        if (!FAuto)
            NachBenutzerAenderung();
    };
    // AusgewaehlteDatenAendern and SpalteKopieren leave FAuto false, so the callback also fires
    // for each row they post, not just for a cell edited by hand.
    r.afterPost = [this](db::Dataset &) {
        if (!FAuto && benutzerGeaendert)
            benutzerGeaendert();
    };

    // The school's row is read once, here. With no open connection or no row, the members keep
    // their initial values.
    if (db::Connection *c = Connection(); c && c->isOpen()) {
        db::ResultSet rs;
        if (c->select(QStringLiteral("select AnzahlAbschnitte, SchulformKrz from EigeneSchule"), rs) &&
            !rs.rows.isEmpty()) {
            // A null, zero or negative number of terms is replaced by 2, so that
            // SchuljahreswechselNachSchule has a usable last term to compare with.
            m_anzahlAbschnitte = awGanz(rs.rows.first().at(0)) > 0 ? awGanz(rs.rows.first().at(0)) : 2;
            m_schulformKrz = awText(rs.rows.first().at(1));
        }
    }
}

// Defaulted here, where db::MemTable is a complete type, because the unique_ptr members need that
// to delete their tables.
TAbschnittswechselRaster::~TAbschnittswechselRaster() = default;

db::Connection *TAbschnittswechselRaster::Connection() const
{
    return m_engine.Connection();
}

QString TAbschnittswechselRaster::Schulform() const
{
    return m_engine.Schulform();
}

// Used in two places: the fill clears Optionen.KursartNichtUebernehmen for other school forms, and
// zeileSchreiben adjusts course kinds after copying subjects only for these.
bool TAbschnittswechselRaster::KursartOptionMoeglich() const
{
    return awOneOf(Schulform(), {"H", "GE", "SK", "GM", "PS"});
}

// The step out of the last term of a year is a year change: with two terms, term 1 gives false and
// term 2 gives true. When AnzJGS_Jahr() is 2, each term change counts as one.
bool TAbschnittswechselRaster::SchuljahreswechselNachSchule() const
{
    return m_engine.AbschnittAktuell() == m_anzahlAbschnitte || m_engine.AnzJGS_Jahr() == 2;
}

// A missing grade level (ID 0) yields empty text without a lookup. NachBenutzerAenderung stores
// that as null, which in turn keeps the writer from creating a new section.
QString TAbschnittswechselRaster::ASDJahrgangVon(int jahrgangId) const
{
    if (jahrgangId < 1)
        return {};
    return awText(m_jahrgaenge->lookup(QStringLiteral("ID"), jahrgangId, QStringLiteral("ASDJahrgang")));
}

// Must run before the rows are filled, since the lookup columns and, later, the writer's
// Klassenart and FKlasse lookups take their values from these lists. False means a list could not
// be read or loaded.
bool TAbschnittswechselRaster::lookupsLesen()
{
    db::Connection *c = Connection();
    db::ResultSet rs;
    const QString klassenSql = QStringLiteral(
        "select ID, Klasse, Jahrgang_ID, FKlasse, OrgFormKrz, PruefOrdnung, Fachklasse_ID, ASDSchulformNr, "
        "Klassenart from Klassen where Schuljahresabschnitts_ID=? order by Sortierung, Klasse");
    // The table is emptied before the term is checked, so a list from an earlier load cannot
    // survive when the term has changed or is gone.
    auto laden = [&](db::MemTable &t, int sja) {
        t.emptyTable();
        rs = {};
        // No term yet is not an error: the list just stays empty. This lets the grid open before
        // the target term exists, with no new classes to choose from.
        if (sja <= 0)
            return true;
        if (!c->select(klassenSql, rs, {sja}))
            return false;
        QList<QVariantList> zeilen;
        for (const QVariantList &z : std::as_const(rs.rows))
            zeilen << z;
        return t.loadRows(zeilen);
    };
    if (!laden(*m_klassenAlt, m_engine.SJA_ID()) || !laden(*m_klassenNeu, m_engine.SJA_ID_Neu()))
        return false;
    m_jahrgaenge->emptyTable();
    rs = {};
    if (!c->select(QStringLiteral(
                       "select ID, InternKrz, ASDJahrgang from EigeneSchule_Jahrgaenge order by Sortierung"),
                   rs))
        return false;
    QList<QVariantList> zeilen;
    for (const QVariantList &z : std::as_const(rs.rows))
        zeilen << z;
    return m_jahrgaenge->loadRows(zeilen);
}

// Rebuilds the whole grid and discards any edits in it. Returns false only when the connection,
// the lookup lists or the student query fail; an empty selection is a success with no rows.
bool TAbschnittswechselRaster::SchuelerdatenHolen()
{
    db::Connection *c = Connection();
    db::MemTable &r = *m_raster;
    // The proposals asked for below are meant for the grid only; zeileSchreiben stores them later,
    // with its own statements, once the user has had a chance to change them.
    m_engine.AutoSpeichern = false;
    r.emptyTable();
    FAuto = true;
    // The current data is the user's to read only; the fill itself writes it.
    const QStringList nurLesen{QStringLiteral("Name"), QStringLiteral("JGIntern"), QStringLiteral("SGL")};
    for (const QString &f : nurLesen)
        r.fieldByName(f)->setReadOnly(false);
    // Restores the read-only state in its destructor, so each way out of the fill, including the
    // early returns on errors and on an empty selection, locks the three columns again.
    struct Sperre
    {
        db::MemTable &r;
        const QStringList &felder;
        ~Sperre()
        {
            for (const QString &f : felder)
                r.fieldByName(f)->setReadOnly(true);
        }
    } sperre{r, nurLesen};
    FCount = 0;
    FSchuelerIDS.clear();
    // The interactive form derives the kind of change from the current term at each fill. In
    // wizard mode FJahrNeu is left as set from outside, so it has to be right before this call.
    if (m_modus == TRasterModus::Interaktiv)
        FJahrNeu = SchuljahreswechselNachSchule();
    // FAuto has to be reset on each early return here and below. If it stayed true, later edits
    // would no longer update ASDJahrgangNeu or reach benutzerGeaendert.
    if (!c || !c->isOpen() || !lookupsLesen()) {
        FAuto = false;
        return false;
    }

    // The fill reads this result by position, for example q.at(15) for Klassen_ID and q.at(20) for
    // JG.ASDJahrgang, so a new column belongs at the end. The joins are inner ones: a student
    // whose current section has no matching class or grade level gets no row.
    QString sql = QStringLiteral(
        "SELECT S.ID, S.Name, S.Vorname,A.Schulbesuchsjahre,A.Jahrgang_ID, A.PruefOrdnung, "
        "A.ASDSchulgliederung, "
        "A.Fachklasse_ID, A.ID AS Abschnitt_ID, A.VersetzungKrz, A.Foerderschwerpunkt_ID, "
        "A.Foerderschwerpunkt2_ID, A.Schwerbehinderung, A.Schwerpunkt_ID, A.OrgFormKrz, A.Klassen_ID, "
        "A.Folgeklasse_ID, A.Wiederholung, K.Klasse, JG.InternKrz, JG.ASDJahrgang FROM Schueler S, "
        "EigeneSchule_Jahrgaenge JG, SchuelerLernabschnittsdaten A, Klassen K WHERE "
        "S.Schuljahresabschnitts_ID=? AND S.Status IN (2,6)");
    // The values are bound from left to right, so every condition appended to the text must add
    // its values in the same order: term, then Geloescht, then the selected IDs.
    QVariantList werte{m_engine.SJA_ID()};
    if (m_modus == TRasterModus::Assistent) {
        sql += QStringLiteral(" and S.Geloescht=?");
        werte << awKMinus;
    }
    sql += QStringLiteral(" AND A.Schueler_ID=S.ID AND A.WechselNr=0 AND "
                          "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND JG.ID=A.Jahrgang_ID AND "
                          "K.ID=A.Klassen_ID");
    // The interactive form is bound to its selection in every case, the wizard only when
    // MitAuswahl is set. Without the check for an empty list the query would end in "IN ()".
    if (m_modus == TRasterModus::Interaktiv || MitAuswahl) {
        if (Auswahl.isEmpty()) {
            FAuto = false;
            return true; // an empty selection gives an empty grid
        }
        sql += QStringLiteral(" AND S.ID IN (%1)").arg(IdListeSql(Auswahl, werte));
    }
    sql += QStringLiteral(" ORDER BY K.Klasse, S.Name, S.Vorname");
    db::ResultSet rs;
    if (!c->select(sql, rs, werte)) {
        FAuto = false;
        return false;
    }

    // The darfAendern callback, if set, decides alone; otherwise GruppenAktion is asked. With
    // neither present the answer is false for each student and the grid stays empty.
    auto darf = [this](qint64 id, int klasse) {
        if (darfAendern)
            return darfAendern(id, klasse);
        return GruppenAktion && GruppenAktion->StammdatenAendernErlaubt(id, klasse);
    };
    QStringList ids;
    const int anzahl = int(rs.rows.size());
    db::StatementCache cache(*c); // the proposals read the same statements per student
    // The keys are addresses of string literals, not their text. Equal literals at two addresses
    // would merely cost a second lookup, but a key built in a temporary buffer would not work. The
    // stored pointers hold because no field is added during the loop.
    std::unordered_map<const char *, db::Field *> felder; // each field looked up once per fill
    auto set = [&r, &felder](const char *feld, const QVariant &wert) {
        db::Field *&f = felder[feld];
        if (!f)
            f = r.fieldByName(QString::fromLatin1(feld));
        f->setValue(wert);
    };
    // Paired with enableControls after the loop. There is no return in between, and a new one
    // would have to switch the controls on again first.
    r.disableControls();
    for (int i = 0; i < anzahl; ++i) {
        if (fortschritt)
            fortschritt(i + 1, anzahl);
        const QVariantList &q = rs.rows.at(i);
        const int sid = awGanz(q.at(0));
        // Students the user may not change are left out altogether, so they appear neither in the
        // grid nor in FSchuelerIDS and the writer never meets them.
        if (!darf(sid, awGanz(q.at(15))))
            continue;
        if (!r.append())
            continue;
        set("Name", QStringLiteral("%1, %2").arg(awText(q.at(1)), awText(q.at(2))).left(50));
        set("Schueler_ID", sid);
        set("Schulbesuchsjahre", q.at(3));
        set("Abschnitt_ID", q.at(8));
        set("JGIntern", q.at(19));
        set("Jahrgang_ID", q.at(4));
        set("ASDJahrgang", q.at(20));
        set("Klasse_ID", q.at(15));
        set("Wiederholung", q.at(17));
        set("Schwerstbehinderung", q.at(12));
        set("SGL", q.at(6));
        set("OrgFormKrz", q.at(14));
        set("PruefOrdnung", q.at(5));
        // Null values are not set at all; the freshly appended row already has null in these
        // fields.
        for (auto [feld, idx] :
             {std::pair{"Foerderschwerpunkt_ID", 10}, std::pair{"Foerderschwerpunkt2_ID", 11},
              std::pair{"Schwerpunkt_ID", 13}, std::pair{"Fachklasse_ID", 7}})
            if (!q.at(idx).isNull())
                set(feld, q.at(idx));
        set("VersetzungKrzUrspr", awNullWennLeer(awText(q.at(9))));
        ids << QString::number(sid);
        // Comes after the current data is in the row, because it reads Schulbesuchsjahre from it
        // and overwrites the OrgFormKrz, PruefOrdnung and Fachklasse_ID just set with the planned
        // ones.
        FolgedatenUebernehmen(sid);
        if (!r.post())
            r.cancel(); // a row that cannot be posted is dropped
    }
    r.enableControls();
    FSchuelerIDS = ids.join(QLatin1Char(','));
    // Counts the rows of the query, refused students included. With 10 rows of which 3 are
    // refused, FCount is 10 and FSchuelerIDS lists 7 IDs.
    FCount = anzahl;
    FAuto = false;
    r.first();
    // Positions within the loop start at 1, so a call with 0 can be told apart as the end of the
    // run.
    if (fortschritt)
        fortschritt(0, anzahl);
    // The option may still be set from earlier. It is cleared where the school form does not offer
    // it, so that the flag cannot linger unseen.
    if (!KursartOptionMoeglich())
        Optionen.KursartNichtUebernehmen = false;
    return true;
}

// Works on the grid's current row, which must be in append or edit mode, and leaves the posting to
// the caller.
void TAbschnittswechselRaster::FolgedatenUebernehmen(int schuelerId)
{
    db::MemTable &r = *m_raster;
    auto set = [&r](const char *feld, const QVariant &wert) {
        r.fieldByName(QString::fromLatin1(feld))->setValue(wert);
    };
    if (!FJahrNeu || !m_engine.Jahrgangswechsel()) {
        // No proposal outside a school-year change: the user fills the row in.
        for (const char *feld : {"VersetzungKrz", "Klasseneu_ID", "OrgFormKrz", "PruefOrdnung",
                                 "Jahrgang_ID_Neu", "ASDJahrgangNeu", "SGL_neu", "Fachklasse_ID"})
            set(feld, QVariant());
        // The years of schooling are carried over without counting up, since the school year stays
        // the same: 5 stays 5, while null or 0 becomes 1.
        const int jahre = awGanz(r.fieldByName(QStringLiteral("Schulbesuchsjahre"))->value());
        set("SchulbesuchsjahreNeu", jahre > 0 ? jahre : 1);
        return;
    }
    // Has to come first: the engine's members read below describe the student set last. Reading
    // them before this call would give the row the previous student's proposal.
    m_engine.setSchueler_ID(schuelerId);
    set("VersetzungKrz", awNullWennLeer(m_engine.VersetzungKrz));
    set("Klasseneu_ID", awNullWenn0(m_engine.FolgeKlasse_ID));
    set("OrgFormKrz", awNullWennLeer(m_engine.FolgeOrgForm));
    set("PruefOrdnung", awNullWennLeer(m_engine.FolgePrfOrdnung));
    set("Jahrgang_ID_Neu", awNullWenn0(m_engine.FolgeJahrgang_ID));
    set("ASDJahrgangNeu", awNullWennLeer(m_engine.FolgeASDJahrgang));
    set("SGL_neu", awNullWennLeer(m_engine.FolgeGliederung));
    set("Fachklasse_ID", awNullWenn0(m_engine.FolgeFachklasse_ID));
    // Without a positive count the field of the new row stays null. The writer reads that as 0 and
    // leaves the Schulbesuchsjahre column out unless its E3 rule applies.
    if (m_engine.SchulBesuchsJahre > 0)
        set("SchulbesuchsjahreNeu", m_engine.SchulBesuchsJahre);
}

// Derives ASDJahrgangNeu from the chosen grade level and does not post. Clearing Jahrgang_ID_Neu
// clears the code too, and zeileSchreiben then treats the row as having no target section.
void TAbschnittswechselRaster::NachBenutzerAenderung()
{
    if (FAuto)
        return;
    db::MemTable &r = *m_raster;
    const int jg = awGanz(r.fieldByName(QStringLiteral("Jahrgang_ID_Neu"))->value());
    r.fieldByName(QStringLiteral("ASDJahrgangNeu"))->setValue(awNullWennLeer(ASDJahrgangVon(jg)));
}

// Applies one set of choices to the given record numbers. The order gives the priority: first what
// follows from the mark, then the chosen class, then the chosen grade level, each overwriting what
// came before. Choices left empty or 0 change nothing.
void TAbschnittswechselRaster::AusgewaehlteDatenAendern(const QList<int> &zeilen,
                                                        const TAngabenSchuljahreswechsel &angaben)
{
    db::MemTable &r = *m_raster;
    auto set = [&r](const char *feld, const QVariant &wert) {
        r.fieldByName(QString::fromLatin1(feld))->setValue(wert);
    };
    int pos = 0;
    for (int recNo : zeilen) {
        if (fortschritt)
            fortschritt(++pos, int(zeilen.size()));
        // A record number that cannot be reached, or a row that cannot be edited, is passed over
        // and the rest still gets its changes.
        if (!r.setRecNo(recNo) || !r.edit())
            continue;
        const int sid = awGanz(r.fieldByName(QStringLiteral("Schueler_ID"))->value());
        if (!angaben.VersVermerk.isEmpty()) {
            // The chosen mark stays; class and grade level follow it.
            if (FJahrNeu && m_engine.Jahrgangswechsel()) {
                // Asks for the follow-on data under the chosen mark instead of the stored one. In
                // a plain term change this is skipped: only the mark is set and the row's targets
                // stay.
                m_engine.VorschlagFuerVermerk(sid, angaben.VersVermerk);
                set("Klasseneu_ID", awNullWenn0(m_engine.FolgeKlasse_ID));
                set("OrgFormKrz", awNullWennLeer(m_engine.FolgeOrgForm));
                set("PruefOrdnung", awNullWennLeer(m_engine.FolgePrfOrdnung));
                set("Jahrgang_ID_Neu", awNullWenn0(m_engine.FolgeJahrgang_ID));
                set("ASDJahrgangNeu", awNullWennLeer(m_engine.FolgeASDJahrgang));
                set("SGL_neu", awNullWennLeer(m_engine.FolgeGliederung));
                set("Fachklasse_ID", awNullWenn0(m_engine.FolgeFachklasse_ID));
                // Unlike in the fill, the row may already hold a number here, and it is kept when
                // the engine delivers none.
                if (m_engine.SchulBesuchsJahre > 0)
                    set("SchulbesuchsjahreNeu", m_engine.SchulBesuchsJahre);
            }
            set("VersetzungKrz", angaben.VersVermerk);
        }
        // With BenutzeKlassenDaten the class also passes on its own data; without it only
        // Klasseneu_ID is set and the row's other targets stay as they are.
        if (angaben.NeueKlasse_ID > 0 && Optionen.BenutzeKlassenDaten) {
            set("Klasseneu_ID", angaben.NeueKlasse_ID);
            db::MemTable &k = *m_klassenNeu;
            // A class that is not in the target term's list still gets its ID entered, but there
            // is nothing to take over from it.
            if (k.locate(QStringLiteral("ID"), angaben.NeueKlasse_ID)) {
                auto feld = [&k](const char *n) { return k.fieldByName(QString::fromLatin1(n))->value(); };
                // Only values the class really has replace those of the row. A class with
                // PruefOrdnung filled and OrgFormKrz empty changes the former and leaves the
                // proposed organisation form alone.
                if (!awText(feld("OrgFormKrz")).isEmpty())
                    set("OrgFormKrz", awText(feld("OrgFormKrz")));
                if (!awText(feld("PruefOrdnung")).isEmpty())
                    set("PruefOrdnung", awText(feld("PruefOrdnung")));
                if (!feld("Fachklasse_ID").isNull())
                    set("Fachklasse_ID", feld("Fachklasse_ID"));
                if (!awText(feld("ASDSchulformNr")).isEmpty())
                    set("SGL_neu", awText(feld("ASDSchulformNr")));
                if (!feld("Jahrgang_ID").isNull())
                    set("Jahrgang_ID_Neu", feld("Jahrgang_ID"));
            }
        } else if (angaben.NeueKlasse_ID > 0) {
            set("Klasseneu_ID", angaben.NeueKlasse_ID);
        }
        // Set after the class data so that an explicitly chosen grade level wins over the
        // Jahrgang_ID of the chosen class.
        if (angaben.Neue_JG_ID > 0)
            set("Jahrgang_ID_Neu", angaben.Neue_JG_ID);
        // Needs the final Jahrgang_ID_Neu, so it has to follow both places above that can set it.
        NachBenutzerAenderung();
        if (!r.post())
            r.cancel();
    }
    if (fortschritt)
        fortschritt(0, int(zeilen.size()));
}

// The first record number is the source and the others are the targets. An unknown field, fewer
// than two rows or an unreachable source row ends the method with nothing changed.
void TAbschnittswechselRaster::SpalteKopieren(const QString &feld, const QList<int> &zeilen)
{
    db::MemTable &r = *m_raster;
    db::Field *f = r.findField(feld);
    if (!f || zeilen.size() < 2 || !r.setRecNo(zeilen.first()))
        return;
    // Copied into a local before the loop moves on, because the field shows the value of whichever
    // record is current.
    const QVariant wert = f->value();
    for (int i = 1; i < zeilen.size(); ++i) {
        if (!r.setRecNo(zeilen.at(i)) || !r.edit())
            continue;
        f->setValue(wert);
        NachBenutzerAenderung();
        if (!r.post())
            r.cancel();
    }
}

// Only a missing mark is listed here. A missing class or grade level does not stop the run; it
// comes back as a hint from AbschnittswechselDurchfuehren.
QStringList TAbschnittswechselRaster::KonsistenzPruefen()
{
    QStringList zeilen;
    db::MemTable &r = *m_raster;
    for (int i = 0; i < r.recordCount(); ++i)
        if (awText(r.rowValue(i, r.fieldIndex(QStringLiteral("VersetzungKrz")))).isEmpty())
            zeilen << awText(r.rowValue(i, r.fieldIndex(QStringLiteral("Name")))) +
                          QStringLiteral(": Versetzungsvermerk fehlt");
    r.first();
    return zeilen;
}

// False has two meanings, told apart by m_fehlgeschlagen: true stands for an error described in
// m_fehlerzeilen, false for a run not started because the gaps were not accepted. After a success
// m_fehlerzeilen may still hold hints about rows without a new section.
bool TAbschnittswechselRaster::AbschnittswechselDurchfuehren(bool SchuelerUebertragen,
                                                             const std::function<bool(QString &)> &danach)
{
    m_fehlerzeilen.clear();
    m_fehlgeschlagen = false;
    const bool jahr = FJahrNeu;
    if (jahr) {
        const QStringList luecken = KonsistenzPruefen();
        // Gaps stop the change unless the callback agrees explicitly; with no callback set they
        // count as refused. Nothing has been written at this point.
        if (!luecken.isEmpty() && !(trotzInkonsistenzFortfahren && trotzInkonsistenzFortfahren(luecken)))
            return false;
    }
    // The interactive form moves its students in any case, whatever the parameter says; only the
    // wizard can write the new sections without moving anyone.
    const bool uebertragen = m_modus == TRasterModus::Interaktiv || SchuelerUebertragen;
    db::Connection *c = Connection();
    // One target term for engine, wizard and writer.
    if (!c || !c->isOpen() || m_engine.SJA_ID_Neu() <= 0) {
        m_fehlgeschlagen = true;
        m_fehlerzeilen << QStringLiteral("Der neue Schuljahresabschnitt ist nicht angelegt.");
        return false;
    }
    if ((Optionen.FaecherKopieren || Optionen.KurseKopieren) && KursPruefer())
        KursPruefer()->Reset();

    // Read the rows first: the loop writes nothing into the grid.
    QList<Zeile> zeilen;
    db::MemTable &r = *m_raster;
    const int n = r.recordCount();
    std::unordered_map<const char *, int> spalten; // each column looked up once for all rows
    auto wert = [&r, &spalten](int i, const char *feld) {
        // try_emplace inserts -1 only for a column not seen before, and -1 then triggers the
        // single search by name. Like in the fill, the keys are literal addresses.
        const auto it = spalten.try_emplace(feld, -1).first;
        if (it->second < 0)
            it->second = r.fieldIndex(QString::fromLatin1(feld));
        return r.rowValue(i, it->second);
    };
    for (int i = 0; i < n; ++i) {
        Zeile z;
        z.Name = awText(wert(i, "Name"));
        z.Schueler_ID = awGanz(wert(i, "Schueler_ID"));
        z.Abschnitt_ID = awGanz(wert(i, "Abschnitt_ID"));
        z.Klasse_ID = awGanz(wert(i, "Klasse_ID"));
        z.Jahrgang_ID = awGanz(wert(i, "Jahrgang_ID"));
        z.ASDJahrgang = awText(wert(i, "ASDJahrgang"));
        z.SGL = awText(wert(i, "SGL"));
        z.Wiederholung = awText(wert(i, "Wiederholung"));
        z.VersetzungKrzUrspr = awText(wert(i, "VersetzungKrzUrspr"));
        z.VersetzungKrz = awText(wert(i, "VersetzungKrz"));
        z.Schulbesuchsjahre = awGanz(wert(i, "Schulbesuchsjahre"));
        z.Klasseneu_ID = awGanz(wert(i, "Klasseneu_ID"));
        z.Jahrgang_ID_Neu = awGanz(wert(i, "Jahrgang_ID_Neu"));
        z.ASDJahrgangNeu = awText(wert(i, "ASDJahrgangNeu"));
        z.SGL_neu = awText(wert(i, "SGL_neu"));
        z.PruefOrdnung = awText(wert(i, "PruefOrdnung"));
        z.OrgFormKrz = awText(wert(i, "OrgFormKrz"));
        z.Schwerstbehinderung = awText(wert(i, "Schwerstbehinderung"));
        z.SchulbesuchsjahreNeu = awGanz(wert(i, "SchulbesuchsjahreNeu"));
        z.Fachklasse_ID = awGanz(wert(i, "Fachklasse_ID"));
        z.Foerderschwerpunkt_ID = awGanz(wert(i, "Foerderschwerpunkt_ID"));
        z.Foerderschwerpunkt2_ID = awGanz(wert(i, "Foerderschwerpunkt2_ID"));
        z.Schwerpunkt_ID = awGanz(wert(i, "Schwerpunkt_ID"));
        zeilen << z;
    }

    // If the caller already has a transaction open, this run joins it: `t` stays null, nothing is
    // committed here, and after a false return the rollback is the caller's task.
    const bool eigene = !c->inTransaction();
    std::unique_ptr<db::Transaction> t;
    if (eigene) {
        t = std::make_unique<db::Transaction>(*c);
        if (!t->isActive()) {
            m_fehlgeschlagen = true;
            m_fehlerzeilen = {QStringLiteral("Fehler beim Abschnittswechsel: %1").arg(c->lastErrorText())};
            return false;
        }
    }
    // Both compulsory-schooling checks write inside the change, so that a rollback takes them too.
    if (schulpflichtPruefen && jahr && m_modus == TRasterModus::Assistent)
        schulpflichtPruefen(true, FSchuelerIDS);
    QStringList hinweise;
    db::StatementCache cache(*c); // each row's statements are prepared once for the whole run
    for (int i = 0; i < zeilen.size(); ++i) {
        if (fortschritt)
            fortschritt(i + 1, int(zeilen.size()));
        QString fehler, sql;
        const Zeile &z = zeilen.at(i);
        // The same condition as in zeileSchreiben, repeated here to decide on the hint. The two
        // must be changed together, or rows would be reported as skipped though written, or the
        // other way round.
        const bool neu =
            !z.ASDJahrgangNeu.isEmpty() && z.Klasseneu_ID > 0 && z.VersetzungKrz != QLatin1String("A");
        if (!zeileSchreiben(z, uebertragen, fehler, sql)) {
            m_fehlgeschlagen = true;
            // Replaces the lines collected so far, because the first failure ends the run and only
            // the student, the database's message and the statement concerned matter then.
            m_fehlerzeilen = {QStringLiteral("%1: %2: %3").arg(z.Name, fehler, sql)};
            if (fortschritt)
                fortschritt(0, int(zeilen.size()));
            return false; // the transaction's end rolls everything back
        }
        // The mark "A" needs no follow-on class, so such rows give no hint. A row with mark and
        // class but no ASDJahrgangNeu does, because no section was written for it.
        if (!neu && z.VersetzungKrz != QLatin1String("A"))
            hinweise << z.Name +
                            QStringLiteral(
                                ": Folgeklasse oder Folgejahrgang fehlt oder falscher Versetzungsvermerk");
    }
    // The second check sees the written rows. The wizard runs it whenever students are moved, also
    // in a term change; the interactive form only in a year change.
    if (schulpflichtPruefen && ((m_modus == TRasterModus::Assistent && uebertragen) ||
                                (m_modus == TRasterModus::Interaktiv && jahr)))
        schulpflichtPruefen(false, FSchuelerIDS);
    // The caller's extra work runs after all rows but before the commit. If it fails in a
    // transaction opened here, the rows are undone along with it.
    if (danach) {
        QString fehler;
        if (!danach(fehler)) {
            m_fehlgeschlagen = true;
            m_fehlerzeilen = {fehler};
            return false;
        }
    }
    if (t && !t->commit()) {
        m_fehlgeschlagen = true;
        m_fehlerzeilen = {QStringLiteral("Fehler beim Abschnittswechsel: %1").arg(c->lastErrorText())};
        return false;
    }
    if (fortschritt)
        fortschritt(0, int(zeilen.size()));
    // Filled only after the commit, so the hints never mix with the lines of a failed run.
    m_fehlerzeilen = hinweise;
    return true;
}

// Writes one student in the steps lettered below and stops at the first failing one. It does not
// undo what it has written, so it must run inside a transaction. `fehler` and `sql` are output for
// the message. A row without a complete target goes no further than the mark and, for a leaver,
// the student's own record.
bool TAbschnittswechselRaster::zeileSchreiben(const Zeile &z, bool uebertragen, QString &fehler, QString &sql)
{
    db::Connection &c = *Connection();
    const int ziel = m_engine.SJA_ID_Neu();
    const bool jahr = FJahrNeu;
    const bool interaktiv = m_modus == TRasterModus::Interaktiv;
    auto run = [&](const QString &s, const QVariantList &w, qint64 *betroffen = nullptr,
                   qint64 *neueId = nullptr) {
        // Noted before the statement runs, so that after a failure `sql` names exactly the one
        // that failed.
        sql = s;
        return awAusfuehren(c, s, w, fehler, betroffen, neueId);
    };

    // a. the changed mark goes back into the current section
    if (!z.VersetzungKrz.isEmpty() && z.VersetzungKrz != z.VersetzungKrzUrspr &&
        !run(QStringLiteral("update SchuelerLernabschnittsdaten set VersetzungKrz=? where ID=?"),
             {z.VersetzungKrz, z.Abschnitt_ID}))
        return false;

    // All three parts are needed: ASDJahrgangNeu "06" with Klasseneu_ID 0 gives no section, and
    // neither does a complete row whose mark is "A".
    const bool neu =
        !z.ASDJahrgangNeu.isEmpty() && z.Klasseneu_ID > 0 && z.VersetzungKrz != QLatin1String("A");
    if (!neu) {
        // f. leavers
        if (uebertragen && z.VersetzungKrz == QLatin1String("A")) {
            // Status 8 lies outside the values 2 and 6 that the fill selects, so a leaver no
            // longer turns up in the grid. Without `uebertragen` the leaver's record stays as it
            // is.
            QString s = QStringLiteral("update Schueler set Status=?");
            QVariantList w{8};
            // Without a valid date the column is not part of the statement, and a date already
            // stored is kept.
            if (Optionen.Entlassdatum.isValid()) {
                s += QStringLiteral(", Entlassdatum=?");
                w << Optionen.Entlassdatum;
            }
            s += QStringLiteral(" where ID=?");
            w << z.Schueler_ID;
            if (!run(s, w))
                return false;
            // Out of every saved student list, without the delete mark.
            if (!run(QStringLiteral("delete from SchuelerListe_Inhalt where Schueler_ID=?"), {z.Schueler_ID}))
                return false;
        }
        // Also reached by rows whose target is merely incomplete. That is no failure: the mark is
        // saved and the caller adds a hint.
        return true;
    }

    // b. the new section
    const bool wiederholung = jahr && awIstWiederholung(z.VersetzungKrz);
    // The repeated year's sections get SemesterWertung "-". With one term per year that is just
    // the current section; otherwise the sections of the current and the preceding term, found by
    // student and term.
    if (wiederholung) {
        if (m_anzahlAbschnitte == 1) {
            if (!run(QStringLiteral("update SchuelerLernabschnittsdaten set SemesterWertung=? where ID=?"),
                     {awKMinus, z.Abschnitt_ID}))
                return false;
        } else {
            // A term without a predecessor gives 0 here. The list then reads (0, current term),
            // and since terms have positive IDs only the current one is affected.
            const int vorher = awGanz(
                c.scalar(QStringLiteral("select VorigerAbschnitt_ID from Schuljahresabschnitte where ID=?"),
                         {m_engine.SJA_ID()}));
            if (!run(QStringLiteral(
                         "update SchuelerLernabschnittsdaten set SemesterWertung=? where Schueler_ID=? "
                         "and Schuljahresabschnitts_ID in (?,?)"),
                     {awKMinus, z.Schueler_ID, vorher, m_engine.SJA_ID()}))
                return false;
        }
    }

    QStringList spalten;
    QVariantList werte;
    // Names and values grow in step, since both the update and the insert below are built from the
    // two lists. A column not added keeps its old value in an existing section and gets the
    // database's default in a new one.
    auto add = [&](const char *spalte, const QVariant &wert) {
        spalten << QString::fromLatin1(spalte);
        werte << wert;
    };
    // A year change sets the flag anew from the mark. A term change carries the current value
    // along, because a repeated year stays one in its next term.
    add("Wiederholung", jahr ? (wiederholung ? awKPlus : awKMinus) : awNullWennLeer(z.Wiederholung));
    bool e3Regel = false;
    const QString sf = Schulform();
    if (!interaktiv) {
        int jahre = z.SchulbesuchsjahreNeu > 0 ? z.SchulbesuchsjahreNeu : 0;
        // A student going to E3 keeps the old count: with 3 years so far and 4 proposed, 3 is
        // written. e3Regel remembers this for the EPJahre entry in the last step.
        if (z.ASDJahrgangNeu == QLatin1String("E3") && z.Schulbesuchsjahre > 0) {
            jahre = z.Schulbesuchsjahre;
            e3Regel = true;
        }
        if (jahre > 0)
            add("Schulbesuchsjahre", jahre);
    } else if (awOneOf(sf, {"G", "V", "S", "PS"})) {
        // In the interactive form the exception applies to staying in 02, and the column is
        // written only for these school forms; for others the target section's value is left
        // alone.
        if (z.ASDJahrgang == QLatin1String("02") && z.ASDJahrgangNeu == QLatin1String("02") &&
            z.Schulbesuchsjahre > 0) {
            add("Schulbesuchsjahre", z.Schulbesuchsjahre);
            e3Regel = true;
        } else if (z.SchulbesuchsjahreNeu > 0) {
            add("Schulbesuchsjahre", z.SchulbesuchsjahreNeu);
        }
    }
    add("Jahrgang_ID", z.Jahrgang_ID_Neu);
    add("ASDJahrgang", z.ASDJahrgangNeu);
    add("Klassen_ID", z.Klasseneu_ID);
    // The kind of class from the row's new class; the organisation form as the row carries it.
    const QVariant klassenart =
        m_klassenNeu->lookup(QStringLiteral("ID"), z.Klasseneu_ID, QStringLiteral("Klassenart"));
    add("Klassenart", awNullWennLeer(awText(klassenart)));
    add("OrgFormKrz", awNullWennLeer(z.OrgFormKrz));
    // Together with WechselNr 0 this makes the row match the condition used below, so a repeated
    // run finds and updates the section instead of inserting a second one.
    add("Hochrechnung", 0);
    add("SemesterWertung", awKPlus);
    add("WechselNr", 0);
    // Left out when 0, so a value already in the target section survives. PruefOrdnung and
    // ASDSchulgliederung below are written even when empty and then reset the stored value to
    // null.
    if (z.Fachklasse_ID > 0)
        add("Fachklasse_ID", z.Fachklasse_ID);
    add("PruefOrdnung", awNullWennLeer(z.PruefOrdnung));
    add("ASDSchulgliederung", awNullWennLeer(z.SGL_neu));
    if (z.Schwerpunkt_ID != 0)
        add("Schwerpunkt_ID", z.Schwerpunkt_ID);
    add("Schwerbehinderung", z.Schwerstbehinderung.isEmpty() ? awKMinus : z.Schwerstbehinderung);
    if (z.Foerderschwerpunkt_ID > 0)
        add("Foerderschwerpunkt_ID", z.Foerderschwerpunkt_ID);
    if (z.Foerderschwerpunkt2_ID > 0)
        add("Foerderschwerpunkt2_ID", z.Foerderschwerpunkt2_ID);
    if (Optionen.NeuerAbschnittVon.isValid())
        add("DatumVon", Optionen.NeuerAbschnittVon);
    if (Optionen.NeuerAbschnittBis.isValid())
        add("DatumBis", Optionen.NeuerAbschnittBis);
    if (!interaktiv && sf == QLatin1String("BK") && awOneOf(z.SGL_neu, {"B08", "B09", "B10"}))
        add("FachPraktAnteilAusr", awKPlus);
    // FKlasse holds a class name, not an ID, so it is resolved in the target term's list. An empty
    // or unknown name gives 0, and the column is left out.
    if (interaktiv) {
        const QString fklasse =
            awText(m_klassenNeu->lookup(QStringLiteral("ID"), z.Klasseneu_ID, QStringLiteral("FKlasse")));
        const int folge =
            fklasse.isEmpty()
                ? 0
                : awGanz(m_klassenNeu->lookup(QStringLiteral("Klasse"), fklasse, QStringLiteral("ID")));
        if (folge > 0)
            add("Folgeklasse_ID", folge);
    }

    // Update an existing target section, else insert one; the key comes from the insert.
    const QString bedingung = QStringLiteral("Schueler_ID=? AND Schuljahresabschnitts_ID=? AND WechselNr=0 "
                                             "AND (Hochrechnung=0 OR Hochrechnung IS NULL)");
    QStringList setzen;
    for (const QString &s : std::as_const(spalten))
        setzen << s + QStringLiteral("=?");
    qint64 betroffen = 0;
    // The placeholders of the SET part come first, so the column values are bound before student
    // and term. The insert below names the two keys first and binds them in the opposite order.
    if (!run(QStringLiteral("update SchuelerLernabschnittsdaten set %1 where %2")
                 .arg(setzen.join(QLatin1Char(',')), bedingung),
             werte + QVariantList{z.Schueler_ID, ziel}, &betroffen))
        return false;
    int neueId = 0;
    // Zero updated rows means that the student has no matching section in the target term yet.
    if (betroffen == 0) {
        qint64 id = 0;
        if (!run(QStringLiteral(
                     "insert into SchuelerLernabschnittsdaten (Schueler_ID,Schuljahresabschnitts_ID,%1) "
                     "values (?,?,%2)")
                     .arg(spalten.join(QLatin1Char(',')), awPlatzhalter(int(spalten.size()))),
                 QVariantList{z.Schueler_ID, ziel} + werte, nullptr, &id))
            return false;
        neueId = int(id);
        // The remark row and the subject copy both refer to the section by this ID, so the step
        // cannot go on without one.
        if (neueId <= 0) {
            fehler = QStringLiteral("Die Datenbank hat dem neuen Lernabschnitt keine ID gegeben.");
            return false;
        }
        // c. the remark row of the new section
        if (awGanz(c.scalar(QStringLiteral("select count(*) from SchuelerLD_PSFachBem where Abschnitt_ID=?"),
                            {neueId})) == 0 &&
            !run(QStringLiteral("INSERT INTO SchuelerLD_PSFachBem (Abschnitt_ID) VALUES (?)"), {neueId}))
            return false;
    } else {
        // An update returns no key, so the section is read again with the same condition. If
        // nothing came back, the ID would be 0 and the subject step below would be passed over.
        sql = QStringLiteral(
            "select ID from SchuelerLernabschnittsdaten where Schueler_ID=? AND "
            "SchuljahresAbschnitts_ID=? AND WechselNr=0 AND (Hochrechnung=0 OR Hochrechnung IS NULL)");
        neueId = awGanz(c.scalar(sql, {z.Schueler_ID, ziel}));
    }

    // d. subjects, not for a repeater of a school-year change
    if (!wiederholung && (Optionen.FaecherKopieren || Optionen.KurseKopieren) && neueId > 0) {
        TFachKopierInfo alt{z.Schueler_ID, z.Abschnitt_ID, m_engine.SJA_ID(), QString(), z.SGL};
        TFachKopierInfo neuInfo{z.Schueler_ID, neueId, ziel, QString(), z.SGL_neu};
        TFachKopierer *kopierer = m_engine.FachKopierer();
        // The interactive form always sets this flag; in the wizard the option decides.
        const bool nurWennLeer = interaktiv ? true : Optionen.FaecherKopierenNurWennLeer;
        // A negative result is the copier's sign of failure. It has its own error text, so a plain
        // label takes the place of the statement in `sql`.
        if (kopierer->FaecherKopieren(alt, neuInfo, false, false, Optionen.KurseKopieren,
                                      Optionen.FaecherKopieren, nurWennLeer) < 0) {
            sql = QStringLiteral("Fächer kopieren");
            fehler = kopierer->Fehler;
            return false;
        }
        // Runs after the copy because it corrects the SchuelerLeistungsdaten rows of the new
        // section, giving them the course kinds from the old section's SchuelerZuweisungen,
        // subject by subject.
        if (KursartOptionMoeglich()) {
            db::ResultSet rs;
            c.select(QStringLiteral(
                         "select Z.Fach_ID, Z.Kursart from SchuelerZuweisungen Z, EigeneSchule_Faecher F "
                         "WHERE Z.Abschnitt_ID=? AND F.ID=Z.Fach_ID ORDER BY F.Sortierung"),
                     rs, {z.Abschnitt_ID});
            // The course's teachers go with the course: the old awText columns and their IDs.
            const QString upd =
                Optionen.KursartNichtUebernehmen
                    ? QStringLiteral(
                          "update SchuelerLeistungsdaten set Kursart=?, Kurs_ID=null, Fachlehrer=Null, "
                          "Zusatzkraft=Null, WochenstdZusatzkraft=Null, Fachlehrer_ID=Null, "
                          "Zusatzkraft_ID=Null where Abschnitt_ID=? and Fach_ID=? and Kursart<>?")
                    : QStringLiteral(
                          "update SchuelerLeistungsdaten set Kursart=? where Abschnitt_ID=? and Fach_ID=? "
                          "and Kursart<>?");
            for (const QVariantList &zw : std::as_const(rs.rows)) {
                const QString kursart = awText(zw.at(1));
                if (kursart.isEmpty())
                    continue;
                QString ignoriert;
                // The kind is bound twice: as the new value and for Kursart<>?. A subject that
                // already has this kind is thus left untouched and keeps its course and teachers,
                // even with KursartNichtUebernehmen. SQL's comparison with null also leaves out
                // rows with no kind.
                awAusfuehren(c, upd, {kursart, neueId, zw.at(0), kursart},
                             ignoriert); // a failing one is skipped
            }
        }
    }

    // e. the student moves
    if (uebertragen) {
        // From here on the target term is the student's current one, so a new fill for the old
        // term no longer finds the student.
        QString s = QStringLiteral("update Schueler set Schuljahresabschnitts_ID=?");
        QVariantList w{ziel};
        // Tests the old SGL, not the planned one, and applies only in a year change.
        if (jahr && z.SGL == QLatin1String("C05")) {
            s += QStringLiteral(", Entlassart=?");
            w << QStringLiteral("1P");
        }
        // Written only if one of the two exceptions above kept the old years of schooling.
        // Otherwise EPJahre is not touched.
        if (e3Regel) {
            s += QStringLiteral(", EPJahre=?");
            w << 3;
        }
        s += QStringLiteral(" where ID=?");
        w << z.Schueler_ID;
        if (!run(s, w))
            return false;
    }
    return true;
}

} // namespace groups
