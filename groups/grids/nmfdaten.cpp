/*
 * Holds the subject rows of the selected students for one term in an in-memory table, where
 * grades, warnings and absence hours are edited before they go back to the database. DatenLaden
 * reads term rows and subject rows separately, joins and orders them in memory, leaves out rows
 * the user has no right to and fills the table. Student keys, term and callbacks have to be set
 * before it runs. Sorting and filtering afterwards work on the table alone. vorPost flags a row on
 * posting, and DatenSpeichern writes the flagged rows in one transaction. The shared flag fAuto
 * switches vorPost off while code rather than the user changes the table.
 */
#include "groups/grids/nmfdaten.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <tuple>
#include <vector>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/jahrgang.h"
#include "core/school/notenschreiben.h"
#include "core/util/schoolfunctions.h"
#include "groups/grids/gitterhilfen.h"
#include "masterdata/kurs.h"
#include "students/dm2.h"

namespace groups {

using db::FieldType;

// The grid's table with every row at hand, the filtered ones too.
class TNMFTabelle : public db::MemTable
{
public:
    // Goes through the records directly, so neither the filter nor the current row plays a part.
    // The callback gets the stored values by reference: one that takes them non-const changes the
    // row in place, without a post and without vorPost. DatenSpeichern uses it both to read the
    // rows and to clear their flags.
    template <class F> void fuerAlle(F &&f)
    {
        for (auto &r : records())
            f(r->values);
    }
    // The row being posted as it stands.
    QVariantList &imPost() { return editBuffer(); }
};

namespace {

// The window is made for each opening and reads the same statements each time (the teachers, the
// courses and course kinds, the term rows and subject rows of the selection): they are kept for the
// connection across openings, as long as it stays open, instead of being prepared on every load.
void AnweisungenHalten(db::Connection &c)
{
    // One cache serves the whole process, tied to a single connection by its address. The address
    // alone does not tell whether that connection is still open, hence the additional question to
    // isActive.
    static db::Connection *fuer = nullptr;
    static std::unique_ptr<db::StatementCache> gehalten;
    if (gehalten && gehalten->isActive() && fuer == &c)
        return;
    // The old cache goes before the new one is made. With the assignment alone, the new cache
    // would be constructed while the old one still existed.
    gehalten.reset();
    gehalten = std::make_unique<db::StatementCache>(c);
    fuer = &c;
}

} // namespace

// felderAnlegen has to run before the table is used, since the handlers below read the field
// pointers it stores in m_felder. The table must be a TNMFTabelle: vorPost and DatenSpeichern cast
// to it without a check.
TGruppenNMFDaten::TGruppenNMFDaten(db::Connection &c) : m_c(c), m_tbl(std::make_unique<TNMFTabelle>())
{
    AnweisungenHalten(c);
    m_tbl->setObjectName(QStringLiteral("mtblNMF"));
    felderAnlegen();
    m_tbl->beforePost = [this](db::Dataset &ds) { vorPost(ds); };
    m_tbl->afterScroll = [this](db::Dataset &ds) { nachScroll(ds); };
    // A filter value of 0 lets everything through, and two set values must both match. With
    // subject 12 and course 0, the rows of subject 12 stay whatever their course.
    m_tbl->onFilterRecord = [this](db::Dataset &, bool &accept) {
        if (m_filterFach > 0 && m_felder.fachId->asInteger() != m_filterFach)
            accept = false;
        if (m_filterKurs > 0 && m_felder.kursId->asInteger() != m_filterKurs)
            accept = false;
    };
}

TGruppenNMFDaten::~TGruppenNMFDaten() = default;

// Defines the columns, then creates the dataset, then fetches the field pointers. Other methods
// find columns by these names, so renaming one means changing the lookups too, while the order of
// the list is free for them.
void TGruppenNMFDaten::felderAnlegen()
{
    struct F
    {
        const char *name;
        FieldType typ;
        int groesse;
        const char *titel;
    };
    const F felder[] = {
        {"LfdNr", FieldType::Integer, 0, "Lfd.-Nr."},
        {"Name", FieldType::String, 60, "Name"},
        {"Klasse", FieldType::String, 6, "Klasse"},
        {"FachKrz", FieldType::String, 20, "Fach"},
        {"KursartInternBez", FieldType::String, 20, "Kursart"},
        {"Kurs", FieldType::String, 20, "Kurs"},
        {"Fachlehrer_ID", FieldType::Integer, 0, "Lehrkraft"},
        {"Mahnung", FieldType::String, 1, "Mahnen"},
        {"FehlStd", FieldType::Integer, 0, "Fehlstunden"},
        {"uFehlStd", FieldType::Integer, 0, "Fehlstunden unentsch."},
        {"Note", FieldType::String, 2, "Note"},
        {"NoteQuartal", FieldType::String, 2, "Quartals- note"},
        {"Locked", FieldType::String, 1, "Locked"},
        {"Leistung_ID", FieldType::Integer, 0, "Leistung_ID"},
        {"Modified", FieldType::Boolean, 0, "Modified"},
        {"Jahrgang_ID", FieldType::Integer, 0, "Jahrgang_ID"},
        {"Kurs_ID", FieldType::Integer, 0, "Kurs_ID"},
        {"Fach_ID", FieldType::Integer, 0, "Fach_ID"},
        {"Sortierung", FieldType::Integer, 0, "Sortierung"},
        {"S_Nr", FieldType::Integer, 0, "S_Nr"},
        {"ASDJahrgang", FieldType::String, 2, "ASDJahrgang"},
        {"HatMahnDatum", FieldType::String, 1, "HatMahnDatum"},
        {"ASDSchulgliederung", FieldType::String, 5, "ASDSchulgliederung"},
        // not stored: the student and subject for messages
        {"Schueler_ID", FieldType::Integer, 0, "Schueler_ID"},
    };
    for (const F &f : felder) {
        db::Field *fld = m_tbl->addField(QLatin1String(f.name), f.typ, f.groesse);
        fld->setDisplayLabel(QString::fromUtf8(f.titel));
    }
    m_tbl->createDataset();
    // Asked on every post, move and filtered record: looked up by name once.
    auto feld = [this](const char *n) { return m_tbl->fieldByName(QLatin1String(n)); };
    // The pointers are assigned by position and share one type, so a swapped pair would still
    // compile. The order here must follow the members of m_felder.
    m_felder = {feld("FehlStd"), feld("uFehlStd"), feld("Modified"), feld("Note"),
                feld("Locked"),  feld("Fach_ID"),  feld("Kurs_ID"),  feld("Mahnung")};
}

// A set stufeVon replaces the calculation entirely. Otherwise the class level is derived from
// asdJahrgang, the school form and gliederung, and then turned into the stage together with the
// grade-level key. The result is compared elsewhere with texts such as "SII-2".
QString TGruppenNMFDaten::Stufe(int jahrgangId, const QString &asdJahrgang, const QString &gliederung) const
{
    if (stufeVon)
        return stufeVon(jahrgangId, asdJahrgang, gliederung);
    return SekStufeVonJahrgang(jahrgangId, KlassenstufeVonJahrgang(asdJahrgang, EigeneSchulform, gliederung));
}

// Works from the current row, so the answer changes with each move in the table. An empty table
// gives an empty string.
QString TGruppenNMFDaten::StufeAktuell() const
{
    if (m_tbl->isEmpty())
        return QString();
    return Stufe(m_tbl->fieldByName(QStringLiteral("Jahrgang_ID"))->asInteger(),
                 m_tbl->fieldByName(QStringLiteral("ASDJahrgang"))->asString(),
                 m_tbl->fieldByName(QStringLiteral("ASDSchulgliederung"))->asString());
}

// With ErwNotenSI off, "SII-1" and also an empty stage give "N", while "SII-2" and "SII-3" give
// the empty string. With ErwNotenSI on, the result is empty for every stage.
QString TGruppenNMFDaten::NotenArt(const QString &stufe) const
{
    if (!ErwNotenSI && stufe != QLatin1String("SII-2") && stufe != QLatin1String("SII-3"))
        return QStringLiteral("N");
    return QString();
}

// Fills the list of course keys and names that DatenLaden uses to name a row's course. Kurse takes
// precedence over the program-wide course object. Its filter is set here and not put back, so
// other users of the same object see it changed.
void TGruppenNMFDaten::kursListeLesen()
{
    KursListe.clear();
    TKurs *k = Kurse ? Kurse : KursObjekt();
    // The grade level narrows the courses only when exactly one is selected. With none or several
    // the filter text is empty.
    const QString jg = Jahrgang_IDs.size() == 1 ? Jahrgang_IDs.first() : QString();
    if (k && k->Datenquelle()) {
        k->SetzeFilter(Schuljahresabschnitts_ID, jg, QString(), QString());
        db::Query *q = k->Datenquelle();
        const int iId = q->fieldIndex(QStringLiteral("ID"));
        const int iKrz = q->fieldIndex(QStringLiteral("KurzBez"));
        if (k->Anzahl() > 0 && iId >= 0 && iKrz >= 0)
            for (int row = 0; row < q->recordCount(); ++row)
                KursListe.append({q->rowValue(row, iId).toInt(), q->rowValue(row, iKrz).toString()});
        // An existing course object has the last word: if it offers no courses, the list stays
        // empty and the select below is not tried.
        return;
    }
    // Without the program's course object (a command-line run): the term's courses directly.
    db::ResultSet rs;
    if (m_c.select(
            QStringLiteral("select ID, KurzBez from Kurse where Schuljahresabschnitts_ID=? order by KurzBez"),
            rs, {Schuljahresabschnitts_ID}))
        for (const QVariantList &r : rs.rows)
            KursListe.append({r.at(0).toInt(), r.at(1).toString()});
}

// Reads everything anew and replaces the table's content, unsaved edits included. False means that
// the fortschritt callback broke the load off; the rows built up to then are still in the table.
bool TGruppenNMFDaten::DatenLaden()
{
    fAuto = true;
    FAbOrt = false;
    m_tbl->disableControls();
    // The filter is off until all rows are loaded, so that the checks near the end see the whole
    // table and not a selection of it.
    m_tbl->setFiltered(false);
    m_tbl->emptyTable();
    Faecher.clear();
    f12_13 = true;
    bool oberstufeAus = false;

    kursListeLesen();
    const QHash<QString, QString> kursarten = gitter::KursartInternBez(m_c);

    // Two reads instead of one join: the term rows of the students (name, grade level, class) once
    // each, then their subject rows. The join repeated a student's nine columns on each of their
    // rows and sorted the lot in the database.
    struct Abschnitt
    {
        qint64 schuelerId = 0, abschnittId = 0;
        QVariant name, vorname, klasse;
        int jahrgangId = 0, klassenId = 0;
        QString asdJg, sgl;
        bool gesperrt = false;
        int rang = 0;  // of the name in the order of names; equal names share it
        int block = 0; // of the students' keys, for rows alike in name and order
    };
    // Turns false when a block cannot be read. It later keeps f12_13 from being set on the
    // strength of an incomplete set of rows.
    bool gelesen = true;
    db::ResultSet rs;
    std::vector<Abschnitt> abschnitte;
    // The plain joins leave out a term row whose class or grade level has no matching record. The
    // text %1 takes the placeholders of one block of student keys.
    const QString sqlAbschnitte = QStringLiteral(
        "SELECT A.ID, A.Schueler_ID, S.Name, S.Vorname, A.Jahrgang_ID, J.ASDJahrgang, A.ASDSchulgliederung, "
        "A.Klassen_ID, K.Klasse, K.NotenGesperrt FROM Schueler S, SchuelerLernabschnittsdaten A, Klassen K, "
        "EigeneSchule_Jahrgaenge J WHERE S.ID IN (%1) AND A.Schueler_ID=S.ID AND A.WechselNr=0 AND "
        "A.Schuljahresabschnitts_ID=? AND K.ID=A.Klassen_ID AND J.ID=A.Jahrgang_ID ORDER BY S.Name, "
        "S.Vorname");
    const QList<gitter::TIdBlock> bloecke = gitter::IdBloecke(Schueler_IDs);
    for (int b = 0; b < bloecke.size(); ++b) {
        const gitter::TIdBlock &block = bloecke.at(b);
        // The term key is appended after the student keys because its placeholder follows the IN
        // list in the statement.
        QVariantList werte = block.werte;
        werte << Schuljahresabschnitts_ID;
        if (!m_c.select(sqlAbschnitte.arg(block.platzhalter), rs, werte)) {
            gelesen = false;
            break;
        }
        // The values go in by position in the order of the struct's members, not of the select:
        // the student key (column 1) comes before the term row key (column 0). The rank stays 0
        // until all blocks are in one order.
        for (const QVariantList &r : std::as_const(rs.rows))
            abschnitte.push_back({r.at(1).toLongLong(), r.at(0).toLongLong(), r.at(2), r.at(3), r.at(8),
                                  r.at(4).toInt(), r.at(7).toInt(), r.at(5).toString(), r.at(6).toString(),
                                  r.at(9).toString() == QLatin1String("+"), 0, b});
    }
    // The database orders each block by itself, so two joined blocks could hold the same name in
    // separate places and the ranks below would come out wrong. A single block keeps the
    // database's order, which may treat umlauts and case differently from this comparison.
    if (Schueler_IDs.size() > gitter::kIdBlock) // blocks: the names in one order
        std::stable_sort(abschnitte.begin(), abschnitte.end(), [](const Abschnitt &a, const Abschnitt &b) {
            const int c = QString::compare(a.name.toString(), b.name.toString());
            return c != 0 ? c < 0 : QString::compare(a.vorname.toString(), b.vorname.toString()) < 0;
        });
    // A null and an empty text both give "" from toString, so the null state is compared as well.
    const auto gleich = [](const QVariant &a, const QVariant &b) {
        return a.isNull() == b.isNull() && a.toString() == b.toString();
    };
    QHash<qint64, qsizetype> abschnittVon; // term row key -> its entry
    for (size_t i = 0; i < abschnitte.size(); ++i) {
        Abschnitt &a = abschnitte[i];
        const bool wieVorher =
            i > 0 && gleich(a.name, abschnitte[i - 1].name) && gleich(a.vorname, abschnitte[i - 1].vorname);
        // Equal names take the rank of the first of them: Abel, Berg, Berg, Carl get 0, 1, 1, 3.
        // The gap does no harm, as ranks are only compared. This needs equal names to stand next
        // to each other.
        a.rang = wieVorher ? abschnitte[i - 1].rang : int(i);
        abschnittVon.insert(a.abschnittId, qsizetype(i));
    }

    // The subject rows of those term rows; in the order of names, then of the rows' own order
    // (students of one name mixed by it), then by student, term row and row.
    enum {
        // These are positions in the select list of sqlZeilen further down. A column added or
        // moved there must be added or moved here as well.
        lAbschnitt,
        lId,
        lNote,
        lQuartal,
        lWarnung,
        lWarndatum,
        lFehlStd,
        lUFehlStd,
        lLehrer,
        lKurs,
        lKursart,
        lFach,
        lSortierung,
        lFachKrz,
        lFachBez
    };
    // The term row is held as an index into abschnitte, so that list must not be reordered or
    // shortened once rows have been collected.
    struct Zeile
    {
        QVariantList werte;
        qsizetype abschnitt;
    };
    std::vector<Zeile> zeilen;
    if (!abschnitte.empty()) { // also after a failed block: the rows of the others stay
        QList<qint64> abschnittIds;
        abschnittIds.reserve(qsizetype(abschnitte.size()));
        for (const Abschnitt &a : abschnitte)
            abschnittIds << a.abschnittId;
        // Rows marked as Hochrechnung are left out, with null counting as not marked. A row whose
        // subject has no record in EigeneSchule_Faecher does not appear either.
        const QString sqlZeilen = QStringLiteral(
            "SELECT L.Abschnitt_ID, L.ID, L.NotenKrz, L.NotenKrzQuartal, L.Warnung, L.Warndatum, L.FehlStd, "
            "L.uFehlStd, L.Fachlehrer_ID, L.Kurs_ID, L.Kursart, L.Fach_ID, L.Sortierung, F.FachKrz, "
            "F.Bezeichnung FROM SchuelerLeistungsdaten L, EigeneSchule_Faecher F WHERE L.Abschnitt_ID IN "
            "(%1) AND F.ID=L.Fach_ID AND (L.Hochrechnung=0 OR L.Hochrechnung IS NULL)");
        for (const gitter::TIdBlock &block : gitter::IdBloecke(abschnittIds)) {
            if (!m_c.select(sqlZeilen.arg(block.platzhalter), rs, block.werte)) {
                gelesen = false;
                break;
            }
            // The key is looked up before the row is moved away. Moving is possible because the
            // result set is filled afresh by the next select.
            for (QVariantList &r : rs.rows)
                if (const auto a = abschnittVon.constFind(r.at(lAbschnitt).toLongLong());
                    a != abschnittVon.cend())
                    zeilen.push_back({std::move(r), *a});
        }
    }
    {
        // Light sort keys, so that sorting does not shift whole rows about. The row's own key
        // comes last in the comparison and settles ties, which is why a sort that is not stable is
        // enough. The member zeile only leads back to the row and is not compared.
        struct Schluessel
        {
            int rang;
            bool sortierung;
            qint64 wert;
            int block;
            qint64 schuelerId, abschnittId, id;
            qsizetype zeile;
            auto tupel() const
            {
                return std::tie(rang, sortierung, wert, block, schuelerId, abschnittId, id);
            }
        };
        std::vector<Schluessel> schluessel;
        schluessel.reserve(zeilen.size());
        for (size_t i = 0; i < zeilen.size(); ++i) {
            const Zeile &z = zeilen[i];
            const Abschnitt &a = abschnitte[size_t(z.abschnitt)];
            const QVariant &sort = z.werte.at(lSortierung);
            // The database puts an empty order first; across blocks it counts as 0.
            const bool leer = bloecke.size() == 1 && sort.isNull();
            // For one block and rank 1, an empty order gives (1, false, 0) and order 5 gives (1,
            // true, 5), so the empty one comes first, even before a negative order. With several
            // blocks the empty one becomes (1, true, 0) and ties with a real 0.
            schluessel.push_back({a.rang, !leer, bloecke.size() == 1 ? sort.toLongLong() : sort.toInt(),
                                  a.block, a.schuelerId, a.abschnittId, z.werte.at(lId).toLongLong(),
                                  qsizetype(i)});
        }
        std::sort(schluessel.begin(), schluessel.end(),
                  [](const Schluessel &a, const Schluessel &b) { return a.tupel() < b.tupel(); });
        std::vector<Zeile> sortiert;
        sortiert.reserve(zeilen.size());
        for (const Schluessel &k : schluessel)
            sortiert.push_back(std::move(zeilen[size_t(k.zeile)]));
        zeilen = std::move(sortiert);
    }

    int sNr = 0;
    qint64 letzterSchueler = -1;
    // The rights test per student and class and the course teacher's per course, not per row:
    // a student's rows come together.
    struct
    {
        qint64 schuelerId = -1;
        int klassenId = 0;
        bool erlaubt = false;
    } letztesRecht;
    QHash<int, bool> kursRechte;
    QHash<int, QString> kursNamen; // of the course list, by key
    QList<QVariantList> saetze;
    saetze.reserve(qsizetype(zeilen.size()));
    const int gesamt = int(zeilen.size());
    const int nFelder = m_tbl->fieldCount();
    auto idx = [this](const char *n) { return m_tbl->fieldIndex(QLatin1String(n)); };
    const int iLfd = idx("LfdNr"), iName = idx("Name"), iKlasse = idx("Klasse"), iFach = idx("FachKrz"),
              iKa = idx("KursartInternBez"), iKurs = idx("Kurs"), iLehrer = idx("Fachlehrer_ID"),
              iMahn = idx("Mahnung"), iFS = idx("FehlStd"), iUFS = idx("uFehlStd"), iNote = idx("Note"),
              iNQ = idx("NoteQuartal"), iLocked = idx("Locked"), iLID = idx("Leistung_ID"),
              iMod = idx("Modified"), iJg = idx("Jahrgang_ID"), iKursId = idx("Kurs_ID"),
              iFachId = idx("Fach_ID"), iSort = idx("Sortierung"), iSNr = idx("S_Nr"),
              iAsd = idx("ASDJahrgang"), iHat = idx("HatMahnDatum"), iSgl = idx("ASDSchulgliederung"),
              iSid = idx("Schueler_ID");
    // The stage per grade level once: the school objects' answer moves the grade-level list.
    QHash<QString, QString> stufen;
    // A student's rows come together and share the term's row: its stage and the name shown are
    // worked out once per student.
    struct
    {
        int jahrgangId = 0;
        QString asdJg, sgl, stufe;
        bool gueltig = false;
    } letzteStufe;
    QString letzterName;
    bool letzterNameGesperrt = false;
    qint64 letzterNameSchueler = -1;
    QSet<int> faecherIds;
    for (int z = 0; z < gesamt; ++z) {
        // Asked before each row with the number already done. A false answer ends the loop, but
        // the steps after it still run, so the table is left in a usable state.
        if (fortschritt && !fortschritt(z, gesamt)) {
            FAbOrt = true;
            break;
        }
        const QVariantList &r = zeilen[size_t(z)].werte;
        const Abschnitt &ab = abschnitte[size_t(zeilen[size_t(z)].abschnitt)];
        const qint64 schuelerId = ab.schuelerId;
        const int klassenId = ab.klassenId;
        const int kursId = r.at(lKurs).isNull() ? 0 : r.at(lKurs).toInt();
        // Without a leistungsdatenErlaubt callback the answer is no, and the course teacher's test
        // below is then the one way to a row.
        if (schuelerId != letztesRecht.schuelerId || klassenId != letztesRecht.klassenId)
            letztesRecht = {schuelerId, klassenId,
                            leistungsdatenErlaubt && leistungsdatenErlaubt(schuelerId, klassenId)};
        bool erlaubt = letztesRecht.erlaubt;
        // The second way to a row: the user teaches its course. It needs NoteneingabeAlle and a
        // course on the row. The callback is asked if set, otherwise DM2, and without either the
        // answer is no. Each course is asked about once per load.
        if (!erlaubt && kursId >= 1 && NoteneingabeAlle) {
            auto k = kursRechte.constFind(kursId);
            if (k == kursRechte.cend())
                k = kursRechte.insert(kursId, inKursLehrerListe ? inKursLehrerListe(kursId)
                                                                : (DM2 && DM2->InKursLehrerListe(kursId)));
            erlaubt = *k;
        }
        if (!erlaubt)
            continue;
        const int jahrgangId = ab.jahrgangId;
        const QString &asdJg = ab.asdJg;
        const QString &sgl = ab.sgl;
        if (!letzteStufe.gueltig || letzteStufe.jahrgangId != jahrgangId || letzteStufe.asdJg != asdJg ||
            letzteStufe.sgl != sgl) {
            // The separators keep different inputs apart: level 1 with "12" gives "1|12|", level
            // 11 with "2" gives "11|2|". Without them both would be "112".
            const QString stufenSchluessel =
                QString::number(jahrgangId) + QLatin1Char('|') + asdJg + QLatin1Char('|') + sgl;
            auto st = stufen.constFind(stufenSchluessel);
            if (st == stufen.cend())
                st = stufen.insert(stufenSchluessel, Stufe(jahrgangId, asdJg, sgl));
            letzteStufe = {jahrgangId, asdJg, sgl, *st, true};
        }
        const QString &stufe = letzteStufe.stufe;
        // One permitted row of another stage is enough to keep f12_13 false. Rows left out above
        // do not count.
        if (stufe != QLatin1String("SII-2") && stufe != QLatin1String("SII-3"))
            oberstufeAus = true;
        // The number goes up when the student changes between permitted rows: students 7, 7, 9
        // give 1, 1, 2. A student without a permitted row uses up no number. zeilenSortieren
        // compares this number in place of the names.
        if (schuelerId != letzterSchueler) {
            ++sNr;
            letzterSchueler = schuelerId;
        }
        // The lock comes from the general setting or from the class. It is stored per row, since
        // nachScroll and DatenSpeichern both go by the row's own value.
        const bool locked = NoteneingabeGesperrt || ab.gesperrt;
        // Columns not assigned below stay null, for instance the course of a row without one. The
        // pointer taken next holds only as long as satz is neither resized nor copied.
        QVariantList satz(nFelder);
        QVariant *s = satz.data(); // detached once, not at every field
        s[iLfd] = 0;
        // The lock is part of the condition because it adds a suffix to the name, so one student
        // may need two texts when the rows differ in it.
        if (schuelerId != letzterNameSchueler || locked != letzterNameGesperrt) {
            letzterName = ab.name.toString() + QStringLiteral(", ") + ab.vorname.toString();
            if (locked)
                letzterName += QStringLiteral(" (Noten Gesperrt)");
            letzterNameSchueler = schuelerId;
            letzterNameGesperrt = locked;
        }
        s[iName] = letzterName;
        s[iKlasse] = ab.klasse;
        s[iAsd] = asdJg;
        s[iSgl] = sgl;
        s[iJg] = jahrgangId;
        s[iSort] = r.at(lSortierung);
        s[iFachId] = r.at(lFach);
        s[iFach] = r.at(lFachKrz);
        s[iLehrer] = r.at(lLehrer);
        s[iKa] = kursarten.value(r.at(lKursart).toString());
        // A course missing from the list keeps its key but has no name. With an empty list both
        // columns stay null, and a course filter then finds nothing.
        if (kursId >= 1 && !KursListe.isEmpty()) {
            s[iKursId] = kursId;
            if (kursNamen.isEmpty())
                for (auto k = KursListe.crbegin(); k != KursListe.crend(); ++k)
                    kursNamen.insert(k->first, k->second); // the first of equal keys wins
            if (const auto k = kursNamen.constFind(kursId); k != kursNamen.cend())
                s[iKurs] = *k;
        }
        s[iMahn] =
            r.at(lWarnung).toString() == QLatin1String("+") ? QStringLiteral("+") : QStringLiteral("-");
        s[iHat] = r.at(lWarndatum).isNull() ? QStringLiteral("-") : QStringLiteral("+");
        s[iFS] = r.at(lFehlStd);
        s[iUFS] = r.at(lUFehlStd);
        // An empty grade stays null instead of becoming an empty text, in line with the saving,
        // which writes empty grades as NULL.
        if (!r.at(lNote).toString().isEmpty())
            s[iNote] = r.at(lNote).toString();
        if (!r.at(lQuartal).toString().isEmpty())
            s[iNQ] = r.at(lQuartal).toString();
        s[iLocked] = locked ? QStringLiteral("+") : QStringLiteral("-");
        s[iLID] = r.at(lId);
        s[iMod] = false;
        s[iSNr] = sNr;
        s[iSid] = schuelerId;
        saetze.append(std::move(satz));
        const int fachId = r.at(lFach).toInt();
        // The subject list takes each subject once, and just from permitted rows, so it offers no
        // subject without a row in the table.
        if (!faecherIds.contains(fachId)) {
            faecherIds.insert(fachId);
            Faecher.append({fachId, r.at(lFachKrz).toString(), r.at(lFachBez).toString()});
        }
    }
    if (fortschritt && !FAbOrt)
        fortschritt(gesamt, gesamt);
    // Must come before the rows go into the table, as it also writes LfdNr into them. Being
    // stable, it keeps the order built above wherever its own keys are equal.
    zeilenSortieren(saetze);
    // A row that does not fit the table is dropped, the others stay.
    if (!m_tbl->loadRows(saetze))
        for (const QVariantList &s : std::as_const(saetze))
            m_tbl->appendRow(s);
    std::sort(Faecher.begin(), Faecher.end(),
              [](const TNMFFach &a, const TNMFFach &b) { return a.FachKrz < b.FachKrz; });
    // True when there is at least one row, every row is of stage SII-2 or SII-3 and all blocks
    // were read. The filter is still off here, so a selected subject or course has no influence.
    f12_13 = !oberstufeAus && !m_tbl->isEmpty() && gelesen;
    // The warning column means nothing in the upper stage. Set before the views read the rows
    // again, so that the one reset of the load brings the columns too.
    m_felder.mahnung->setVisible(!f12_13);
    m_tbl->setFiltered(true);
    m_tbl->enableControls();
    m_tbl->first();
    // Sets the read-only state of the grade for the row that is now current.
    nachScroll(*m_tbl);
    fModified = false;
    fAuto = false;
    return !FAbOrt;
}

// Hands a copy of all rows to the callback, which may reorder or change them, and then refills the
// table from it. The former value of fAuto is put back at the end, so a call made while it is
// already set does not switch it off.
void TGruppenNMFDaten::neuSchreiben(const std::function<void(QList<QVariantList> &)> &aendern)
{
    // The whole table at once: a post per record would re-sort and reset the grid each time.
    const bool warAuto = fAuto;
    fAuto = true;
    m_tbl->checkBrowseMode();
    m_tbl->disableControls();
    // Row positions change with the reload, so the current row is remembered by its key. It is
    // read before the filter is switched off, because that may move the current row.
    const QVariant aktuell =
        m_tbl->isEmpty() ? QVariant() : m_tbl->fieldByName(QStringLiteral("Leistung_ID"))->value();
    const bool gefiltert = m_tbl->isFiltered();
    // Without this the copy would hold only the visible rows, and emptying the table would lose
    // the others for good.
    m_tbl->setFiltered(false);
    QList<QVariantList> zeilen;
    zeilen.reserve(m_tbl->recordCount());
    const int n = m_tbl->fieldCount();
    for (int row = 0; row < m_tbl->recordCount(); ++row) {
        QVariantList z(n);
        for (int i = 0; i < n; ++i)
            z[i] = m_tbl->rowValue(row, i);
        zeilen << z;
    }
    aendern(zeilen);
    m_tbl->emptyTable();
    m_tbl->loadRows(zeilen);
    m_tbl->setFiltered(gefiltert);
    // The remembered row may be hidden by the filter or there may have been none; the first row
    // then becomes the current one.
    if (aktuell.isNull() || !m_tbl->locate(QStringLiteral("Leistung_ID"), aktuell))
        m_tbl->first();
    m_tbl->enableControls();
    nachScroll(*m_tbl);
    fAuto = warAuto;
}

// Orders the rows by m_sortierung and numbers them from 1. In the order by subject, rows with
// (Sortierung, S_Nr) of (2,1), (1,2), (1,1) become (1,1), (1,2), (2,1) and get LfdNr 1, 2, 3. A
// null Sortierung counts as 0. Only the given list is changed, not the table.
void TGruppenNMFDaten::zeilenSortieren(QList<QVariantList> &zeilen) const
{
    const int iSort = m_tbl->fieldIndex(QStringLiteral("Sortierung"));
    const int iSNr = m_tbl->fieldIndex(QStringLiteral("S_Nr"));
    const int iKurs = m_tbl->fieldIndex(QStringLiteral("Kurs"));
    const int iLfd = m_tbl->fieldIndex(QStringLiteral("LfdNr"));
    const TSortierung art = m_sortierung;
    // The keys read once per row, not twice per comparison.
    struct Schluessel
    {
        int sortierung, sNr;
        QString kurs;
        qsizetype zeile;
    };
    std::vector<Schluessel> schluessel;
    schluessel.reserve(size_t(zeilen.size()));
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        const QVariantList &z = zeilen.at(i);
        schluessel.push_back({z.at(iSort).toInt(), z.at(iSNr).toInt(),
                              art == soKursSchueler ? z.at(iKurs).toString() : QString(), i});
    }
    std::stable_sort(schluessel.begin(), schluessel.end(), [art](const Schluessel &a, const Schluessel &b) {
        switch (art) {
        case soSchuelerFach:
            return a.sNr != b.sNr ? a.sNr < b.sNr : a.sortierung < b.sortierung;
        // Rows without a course have an empty name and come before all named courses.
        case soKursSchueler: {
            const int k = QString::compare(a.kurs, b.kurs);
            return k != 0 ? k < 0 : a.sNr < b.sNr;
        }
        // Leaves the switch for the comparison below it, by subject order and then student, which
        // also serves any value not listed.
        case soFachSchueler:
            break;
        }
        return a.sortierung != b.sortierung ? a.sortierung < b.sortierung : a.sNr < b.sNr;
    });
    QList<QVariantList> sortiert;
    sortiert.reserve(zeilen.size());
    // The rows are moved out one by one. Each index occurs once among the keys, so no row is taken
    // twice.
    for (const Schluessel &k : schluessel)
        sortiert.append(std::move(zeilen[k.zeile]));
    zeilen = std::move(sortiert);
    for (int i = 0; i < zeilen.size(); ++i)
        zeilen[i][iLfd] = i + 1;
}

void TGruppenNMFDaten::LfdNrSetzen()
{
    neuSchreiben([this](QList<QVariantList> &zeilen) { zeilenSortieren(zeilen); });
}

// The order is kept in m_sortierung before the rows are rewritten, and the next DatenLaden uses it
// too.
void TGruppenNMFDaten::Sortieren(TSortierung art)
{
    m_sortierung = art;
    LfdNrSetzen();
}

// Zero or a negative key switches that part of the filter off. An open edit is posted first, since
// refiltering can hide the row it belongs to.
void TGruppenNMFDaten::FilterSetzen(int fachId, int kursId)
{
    m_tbl->checkBrowseMode();
    m_filterFach = std::max(fachId, 0);
    m_filterKurs = std::max(kursId, 0);
    m_tbl->refilter();
    m_tbl->first();
}

// Brings the absence hours into a valid state before the row is stored and marks it for saving.
// Empty hours become 0, and the total is never below the unexcused hours: 2 in all with 5
// unexcused becomes 5 and 5. Does nothing while fAuto is set.
void TGruppenNMFDaten::vorPost(db::Dataset &)
{
    if (fAuto)
        return;
    db::Field *fs = m_felder.fehlStd;
    db::Field *ufs = m_felder.uFehlStd;
    // Runs on every post: read from the row itself rather than through the fields.
    QVariantList &zeile = static_cast<TNMFTabelle &>(*m_tbl).imPost();
    if (zeile.at(fs->index()).isNull())
        fs->setValue(0);
    if (zeile.at(ufs->index()).isNull())
        ufs->setValue(0);
    // The row is held by reference, so the zeros set just above are already visible in this
    // comparison.
    if (const int u = zeile.at(ufs->index()).toInt(); zeile.at(fs->index()).toInt() < u)
        fs->setValue(u);
    // The grid does not show the flag: set without a field's notice (the post repaints the row).
    zeile[m_felder.modified->index()] = true;
    // The callback geaendert runs once, at the first change since loading or saving. fModified is
    // set before the call, so code asking for it from there already gets true.
    const bool erstes = !fModified;
    fModified = true;
    if (erstes && geaendert)
        geaendert();
}

// Read-only belongs to the field and so to the whole column, which is why it has to be set again
// on each move to another row. The quarterly grade is not affected by the lock.
void TGruppenNMFDaten::nachScroll(db::Dataset &ds)
{
    if (ds.state() != db::DatasetState::Browse || ds.isEmpty())
        return;
    m_felder.note->setReadOnly(m_felder.locked->asString() == QLatin1String("+"));
}

// Posts an open edit, then writes the flagged rows in one transaction. On failure the flags
// remain, so a later save tries the same rows again. With nothing flagged no update runs and the
// result can still be true.
bool TGruppenNMFDaten::DatenSpeichern(QString *fehler)
{
    m_tbl->checkBrowseMode();
    // Still being in edit state means that the post was refused. Saving now would leave out what
    // the user has just typed, so the table's own error is reported instead.
    if (m_tbl->state() != db::DatasetState::Browse) {
        if (fehler)
            *fehler = m_tbl->lastError();
        return false;
    }
    // Every row, the filtered ones too, straight from the table: switching the filter off and on
    // would reset the grid twice.
    TNMFTabelle &tabelle = static_cast<TNMFTabelle &>(*m_tbl);
    auto idx = [this](const char *n) { return m_tbl->fieldIndex(QLatin1String(n)); };
    const int iMod = idx("Modified"), iMahn = idx("Mahnung"), iFS = idx("FehlStd"), iUFS = idx("uFehlStd"),
              iLocked = idx("Locked"), iNote = idx("Note"), iNQ = idx("NoteQuartal"),
              iLID = idx("Leistung_ID"), iName = idx("Name"), iFach = idx("FachKrz");
    // Turns empty text into NULL, so that a cleared grade is stored as no grade rather than as an
    // empty string.
    auto text = [](const QVariant &v) {
        return v.toString().isEmpty() ? QVariant() : QVariant(v.toString());
    };
    const bool ok = gitter::InEinerTransaktion(
        m_c, QStringLiteral("Die Änderungen wurden nicht gespeichert:"), fehler, [&] {
            QString meldung;
            // The lock holds where the write runs: a locked row never gets its grade written. Each
            // statement is prepared once per save, at its first row, and bound anew for every row.
            const QString mitNote =
                QStringLiteral("UPDATE SchuelerLeistungsdaten SET Warnung=?, FehlStd=?, uFehlStd=?, %1, "
                               "NotenKrzQuartal=? WHERE ID=?")
                    .arg(NoteSetzenSql());
            // Takes five values. The statement above is given six, the extra one being the grade,
            // which the part from NoteSetzenSql has to accept at that place, between uFehlStd and
            // the quarterly grade.
            const QString ohneNote = QStringLiteral("UPDATE SchuelerLeistungsdaten SET Warnung=?, FehlStd=?, "
                                                    "uFehlStd=?, NotenKrzQuartal=? WHERE ID=?");
            std::unique_ptr<db::Statement> stMitNote, stOhneNote;
            // The statement is prepared only when its pointer is still empty, so a save without
            // locked rows never prepares the one without the grade. For later rows it must be
            // reset before new values are bound and run.
            auto schreiben = [this](std::unique_ptr<db::Statement> &st, const QString &sql,
                                    const QVariantList &werte, QString &fehler) {
                if (!st && !(st = m_c.prepare(sql))) {
                    fehler = m_c.lastErrorText();
                    return false;
                }
                st->reset();
                st->bindAll(werte);
                if (st->exec())
                    return true;
                fehler = st->error().message;
                return false;
            };
            // The walk cannot be broken off, so once an error text is set the remaining rows are
            // passed over. The text is returned to the transaction helper, where an empty one
            // stands for success.
            tabelle.fuerAlle([&](const QVariantList &z) {
                if (!meldung.isEmpty() || !z.at(iMod).toBool())
                    return;
                const QString mahnung = z.at(iMahn).toString();
                // A missing warning is stored as "-", the same value DatenLaden gives to rows
                // without one.
                const QVariant warnung = mahnung.isEmpty() ? QStringLiteral("-") : mahnung;
                const int fs = z.at(iFS).toInt();
                const int ufs = z.at(iUFS).toInt();
                const bool locked = z.at(iLocked).toString() == QLatin1String("+");
                QString fehler;
                const bool ok =
                    locked ? schreiben(stOhneNote, ohneNote, {warnung, fs, ufs, text(z.at(iNQ)), z.at(iLID)},
                                       fehler)
                           : schreiben(stMitNote, mitNote,
                                       {warnung, fs, ufs, text(z.at(iNote)), text(z.at(iNQ)), z.at(iLID)},
                                       fehler);
                if (!ok)
                    meldung = QStringLiteral("%1, Fach %2: %3")
                                  .arg(z.at(iName).toString(), z.at(iFach).toString(), fehler);
            });
            return meldung;
        });
    if (!ok)
        return false;
    // Saved: the flags go, so that a second save writes nothing twice. The grid does not show them.
    tabelle.fuerAlle([iMod](QVariantList &z) { z[iMod] = false; });
    // With the flag cleared, the next posted change calls geaendert again.
    fModified = false;
    return true;
}

} // namespace groups
