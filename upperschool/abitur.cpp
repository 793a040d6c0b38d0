/*
 * Drives the Abitur computation of one student at a time between the database and the course
 * checker AbiPruefer. setSchueler_ID reads the student, the languages and the subject rows; a
 * storing operation then starts with beginnen, loads the checker through SchuelerdatenLaden,
 * computes, and ends with beenden, which writes the collected changes and commits or rolls back.
 * The operations share the subject rows in memory, the change sets and the state counters, so a
 * marking can hand its loaded data and unwritten changes to the admission that follows.
 * SetzeSchulDaten or setPruefer must have supplied the checker first.
 */
#include "upperschool/abitur.h"

#include <QLocale>
#include <algorithm>
#include <limits>
#include <optional>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "upperschool/farelmessenger.h"
#include "upperschool/zeilenupdate.h"

namespace upperschool {

TAbitur *Abitur = nullptr;

namespace {

TAbitur::MeldungsAnzeige &anzeige()
{
    static TAbitur::MeldungsAnzeige a;
    return a;
}

TAbitur::Rueckfrage &standardRueckfrage()
{
    static TAbitur::Rueckfrage r;
    return r;
}

// Indexed by half-year n: 1 and 2 belong to grade 11, 3 to 6 to grades 12 and 13, so "P" with
// entry 4 names P12_2. The empty entry 0 lets the loops use n without an offset; they start at 1.
const char *const kSuffixe[] = {"", "11_1", "11_2", "12_1", "12_2", "13_1", "13_2"};

int zahl(const QVariant &v, int sonst = 0)
{
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : sonst;
}

// Column names of the driver's fixed lists, made into texts once.
QStringList spaltenNamen(std::initializer_list<const char *> namen)
{
    QStringList l;
    for (const char *n : namen)
        l << QLatin1String(n);
    return l;
}

// Up to 15 significant digits with the decimal comma, so 2.3 becomes "2,3". EndergebnisSchreiben
// stores the grade in this form.
QString german(double v)
{
    return QLocale(QLocale::German).toString(v, 'g', 15);
}

} // namespace

const QString TAbitur::kMeldungsTitel = QStringLiteral("Ergebnisse des Prüfungsalgorithmus");

// Contained texts are found in any case; equal texts must match exactly.
bool IstG8Pruefungsordnung(const QString &po)
{
    return po.contains(QLatin1String("/G8"), Qt::CaseInsensitive) || po == QLatin1String("APO-BK-11/D-BAB") ||
           po == QLatin1String("APO-BK-15/D-BAB") || po.contains(QLatin1String("WBK10"), Qt::CaseInsensitive);
}

bool IstG9Pruefungsordnung(const QString &po)
{
    return po.contains(QLatin1String("/G9"), Qt::CaseInsensitive) || po == QLatin1String("APO-GOSt(C)10");
}

namespace {

// The columns of SchuelerAbiFaecher the driver reads, in the order of its select list.
const QStringList &abiFaecherSpaltenListe()
{
    static const QStringList spalten = [] {
        QStringList s{QStringLiteral("ID"),
                      QStringLiteral("Fach_ID"),
                      QStringLiteral("AbiFach"),
                      QStringLiteral("KursartAllg"),
                      QStringLiteral("R_FA"),
                      QStringLiteral("P_FA"),
                      QStringLiteral("AbiPruefErgebnis"),
                      QStringLiteral("MdlPruefErgebnis")};
        for (int n = 1; n <= 6; ++n) {
            s << QStringLiteral("P") + QLatin1String(kSuffixe[n])
              << QStringLiteral("S") + QLatin1String(kSuffixe[n]);
            // Marks and weights are read from half-year 3 on. That makes 8 fixed columns, 4 for
            // grade 11 and 16 for the other two, 28 in all; abiFaecherLesen compares this count
            // with what the statement delivers.
            if (n >= 3)
                s << QStringLiteral("R") + QLatin1String(kSuffixe[n])
                  << QStringLiteral("W") + QLatin1String(kSuffixe[n]);
        }
        return s;
    }();
    return spalten;
}

// Where each column the driver reads stands in a row (-1: not read).
struct TAbiFaecherPositionen
{
    int id = -1, fach = -1, abiFach = -1, kursart = -1, rfa = -1, pfa = -1, abi = -1, mdl = -1;
    int p[7] = {}, s[7] = {}, r[7] = {}, w[7] = {};
};

template <typename Index> TAbiFaecherPositionen abiFaecherPositionen(Index index)
{
    const auto spalte = [&index](const char *name, const char *suffix = "") {
        return index(QLatin1String(name) + QLatin1String(suffix));
    };
    TAbiFaecherPositionen p;
    p.id = spalte("ID");
    p.fach = spalte("Fach_ID");
    p.abiFach = spalte("AbiFach");
    p.kursart = spalte("KursartAllg");
    p.rfa = spalte("R_FA");
    p.pfa = spalte("P_FA");
    p.abi = spalte("AbiPruefErgebnis");
    p.mdl = spalte("MdlPruefErgebnis");
    for (int n = 1; n <= 6; ++n) {
        p.p[n] = spalte("P", kSuffixe[n]);
        p.s[n] = spalte("S", kSuffixe[n]);
        p.r[n] = spalte("R", kSuffixe[n]);
        p.w[n] = spalte("W", kSuffixe[n]);
    }
    return p;
}

// The positions of the select list, found once, not for every student.
const TAbiFaecherPositionen &abiFaecherPositionenDerListe()
{
    static const TAbiFaecherPositionen p = abiFaecherPositionen([](const QString &name) {
        const QStringList &l = abiFaecherSpaltenListe();
        for (int i = 0; i < l.size(); ++i)
            if (l[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    });
    return p;
}

} // namespace

// Text and positions come from one list, so a column added there moves both together; the row
// reader in abiFaecherLesen still has to pick it up.
QString AbiFaecherSpalten()
{
    static const QString spalten = abiFaecherSpaltenListe().join(QStringLiteral(", "));
    return spalten;
}

QString WBGliederungAusPruefungsordnung(const QString &po)
{
    return po.contains(QLatin1String("-KL"), Qt::CaseInsensitive) ? QStringLiteral("KL")
                                                                  : QStringLiteral("AG");
}

TAbitur *AbiturErzeugen(db::Connection *connection, const QString &schulform, double dauer,
                        const QMap<QString, QString> &fachgruppen)
{
    // An existing driver is returned unchanged: connection, school form, duration and subject
    // groups passed now take no effect until AbiturFreigeben has removed it.
    if (Abitur)
        return Abitur;
    Abitur = new TAbitur(connection, fachgruppen);
    Abitur->SetzeSchulDaten(schulform, schulform == QLatin1String("WB") ? dauer : 45);
    if (FarelMessenger)
        FarelMessenger->setSchulform(schulform);
    return Abitur;
}

TAbitur *AbiturErzeugen(db::Connection *connection, db::Connection *, const QString &schulform, double dauer)
{
    if (Abitur)
        return Abitur;
    const QMap<QString, QString> fg =
        rest::DM_REST ? TAbitur::FachgruppenAusKatalog(*rest::DM_REST) : QMap<QString, QString>();
    return AbiturErzeugen(connection, schulform, dauer, fg);
}

void AbiturFreigeben()
{
    delete Abitur;
    Abitur = nullptr;
}

void TAbitur::setMeldungsAnzeige(MeldungsAnzeige a)
{
    anzeige() = std::move(a);
}

void TAbitur::setStandardRueckfrage(Rueckfrage frage)
{
    standardRueckfrage() = std::move(frage);
}

// The instance's own question goes before the one set for all instances. With neither the answer
// is no, so ergebnisseBehalten keeps the entered results when nobody can be asked.
bool TAbitur::fragen(const QString &frage) const
{
    if (m_rueckfrage)
        return m_rueckfrage(frage);
    return standardRueckfrage() && standardRueckfrage()(frage);
}

// Maps the key of each catalogue subject to its group. An inactive table or a missing key column
// gives an empty map, and keys without a group are left out, so a later lookup of either returns
// an empty text.
QMap<QString, QString> TAbitur::FachgruppenAusKatalog(rest::TDM_REST &dm)
{
    QMap<QString, QString> out;
    db::MemTable *t = dm.mtblASDZulFaecher;
    if (!t || !t->isActive())
        return out;
    const int spalte = t->fieldIndex(QStringLiteral("schluessel"));
    if (spalte < 0)
        return out;
    for (int row = 0; row < t->recordCount(); ++row) {
        const QString key = t->rowValue(row, spalte).toString();
        const QString gruppe = dm.FachgruppeAusFach(key);
        if (!gruppe.isEmpty())
            out.insert(key, gruppe);
    }
    return out;
}

// A null connection is accepted here, and the religion codes then stay empty; setSchueler_ID and
// the operations use FCon without a test and need one. K_Religion is read once, so changes to it
// show only in a new driver.
TAbitur::TAbitur(db::Connection *connection, const QMap<QString, QString> &fachgruppen)
    : FslFG(fachgruppen), FCon(connection)
{
    FAbiSprachenfolge.setConnection(connection);
    FHeaderDone = false;
    FNameDone = false;
    FZeigeMeldungen = true;
    if (FCon) {
        m_anweisungen = std::make_unique<db::StatementCache>(*FCon);
        m_zeilenAnweisungen = TZeilenAnweisungen::derVerbindung(*FCon);
        const bool sqlite = FCon->kind() == db::DriverKind::SQLite;
        m_abiturAenderung.setNummeriert(sqlite);
        m_faecherAenderung.setNummeriert(sqlite);
    }
    db::ResultSet rs;
    if (FCon && FCon->select(QStringLiteral("select ID, StatistikKrz from K_Religion"), rs))
        for (const QVariantList &r : rs.rows)
            FslReli.insert(r.at(0).toInt(), r.at(1).toString());
}

TAbitur::~TAbitur() = default;

void TAbitur::SetzeSchulDaten(const QString &sfrm, double dauer)
{
    // m_ladeStand counts whatever can make the data loaded into the checker outdated: school data,
    // checker, subject catalogue or student. geladenenSchuelerHerstellen compares it before it
    // reuses a kept load, so any new source of loaded data has to raise it too.
    ++m_ladeStand;
    FSchulform = sfrm;
    FAbiSprachenfolge.setSchulform(sfrm);
    if (FSchulform == QLatin1String("SB"))
        FSchulform = QStringLiteral("BK");
    else if (FSchulform == QLatin1String("SG"))
        FSchulform = QStringLiteral("GY");
    if (!AbiPruefer) {
        AbiPruefer = std::make_unique<TAbiturBelegPruefer>(FSchulform);
        AbiPruefer->setAufrufendesProgramm(apTESSIL);
    }
    AbiPruefer->setDauerUnterrichtseinheit(dauer);
    m_dauer = dauer;
    aktuellenAbschnittLesen();
}

// Takes over the checker; null is ignored, so the present one is not lost. The new one gets school
// form, calling program and duration again, and the raised state keeps data loaded by the old
// checker from being restored into it.
void TAbitur::setPruefer(std::unique_ptr<TAbiturBelegPruefer> pruefer)
{
    if (!pruefer)
        return;
    ++m_ladeStand;
    AbiPruefer = std::move(pruefer);
    AbiPruefer->setSchulform(FSchulform);
    AbiPruefer->setAufrufendesProgramm(apTESSIL);
    AbiPruefer->setDauerUnterrichtseinheit(m_dauer);
}

bool TAbitur::aktuellenAbschnittLesen()
{
    // Read at every final result: the term may have changed while the program runs.
    db::ResultSet rs;
    if (!FCon ||
        !FCon->select(QStringLiteral("select SJA.ID, SJA.Jahr, SJA.Abschnitt, S.AnzahlAbschnitte from "
                                     "Schuljahresabschnitte SJA, EigeneSchule S where "
                                     "SJA.ID=S.Schuljahresabschnitts_ID"),
                      rs))
        return false;
    FSJA_ID = rs.rows.isEmpty() ? 0 : rs.rows.first().at(0).toInt();
    return true;
}

// The two tests are not opposites: an order that matches neither, such as an empty one, gives
// false.
bool TAbitur::Ist_G8G9() const
{
    return IstG8Pruefungsordnung(FPruefOrdnung) || IstG9Pruefungsordnung(FPruefOrdnung);
}

bool TAbitur::faecherLesen()
{
    db::ResultSet rs;
    if (!FCon->select(
            QStringLiteral("select ID, StatistikKrz, FachKrz, Bezeichnung, IstSprache, Unterichtssprache, "
                           "Leitfach_ID, Leitfach2_ID, Aufgabenfeld, ZeugnisBez,E1_WZE, E2_WZE, Q_WZE "
                           "from EigeneSchule_Faecher"),
            rs))
        return false;
    // The catalogue is emptied only after the query has succeeded, so a failure leaves the old one
    // usable. Replacing it ends all pointers handed out by fach.
    ++m_ladeStand;
    m_faecher.clear();
    for (const QVariantList &r : rs.rows) {
        TFachInfo f;
        f.ID = r.at(0).toInt();
        f.StatistikKrz = r.at(1).toString().trimmed();
        f.FachKrz = r.at(2).toString().trimmed();
        f.Bezeichnung = r.at(3).toString().trimmed();
        f.IstSprache = r.at(4).toString().trimmed();
        f.Unterichtssprache = r.at(5).toString().trimmed();
        f.Leitfach_ID = r.at(6).toInt();
        f.Leitfach2_ID = r.at(7).toInt();
        f.Aufgabenfeld = r.at(8).toString();
        f.ZeugnisBez = r.at(9).toString().trimmed();
        f.E1_WZE = r.at(10).toInt();
        f.E2_WZE = r.at(11).toInt();
        f.Q_WZE = r.at(12).toInt();
        f.Fachgruppe = FslFG.value(f.StatistikKrz);
        m_faecher.insert(f.ID, f);
    }
    m_faecherGelesen = true;
    return true;
}

// Answers from memory and reads the whole catalogue again when the ID is missing, so an unknown ID
// costs a query on every call. The pointer leads into m_faecher and holds only until the next such
// read, which a call for any other missing ID can cause. Null means the subject is unknown after
// that read as well.
const TFachInfo *TAbitur::fach(int id)
{
    if (m_faecherGelesen)
        if (const auto it = m_faecher.constFind(id); it != m_faecher.constEnd())
            return &*it;
    faecherLesen(); // a subject made since the last read
    const auto it = m_faecher.constFind(id);
    return it == m_faecher.constEnd() ? nullptr : &*it;
}

namespace {

// The sort key of a subject row as SQLite orders it: NULL before the numbers, equal keys in the
// order the rows came in (the student's index gives them by ID). Rows whose key is stored as
// anything but a whole number are read again in SQLite's order.
struct TSortierung
{
    qint64 wert = 0;
    bool null = false;
};

} // namespace

// Fills m_abiFaecher with the student's rows in the order of FSortierung. The rows count as
// current only once everything has succeeded, so a failure leaves an empty list that the next load
// reads again; the raised m_zeilenStand rules out a kept load that belongs to the former rows.
bool TAbitur::abiFaecherLesen()
{
    ++m_zeilenStand;
    m_abiFaecher.clear();
    m_abiFaecherAktuell = false;
    // Only the columns the driver reads: the row has many more, each of which would be converted.
    static const QString sql =
        QStringLiteral("select %1 from SchuelerAbiFaecher AF where AF.Schueler_ID=? order by FSortierung")
            .arg(AbiFaecherSpalten());
    // SQLite sorts the selected columns of every row before it hands over the first; the rows by
    // ID come straight from the student's index and are put in order here, which costs far less.
    static const QString sqlNachId =
        QStringLiteral("select %1, FSortierung from SchuelerAbiFaecher AF where AF.Schueler_ID=? order by ID")
            .arg(AbiFaecherSpalten());
    const int spalten = int(abiFaecherSpaltenListe().size());
    const bool sqlite = FCon->kind() == db::DriverKind::SQLite;
    // True while the rows are read by ID with FSortierung as an extra last column. The row
    // function drops it to false at the first key that is neither a whole number nor NULL, which
    // makes the query run a second time in the database's order.
    bool nachId = sqlite;
    std::vector<TSortierung> sortierung;
    TAbiFaecherPositionen gefunden;
    const TAbiFaecherPositionen *pos = nullptr;
    // Straight from the statement into the rows: no row of values in between.
    const auto zeile = [&](const db::Statement &st) {
        if (!pos) {
            // The rows come in the order of the select list; looked up by name only should they not.
            if (st.columnCount() == spalten + (nachId ? 1 : 0)) {
                // The positions are settled at the first row and reused for the rest. By ID a row
                // has 29 columns, the 28 of the list and FSortierung at index 28; sorted by the
                // database it has 28.
                pos = &abiFaecherPositionenDerListe();
            } else {
                gefunden = abiFaecherPositionen([&st](const QString &name) {
                    for (int i = 0; i < st.columnCount(); ++i)
                        if (st.column(i).name.compare(name, Qt::CaseInsensitive) == 0)
                            return i;
                    return -1;
                });
                pos = &gefunden;
            }
        }
        const auto wert = [&st](int i) { return i < 0 ? QString() : getrimmt(st.storedText(i)); };
        // A number the driver hands over as one is taken as it is, without a text made of it and read back.
        const auto ganzzahl = [&st](int i) {
            if (i < 0)
                return 0;
            // A number beyond the range of int becomes 0 instead of being cut to its lower bits,
            // where 4294967297 would turn into a plausible 1.
            if (qint64 n = 0; st.integer(i, n))
                return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max() ? int(n) : 0;
            const QVariant v = st.value(i);
            if (!v.isValid()) // NULL: as its (null) text would give
                return 0;
            const int typ = v.typeId();
            if (typ == QMetaType::LongLong || typ == QMetaType::Int) {
                const qlonglong n = v.toLongLong();
                return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max() ? int(n) : 0;
            }
            return v.toString().toInt();
        };
        const TAbiFaecherPositionen &p = *pos;
        TAbiFachZeile &z = m_abiFaecher.emplace_back();
        z.ID = ganzzahl(p.id);
        z.Fach_ID = ganzzahl(p.fach);
        z.AbiFach = wert(p.abiFach);
        z.KursartAllg = wert(p.kursart);
        for (int n = 1; n <= 6; ++n) {
            z.P[n] = wert(p.p[n]);
            z.S[n] = wert(p.s[n]);
            if (n >= 3) {
                z.R[n] = wert(p.r[n]);
                z.W[n] = ganzzahl(p.w[n]);
            }
        }
        z.R_FA = wert(p.rfa);
        z.P_FA = wert(p.pfa);
        // Kept as a variant because NULL has a meaning of its own: no result entered, which is not
        // the same as 0 points.
        if (p.abi >= 0)
            z.AbiPruefErgebnis = st.value(p.abi);
        if (p.mdl >= 0)
            z.MdlPruefErgebnis = st.value(p.mdl);
        if (nachId) {
            TSortierung &k = sortierung.emplace_back();
            if (!st.integer(spalten, k.wert)) {
                k.null = st.value(spalten).isNull();
                if (!k.null)
                    nachId = false; // a key of another kind: SQLite's own order
            }
        }
    };
    bool ok = FCon->forEachRow(sqlite ? sqlNachId : sql, {FS_ID}, zeile);
    // The first pass cannot be put in order here, so its rows go. pos is cleared so that the
    // columns are checked anew against a statement without the extra one; nachId is false by now,
    // so no keys are collected and the sorting below is passed over.
    if (ok && sqlite && !nachId) {
        m_abiFaecher.clear();
        pos = nullptr;
        ok = FCon->forEachRow(sql, {FS_ID}, zeile);
    } else if (ok && nachId) {
        // NULL comes before any number and two NULLs are equal, as a sort needs it. Keys 3, NULL,
        // 1 make folge 1, 2, 0.
        const auto vor = [&sortierung](size_t a, size_t b) {
            const TSortierung &x = sortierung[a], &y = sortierung[b];
            return x.null != y.null ? x.null : !x.null && x.wert < y.wert;
        };
        // Positions are sorted rather than rows, since sortierung is looked up by the original
        // position and would no longer match rows that had moved.
        std::vector<size_t> folge(m_abiFaecher.size());
        for (size_t i = 0; i < folge.size(); ++i)
            folge[i] = i;
        // A stable sort: rows of equal keys keep the order of their IDs.
        if (!std::is_sorted(folge.begin(), folge.end(), vor)) {
            std::stable_sort(folge.begin(), folge.end(), vor);
            std::vector<TAbiFachZeile> geordnet;
            geordnet.reserve(folge.size());
            for (const size_t i : folge)
                geordnet.push_back(std::move(m_abiFaecher[i]));
            m_abiFaecher = std::move(geordnet);
        }
    }
    if (!ok) {
        m_abiFaecher.clear();
        MeldungHinzu(
            QStringLiteral("Die Abiturfächer konnten nicht gelesen werden: %1").arg(FCon->lastErrorText()));
        return false;
    }
    m_abiFaecherAktuell = true;
    return true;
}

// Gives the branch only if the rated sections agree on it, otherwise "-", also when the query
// fails. With 12/2 as the current section, 12/1, 11/2 and 11/1 are compared and older ones no
// longer count; fewer earlier sections are enough, and without any row the current branch stands.
QString TAbitur::BilingualerZweigErmitteln(const QString &aktuellerZweig, int jahr, int abschnitt)
{
    const QString zweig = aktuellerZweig.trimmed();
    if (zweig.isEmpty() || zweig == QLatin1String("-"))
        return QStringLiteral("-");
    db::ResultSet rs;
    if (!FCon->select(
            QStringLiteral("select LA.BilingualerZweig, LA.Schuljahresabschnitts_ID, SJA.Jahr, "
                           "SJA.Abschnitt from SchuelerLernabschnittsdaten LA, Schuljahresabschnitte SJA "
                           "where LA.Schueler_ID=? and LA.WechselNr=0 and LA.SemesterWertung=? and "
                           "SJA.ID=LA.Schuljahresabschnitts_ID order by SJA.Jahr desc, SJA.Abschnitt "
                           "desc"),
            rs, {FS_ID, QStringLiteral("+")}))
        return QStringLiteral("-");
    // The current section and up to three earlier rated sections must carry the same branch.
    int frueher = 0;
    for (const QVariantList &r : rs.rows) {
        const int j = r.at(2).toInt(), a = r.at(3).toInt();
        // Sections later than the current term must neither count among the three nor decide. The
        // rows come newest first, so the fourth earlier one ends the loop.
        if (j > jahr || (j == jahr && a > abschnitt))
            continue;
        const bool aktuell = r.at(1).toInt() == m_schuelerAbschnitt;
        if (!aktuell && ++frueher > 3)
            break;
        if (r.at(0).toString().trimmed() != zweig)
            return QStringLiteral("-");
    }
    return zweig;
}

// Makes id the current student and reads everything the operations need. A failed part does not
// stop the others: the result is false and a message is added, while what could be read stays
// loaded.
bool TAbitur::setSchueler_ID(int id)
{
    markierungSchreiben(); // rows read anew must see it
    ++m_ladeStand;
    FS_ID = id;
    FSchuelerName.clear();
    FPruefOrdnung.clear();
    FReli_Krz.clear();
    FBLL_Art = QStringLiteral("K");
    FBLL_Punkte = 0;
    FS2_SekI_Manuell = false;
    m_schuelerAbschnitt = 0;
    // Outside a transaction a SQLite file is locked and checked for every statement: the
    // student's reads share one.
    std::optional<db::Transaction> lesen;
    if (FCon->kind() == db::DriverKind::SQLite && !FCon->inTransaction())
        lesen.emplace(*FCon);
    bool ok = true;
    db::ResultSet rs;
    // The student with the section of his current term (its bilingual branch with the term's year
    // and half) and his Abitur row in one statement. "+0": without table statistics SQLite would
    // take the term's index and scan a whole term instead of the student's few sections.
    bool abiturGelesen = false;
    if (FCon->select(
            QStringLiteral("select S.ID, S.Name, S.Vorname, S.Religion_ID, S.Schuljahresabschnitts_ID, "
                           "A.PruefOrdnung, A.WechselNr, A.BilingualerZweig, SJA.ID, SJA.Jahr, SJA.Abschnitt, "
                           "AB.ID, AB.BLL_Art, AB.BLL_Punkte, AB.FS2_SekI_Manuell from Schueler S "
                           "join SchuelerLernabschnittsdaten A on A.Schueler_ID=S.ID and "
                           "A.Schuljahresabschnitts_ID+0=S.Schuljahresabschnitts_ID "
                           "left join Schuljahresabschnitte SJA on SJA.ID=A.Schuljahresabschnitts_ID "
                           "left join SchuelerAbitur AB on AB.Schueler_ID=S.ID where S.ID=:ID"),
            rs, QVariantMap{{QStringLiteral("ID"), id}})) {
        QString name, vorname;
        int reli = 0;
        FBilingual = QStringLiteral("-");
        if (!rs.rows.isEmpty()) {
            const QVariantList &r = rs.rows.first();
            name = r.at(1).toString();
            vorname = r.at(2).toString();
            reli = r.at(3).toInt();
            m_schuelerAbschnitt = r.at(4).toInt();
            FPruefOrdnung = r.at(5).toString();
            // The branch of the section with the lowest change number (NULL first, as sorting does).
            const QVariantList *bil = &r;
            // One term can have several sections with different change numbers. Only a smaller
            // number replaces the choice and nothing replaces NULL, so 2, 0, 1 ends at 0 and equal
            // numbers keep the first row.
            for (const QVariantList &z : rs.rows) {
                const QVariant &nr = z.at(6), &bisher = bil->at(6);
                if (!bisher.isNull() && (nr.isNull() || nr.toInt() < bisher.toInt()))
                    bil = &z;
            }
            // Column 8 is the ID of the joined term; NULL means the join found none, so there is
            // no year and half to compare with and the branch stays "-".
            if (!bil->at(8).isNull())
                FBilingual = BilingualerZweigErmitteln(bil->at(7).toString(), bil->at(9).toInt(), bil->at(10).toInt());
            if (!r.at(11).isNull()) {
                FBLL_Art = r.at(12).toString().trimmed();
                if (FBLL_Art.isEmpty())
                    FBLL_Art = QStringLiteral("K");
                FBLL_Punkte = r.at(13).toInt();
                FS2_SekI_Manuell = r.at(14).toString() == QLatin1String("+");
            }
            abiturGelesen = true;
        }
        FSchuelerName = name + QStringLiteral(", ") + vorname;
        if (reli > 0)
            FReli_Krz = FslReli.value(reli);
    } else {
        ok = false;
    }
    // Without a section of the current term the Abitur row is read on its own.
    if (!abiturGelesen) {
        if (FCon->select(QStringLiteral("select BLL_Art, BLL_Punkte, FS2_SekI_Manuell from SchuelerAbitur "
                                        "where Schueler_ID=:S_ID"),
                         rs, QVariantMap{{QStringLiteral("S_ID"), id}})) {
            if (!rs.rows.isEmpty()) {
                const QVariantList &r = rs.rows.first();
                FBLL_Art = r.at(0).toString().trimmed();
                if (FBLL_Art.isEmpty())
                    FBLL_Art = QStringLiteral("K");
                FBLL_Punkte = r.at(1).toInt();
                FS2_SekI_Manuell = r.at(2).toString() == QLatin1String("+");
            }
        } else {
            ok = false;
        }
    }
    QString fehler;
    if (!FAbiSprachenfolge.Laden(id, &fehler))
        ok = false;
    if (!FS2_SekI_Manuell)
        FS2_SekI_Manuell = FAbiSprachenfolge.SprachnachweisVorhanden();
    if (!abiFaecherLesen())
        ok = false;
    if (lesen)
        lesen->commit();
    // Has to follow Laden, because Hinzu leaves the grades of a language that is already there and
    // adds only the subject ID. A language met here first gets its start from the digit in its
    // code, since no grade texts are passed; without such a digit it is not added.
    for (const TAbiFachZeile &z : m_abiFaecher) {
        const TFachInfo *f = fach(z.Fach_ID);
        if (f && f->IstSprache == QLatin1String("+"))
            FAbiSprachenfolge.Hinzu(z.Fach_ID, f->StatistikKrz, f->FachKrz, QString(), QString(), QString());
    }
    // When messages are shown at once, each student starts with an empty list. Otherwise they
    // gather over several students, and only the name block is written again.
    if (FZeigeMeldungen) {
        FslMsg.clear();
        FHeaderDone = false;
    }
    FNameDone = false;
    if (!ok)
        MeldungHinzu(
            QStringLiteral("Die Daten der Schülerin / des Schülers %1 konnten nicht vollständig gelesen "
                           "werden: %2")
                .arg(id)
                .arg(fehler.isEmpty() ? FCon->lastErrorText() : fehler));
    return ok;
}

// Works out the course type of one half-year, empty where no points entry stands. LK holds from
// half-year 3; before that it is treated like GK, so an LK with "S" is GKS in half-year 1 and LK
// in 3. ZK, PJK and VTF pass unchanged, other types become GKM, and "AT" in place of points
// overrides the type from half-year 3 on.
QString TAbitur::KursartAusAbschnitt(const TAbiFachZeile &z, int n) const
{
    if (z.P[n].isEmpty())
        return QString();
    // Asked six times per subject row of every load: the short keys are compared inline.
    const QString &k = z.KursartAllg;
    const QString &so = z.S[n];
    // "GK" with the written/oral letter, without a new text for the two usual letters.
    const auto gk = [&so]() -> QString {
        static const QString gks = QStringLiteral("GKS"), gkm = QStringLiteral("GKM");
        if (gleich(so, "S"))
            return gks;
        if (gleich(so, "M"))
            return gkm;
        return QStringLiteral("GK") + so;
    };
    const bool eigene = gleich(k, "ZK") || gleich(k, "PJK") || gleich(k, "VTF");
    QString ka;
    if (n <= 2) {
        if (gleich(k, "LK") || gleich(k, "GK"))
            ka = gk();
        else if (eigene)
            ka = k;
        else
            ka = QStringLiteral("GKM");
    } else {
        if (gleich(k, "LK"))
            ka = k;
        else if (gleich(k, "GK"))
            ka = gk();
        else if (eigene)
            ka = k;
        else
            ka = QStringLiteral("GKM");
        if (gleich(z.P[n], "AT"))
            ka = QStringLiteral("AT");
    }
    return ka;
}

// Puts the kept load back into the checker if student, catalogue, rows and their number are
// unchanged since. The marks are taken from the rows instead, because KurseMarkieren writes them
// there after the load, without raising m_zeilenStand.
bool TAbitur::geladenenSchuelerHerstellen()
{
    if (!m_geladen || m_geladenBeiStand != m_ladeStand || m_geladenBeiZeilen != m_zeilenStand ||
        m_geladeneZeilen != m_abiFaecher.size())
        return false;
    std::vector<TFachMarken> marken(m_abiFaecher.size());
    for (size_t i = 0; i < m_abiFaecher.size(); ++i) {
        const TAbiFachZeile &z = m_abiFaecher[i];
        for (int n = 3; n <= 6; ++n)
            marken[i].m[n] = gleich(z.R[n], "+");
        marken[i].fa = gleich(z.R_FA, "+") && !z.P_FA.isEmpty();
    }
    // Taken up once: an operation after this one loads anew.
    const bool ok = AbiPruefer->GeladenenSchuelerHerstellen(std::move(*m_geladen), marken);
    m_geladen.reset();
    return ok;
}

// Hands the student to the checker: from the kept load where that still fits, otherwise row by
// row, followed by the data on the whole student. False means that the rows could not be read.
// With behalten the finished load is kept for the next operation.
bool TAbitur::SchuelerdatenLaden(bool behalten)
{
    // Shared only outside an operation or in one that changes the rows alike in memory: any other
    // may have written them before it loads.
    const bool geteilt = m_abiFaecherAktuell && (!m_laeuft || m_schreibtAuchZeilen);
    // Marking and admission change rows and database alike and can go on with the rows in memory.
    // MuendlichePruefungen writes by statement only, so its load reads the rows again.
    if (!geteilt) {
        // Rows read anew must see what the operation changed so far (a failed write ends it later).
        aenderungenSchreiben();
        if (!abiFaecherLesen())
            m_geladen.reset();
    }
    // The admission right after the marking loads what the marking loaded, but for the marks.
    if (m_abiFaecherAktuell && geladenenSchuelerHerstellen())
        return true;
    m_geladen.reset();
    const quint64 stand = m_ladeStand;
    AbiPruefer->Initialisieren(FBLL_Art.isEmpty() ? QLatin1Char('K') : FBLL_Art.at(0), FBLL_Punkte);
    AbiPruefer->setPruefungsOrdnung(FPruefOrdnung);
    if (!m_abiFaecherAktuell)
        return false;
    bool sportAttest = false;
    // Filled only by a full load; after a restored one they still hold the values of the load
    // before, which ZulassungPruefen then writes. With several rows that have a number in P_FA the
    // last one counts.
    FFA_Fach.clear();
    FFA_Punkte = 0;
    // Stands in for a subject missing from the catalogue, so that its row still reaches the
    // checker, with empty codes.
    const TFachInfo leer;
    for (const TAbiFachZeile &z : m_abiFaecher) {
        const TFachInfo *f = fach(z.Fach_ID);
        if (!f)
            f = &leer;
        if (!z.P_FA.isEmpty()) {
            bool ok = false;
            const int p = z.P_FA.toInt(&ok);
            if (ok) {
                FFA_Punkte = p;
                FFA_Fach = f->ZeugnisBez;
            }
        }
        TFachDaten d;
        d.fach_id = z.Fach_ID;
        d.statkrz = f->StatistikKrz;
        d.internkrz = f->FachKrz;
        d.fachname = f->Bezeichnung;
        d.fsprache = f->IstSprache;
        d.usprache = f->Unterichtssprache;
        d.aufgabenfeld = f->Aufgabenfeld;
        auto leitfach = [this](int id) {
            const TFachInfo *l = id > 0 ? fach(id) : nullptr;
            return l ? l->FachKrz : QString();
        };
        // A lead subject not read yet reads the catalogue anew, which leaves f pointing nowhere.
        const int leitfach2 = f->Leitfach2_ID;
        d.leitfach1 = leitfach(f->Leitfach_ID);
        d.leitfach2 = leitfach(leitfach2);
        if (f != &leer) {
            f = fach(z.Fach_ID);
            if (!f)
                f = &leer;
        }
        d.fachgruppe = f != &leer ? f->Fachgruppe : FslFG.value(d.statkrz);
        bool abifachOk = false; // as zahl reads it, without the text going through a variant
        d.abifach = QStringView(z.AbiFach).trimmed().toInt(&abifachOk);
        if (!abifachOk)
            d.abifach = 0;
        if (gleich(d.fsprache, "+")) {
            d.sprfolge = FAbiSprachenfolge.ReihenfolgeVon(d.statkrz);
            d.beginn_jg = QString::number(FAbiSprachenfolge.BeginnJGVon(d.statkrz));
        }
        for (int n = 1; n <= 6; ++n)
            d.ka[n] = KursartAusAbschnitt(z, n);
        if (gleich(d.statkrz, "SP") || gleich(d.statkrz, "S3") || gleich(d.statkrz, "S4")) {
            sportAttest = false;
            for (int n = 3; n <= 6; ++n)
                sportAttest = sportAttest || gleich(z.P[n], "AT");
        }
        d.E1_WStd = f->E1_WZE;
        d.E2_WStd = f->E2_WZE;
        d.Q_WStd = f->Q_WZE;
        for (int n = 3; n <= 6; ++n) {
            d.pkt[n] = z.P[n];
            d.m[n] = gleich(z.R[n], "+");
            d.w[n] = z.W[n];
        }
        d.m_fa = gleich(z.R_FA, "+");
        d.pkt_fa = z.P_FA;
        AbiPruefer->FachHinzu(d);
        // Only 1 to 4 are exam subjects. A result that is not entered goes in as -1, so that it
        // differs from 0 points.
        if (d.abifach >= 1 && d.abifach <= 4)
            AbiPruefer->AbiturdatenHinzu(z.Fach_ID, d.abifach,
                                         z.AbiPruefErgebnis.isNull() ? -1 : z.AbiPruefErgebnis.toInt(),
                                         z.MdlPruefErgebnis.isNull() ? -1 : z.MdlPruefErgebnis.toInt());
    }
    const TAbiSprachenfolge &s = FAbiSprachenfolge;
    AbiPruefer->SetzeSchuelerdaten(FS_ID, FS2_SekI_Manuell, s.Sek1Sprachen(), s.Sek1Sprachen5bis7(),
                                   s.Sek1Sprachen8und9(), s.Sek1SprachFaecher5bis7(),
                                   s.Sek1SprachFaecher8und9(), FBilingual,
                                   FSchulform == QLatin1String("WB") ? s.SprachnachweisVorhanden() : false,
                                   sportAttest, s.LateinBeginnJG());
    AbiPruefer->SetzeWeitereSchuelerdaten(FReli_Krz);
    // Kept only for an operation that others follow; a subject read anew during the load (a new
    // subject) leaves rows loaded from the old catalogue.
    if (behalten && m_ladeStand == stand) {
        m_geladen = AbiPruefer->GeladenenSchuelerSichern();
        m_geladenBeiStand = m_ladeStand;
        m_geladenBeiZeilen = m_zeilenStand;
        m_geladeneZeilen = m_abiFaecher.size();
    }
    return true;
}

// ---------------------------------------------------------------- messages

void TAbitur::MeldungHinzu(const QString &zeile)
{
    if (!zeile.isEmpty())
        FslMsg << zeile;
}

// The notice opens a message list once, the name block comes once per student. The two flags
// remember that, so each operation may call this before its first message without repeating
// anything.
void TAbitur::MeldungsKopfSchreiben()
{
    if (!FHeaderDone) {
        FslMsg << QStringLiteral("Wichtiger Hinweis:")
               << QStringLiteral(
                      "Über die Gesamtqualifikation und damit über die Abiturzulassung entscheidet")
               << QStringLiteral("ausschließlich der zentrale Abiturausschuss (ZAA).")
               << QStringLiteral("Dieses Programm liefert nur einen Vorschlag für die Beratung des ZAA.");
        FHeaderDone = true;
    }
    if (!FNameDone) {
        if (!FslMsg.isEmpty())
            FslMsg << QString();
        FslMsg << FSchuelerName << QString(72, QLatin1Char('='));
        FslMsg << (FPruefOrdnung.isEmpty()
                       ? QStringLiteral("Prüfungsordnung: Keine Prüfungsordnung zugewiesen")
                       : QStringLiteral("Prüfungsordnung: ") + FPruefOrdnung);
        FNameDone = true;
    }
}

// The list is emptied even if no display is set, so unseen messages do not pile up. With both
// flags cleared the next list starts with the notice and the name again.
void TAbitur::MeldungenZeigen()
{
    if (!FslMsg.isEmpty() && anzeige())
        anzeige()(FslMsg, kMeldungsTitel);
    FslMsg.clear();
    FHeaderDone = false;
    FNameDone = false;
}

// ---------------------------------------------------------------- writing

bool TAbitur::beginnen()
{
    // Comes before any field is reset, so that a second operation is turned away without touching
    // the state of the running one.
    if (m_laeuft) {
        MeldungHinzu(
            QStringLiteral("Eine Abiturberechnung läuft bereits; bitte warten Sie, bis sie beendet ist."));
        return false;
    }
    // Another operation than the admission of the same action comes after the marking's write.
    if (!m_zulassungDerAktion)
        markierungSchreiben();
    // Set only after markierungSchreiben, which runs an operation of its own through beginnen and
    // beenden and would be refused otherwise.
    m_laeuft = true;
    m_schreibtAuchZeilen = false;
    m_schreibfehler = false;
    m_geschriebenInOperation = false;
    // The admission of the same action goes on from the marking's changes.
    if (!m_markierungAusstehend) {
        m_abiturAenderung.auswaehlen(QStringLiteral("Schueler_ID"), FS_ID);
        m_faecherAenderung.auswaehlen(QStringLiteral("Schueler_ID"), FS_ID);
    }
    m_schreibfehlerText.clear();
    // Inside a caller's transaction (a trial run, a benchmark) the caller commits or rolls back.
    m_eigeneTransaktion = !FCon->inTransaction();
    // A marking whose write waits for the admission begins its transaction only should it write.
    m_beginnAusstehend = m_eigeneTransaktion && m_zulassungFolgt;
    if (m_eigeneTransaktion && !m_beginnAusstehend && !FCon->begin()) {
        MeldungHinzu(QStringLiteral("Datenbankfehler: %1").arg(FCon->lastErrorText()));
        m_laeuft = false;
        return false;
    }
    return true;
}

// Both sets are tried in any case: schreiben stands before abitur in the last line, so a failed
// first set does not skip the call. After an error ausfuehren lets nothing more through, so
// nothing of the second set is stored then.
bool TAbitur::aenderungenSchreiben()
{
    const auto ausfuehrer = [this](const TZeilenUpdate::Anweisung &anweisung, const QVariantList &werte) {
        return ausfuehren(anweisung, werte);
    };
    const bool abitur = m_abiturAenderung.schreiben(ausfuehrer);
    return m_faecherAenderung.schreiben(ausfuehrer) && abitur;
}

// Must be called on every path after a successful beginnen and returns whether the changes hold or
// were handed over. The operation's own transaction is committed or rolled back; in a caller's
// transaction neither happens, and the result only tells whether the statements ran.
bool TAbitur::beenden(bool schreiben)
{
    // Hands the changes over instead of writing them, provided the admission is announced, writing
    // is wanted and no statement has run or failed. The copies are for markierungSchreiben, should
    // the admission fail; the two sets themselves stay filled, and the admission's beginnen leaves
    // them so.
    if (m_zulassungFolgt && schreiben && !m_schreibfehler && !m_geschriebenInOperation) {
        // Nothing written yet: the admission that follows writes it together with its own.
        m_markierungAbitur = m_abiturAenderung;
        m_markierungFaecher = m_faecherAenderung;
        m_markierungAusstehend = true;
        m_markierungFuer = FS_ID;
        m_beginnAusstehend = false;
        m_laeuft = false;
        return true;
    }
    // Has to come before the branches below, as it may begin the delayed transaction or record an
    // error, and they depend on both.
    if (schreiben && !m_schreibfehler)
        aenderungenSchreiben();
    m_abiturAenderung.verwerfen();
    m_faecherAenderung.verwerfen();
    bool ok = false;
    if (m_beginnAusstehend) {
        // No statement ran, so no transaction was begun.
        m_beginnAusstehend = false;
        ok = schreiben && !m_schreibfehler;
    } else if (!m_eigeneTransaktion) {
        ok = schreiben && !m_schreibfehler;
    } else if (schreiben && !m_schreibfehler) {
        // A failed commit is turned into a write error, so that the transaction is rolled back and
        // the user gets the message below.
        ok = FCon->commit();
        if (!ok) {
            m_schreibfehler = true;
            m_schreibfehlerText = FCon->lastErrorText();
            FCon->rollback();
        }
    } else {
        FCon->rollback();
    }
    if (m_schreibfehler)
        MeldungHinzu(
            QStringLiteral("Datenbankfehler, es wurde nichts gespeichert: %1").arg(m_schreibfehlerText));
    // The rows in memory still match the database only if the changes were stored and the
    // operation made them in both places; otherwise the next load reads them again.
    if (!ok || !m_schreibtAuchZeilen)
        m_abiFaecherAktuell = false;
    // The admission's write took the marking's changes along; committed, or inside the caller's
    // transaction, they stay.
    if (m_markierungAusstehend && (ok || (!m_eigeneTransaktion && m_geschriebenInOperation)))
        m_markierungAusstehend = false;
    m_laeuft = false;
    return ok;
}

// Stores the marking that was held back for an admission, as an operation of its own; true if none
// waits. The flag falls first, so that beginnen neither calls this again nor keeps the present
// sets: it selects them anew, and the copies are put in afterwards.
bool TAbitur::markierungSchreiben()
{
    if (!m_markierungAusstehend)
        return true;
    m_markierungAusstehend = false;
    const bool abiFaecherAktuell = m_abiFaecherAktuell;
    if (!beginnen())
        return false;
    m_schreibtAuchZeilen = true;
    m_abiturAenderung = m_markierungAbitur;
    m_faecherAenderung = m_markierungFaecher;
    // The rows in memory stay the marking's unless a failed admission dropped them.
    const bool ok = beenden(true);
    m_abiFaecherAktuell = abiFaecherAktuell && ok;
    return ok;
}

// Marks the courses and checks the admission as one action, with one write and, for the same
// student, at most one question about entered results. weiter runs in between and stops the
// admission by returning false. The result is that of the marking and its storing; a failed
// admission does not change it.
bool TAbitur::KurseMarkierenUndZulassungPruefen(bool gruppe, const std::function<bool()> &weiter)
{
    m_zulassungFolgt = true;
    m_aktionsAntwort = -1;
    const bool markiert = KurseMarkieren();
    m_zulassungFolgt = false;
    // The messages as the marking leaves them (those it has shown are gone).
    m_meldungenDerMarkierung = {FslMsg, FHeaderDone, FNameDone};
    if (markiert && (!weiter || weiter())) {
        // A student loaded anew in weiter has had the marking written first.
        m_zulassungDerAktion = m_markierungAusstehend && m_markierungFuer == FS_ID;
        ZulassungPruefen(gruppe);
        m_zulassungDerAktion = false;
    }
    m_aktionsAntwort = -1;
    // A marking that cannot be stored ends as the marking alone ends then: with its own messages
    // and the error, without the admission's, which it would not have reached.
    const qsizetype vorher = FslMsg.size();
    // Nothing waits here if the admission has written the marking along with its own changes. If
    // it failed, was stopped or was not reached, a marking still held back is written now on its
    // own.
    if (markierungSchreiben())
        return markiert;
    // From vorher on stands what the failed write added. Put behind the marking's saved messages,
    // it replaces the list that holds the admission's.
    FslMsg = m_meldungenDerMarkierung.zeilen + FslMsg.mid(vorher);
    FHeaderDone = m_meldungenDerMarkierung.kopf;
    FNameDone = m_meldungenDerMarkierung.name;
    if (FZeigeMeldungen)
        MeldungenZeigen();
    return false;
}

// Every writing statement of an operation passes here. After the first error the rest are refused,
// so that the operation fails as a whole; a delayed transaction is begun at the first statement,
// which keeps an operation without writes free of one.
bool TAbitur::schreibenBeginnen()
{
    if (m_schreibfehler)
        return false;
    if (m_beginnAusstehend) {
        m_beginnAusstehend = false;
        if (!FCon->begin()) {
            m_eigeneTransaktion = false; // none to end
            m_schreibfehler = true;
            m_schreibfehlerText = FCon->lastErrorText();
            return false;
        }
    }
    m_geschriebenInOperation = true;
    return true;
}

// Callers need not look at the result: the first error is recorded, later statements are refused,
// and beenden reports it and fails.
bool TAbitur::ausfuehren(const QString &sql, const QVariantList &params)
{
    if (!schreibenBeginnen())
        return false;
    if (FCon->execute(sql, params))
        return true;
    m_schreibfehler = true;
    m_schreibfehlerText = FCon->lastErrorText();
    return false;
}

bool TAbitur::ausfuehren(const TZeilenUpdate::Anweisung &anweisung, const QVariantList &params)
{
    if (!schreibenBeginnen())
        return false;
    if (m_zeilenAnweisungen->ausfuehren(anweisung, params, m_schreibfehlerText))
        return true;
    m_schreibfehler = true;
    return false;
}

// Takes the checker's messages over and clears them there, so they are not listed twice. The
// callers follow it with beenden(false), on which its closing sentence relies.
void TAbitur::nichtVerfuegbar()
{
    for (const QString &m : AbiPruefer->Meldungen())
        MeldungHinzu(m);
    AbiPruefer->MeldungenLeeren();
    MeldungHinzu(QStringLiteral("Für diese Schülerin / diesen Schüler wurde nichts gespeichert."));
}

// True if entered exam results exist and are to stay. Called before beginnen, so that the
// operation's own transaction is not open while the question waits for an answer.
bool TAbitur::ergebnisseBehalten()
{
    // The rows the operation is about to share hold the answer; otherwise the database does.
    bool eingetragen = false;
    if (m_abiFaecherAktuell && !m_laeuft)
        eingetragen = std::any_of(m_abiFaecher.begin(), m_abiFaecher.end(), [](const TAbiFachZeile &z) {
            return !z.AbiPruefErgebnis.isNull() || !z.MdlPruefErgebnis.isNull();
        });
    else
        eingetragen =
            FCon->scalar(QStringLiteral("select count(*) from SchuelerAbiFaecher where Schueler_ID=? and "
                                        "(AbiPruefErgebnis is not null or MdlPruefErgebnis is not "
                                        "null)"),
                         {FS_ID})
                .toInt() > 0;
    if (!eingetragen)
        return false;
    const QString behalten =
        QStringLiteral("Die eingetragenen Ergebnisse der Abiturprüfung wurden beibehalten.");
    bool loeschen = false;
    bool gemeldet = false;
    if (m_gruppenlauf) {
        // -1 means not asked yet. The first student with results brings up the question, and the
        // answer then holds for the whole group run.
        if (m_gruppenAntwort < 0)
            m_gruppenAntwort = fragen(QStringLiteral("Für einige der gewählten Schülerinnen und Schüler sind "
                                                     "bereits Ergebnisse der Abiturprüfung eingetragen. "
                                                     "Sollen diese Ergebnisse bei der Neuberechnung gelöscht "
                                                     "werden?"))
                                   ? 1
                                   : 0;
        loeschen = m_gruppenAntwort == 1;
    } else if (m_aktionsAntwort >= 0 && m_aktionsAntwortFuer == FS_ID) {
        // the admission of a marking's action: the user has answered for both
        loeschen = m_aktionsAntwort == 1;
        gemeldet = FslMsg.contains(behalten);
    } else {
        loeschen = fragen(QStringLiteral("Für %1 sind bereits Ergebnisse der Abiturprüfung "
                                         "eingetragen. Sollen diese Ergebnisse bei der "
                                         "Neuberechnung gelöscht werden?")
                              .arg(FSchuelerName));
        if (m_zulassungFolgt) {
            m_aktionsAntwort = loeschen ? 1 : 0;
            m_aktionsAntwortFuer = FS_ID;
        }
    }
    if (!loeschen && !gemeldet)
        MeldungHinzu(behalten);
    return !loeschen;
}

// Clears the results of earlier computations, in the rows in memory and in the change sets alike,
// since SchuelerdatenLaden then works with those rows instead of reading them. The marking passes
// mitMarken; the admission must not, because it works from the marks.
void TAbitur::AbiturdatenZuruecksetzen(bool mitMarken, bool ergebnisseLoeschen)
{
    // Written when the operation ends, together with what it computes (see beenden).
    static const QStringList abitur = spaltenNamen(
        {"Zugelassen", "SummeGK", "SummeLK", "PruefungBestanden", "Note", "GesamtPunktzahl", "Notensprung",
         "FehlendePunktzahl", "AnzRelLK", "AnzRelGK", "AnzDefLK", "AnzDefGK", "SummenOK", "Kurse_I",
         "Punktsumme_I", "Defizite_I", "LK_Defizite_I", "Durchschnitt_I", "Punktsumme_II", "Defizite_II",
         "LK_Defizite_II", "FA_Punkte", "FA_Fach", "Schuljahresabschnitts_ID"});
    static const QStringList ergebnisse = spaltenNamen({"AbiPruefErgebnis", "MdlPruefErgebnis"});
    static const QStringList leeren = spaltenNamen({"Zwischenstand", "MdlPruefFolge", "AbiErgebnis"});
    static const QStringList pruefungen =
        spaltenNamen({"MdlPflichtPruefung", "MdlFreiwPruefung", "MdlBestPruefung"});
    static const QStringList zulassung = spaltenNamen({"Durchschnitt", "Zulassung"});
    static const QStringList marken = spaltenNamen({"R12_1", "R12_2", "R13_1", "R13_2", "R_FA"});
    m_abiturAenderung.setzeAlle(abitur, QVariant());
    // A cleared mark is "-" and not NULL: AktuelleKurszahlErmitTeln counts every value other than
    // "-" as marked.
    const QString minus = QStringLiteral("-");
    for (TAbiFachZeile &z : m_abiFaecher) {
        if (mitMarken) {
            for (int n = 3; n <= 6; ++n)
                z.R[n] = minus;
            z.R_FA = minus;
        }
        if (ergebnisseLoeschen) {
            // Raised only if a result really goes: a kept load would still contain it. Without any
            // result the admission can go on using the marking's load.
            if (!z.AbiPruefErgebnis.isNull() || !z.MdlPruefErgebnis.isNull())
                ++m_zeilenStand;
            z.AbiPruefErgebnis = z.MdlPruefErgebnis = QVariant();
        }
    }
    TZeilenUpdate &faecher = m_faecherAenderung;
    const auto setzen = [&faecher](const QStringList &spalten, const QVariant &wert) {
        faecher.setzeAlle(spalten, wert);
    };
    if (ergebnisseLoeschen)
        setzen(ergebnisse, QVariant());
    setzen(leeren, QVariant());
    setzen(pruefungen, minus);
    if (mitMarken) {
        setzen(zulassung, QVariant());
        setzen(marken, minus);
    }
}

// Works out no changes of its own and therefore runs without beginnen and beenden. The result
// follows FehlerVorhanden, not the list of messages.
bool TAbitur::BelegungPruefen()
{
    MeldungsKopfSchreiben();
    AbiPruefer->setFuerAbitur(true);
    if (!SchuelerdatenLaden())
        return false;
    AbiPruefer->BelegpruefungFuerAbitur();
    if (!AbiPruefer->BelegungsMeldungen().isEmpty()) {
        MeldungHinzu(QStringLiteral("Belegungsfehler:"));
        for (const QString &m : AbiPruefer->BelegungsMeldungen())
            MeldungHinzu(m);
    } else {
        MeldungHinzu(QStringLiteral("Keine Belegungsfehler"));
    }
    return !AbiPruefer->FehlerVorhanden();
}

// Chooses the courses that count and stores them as marks. The old marks are reset first, and that
// reset is stored even when occupancy errors end the marking or no new marks are written; if
// loading or choosing fails, nothing is stored and the old marks stay in the database.
bool TAbitur::KurseMarkieren()
{
    const bool loeschen = !ergebnisseBehalten();
    if (!beginnen())
        return false;
    m_schreibtAuchZeilen = true;
    if (FZeigeMeldungen) {
        FHeaderDone = false;
        FNameDone = false;
    }
    MeldungsKopfSchreiben();
    AbiturdatenZuruecksetzen(true, loeschen);
    AbiPruefer->setFuerAbitur(true);
    if (!SchuelerdatenLaden(true)) {
        beenden(false);
        return false;
    }
    AbiPruefer->BelegpruefungFuerAbitur();
    if (!AbiPruefer->BelegungsMeldungen().isEmpty()) {
        MeldungHinzu(QStringLiteral("Belegungsfehler:"));
        for (const QString &m : AbiPruefer->BelegungsMeldungen())
            MeldungHinzu(m);
    } else if (!FZeigeMeldungen) {
        MeldungHinzu(QStringLiteral("Keine Belegungsfehler"));
    }
    const bool bk = FSchulform == QLatin1String("BK");
    const bool erlaubt = !AbiPruefer->FehlerVorhanden() || FBelegungSFehlerIgnorieren;
    // BK goes on to mark in spite of occupancy errors, but this flag makes ZulassungPruefen write
    // "-" for the student whose ID is kept with it.
    FKeineZulassung_BK = bk && !erlaubt;
    m_keineZulassungSchueler = FS_ID;
    if (!bk && !erlaubt) {
        beenden(true);
        if (FZeigeMeldungen)
            MeldungenZeigen();
        return false;
    }
    if (!AbiPruefer->KurseMarkieren()) {
        nichtVerfuegbar();
        beenden(false);
        if (FZeigeMeldungen)
            MeldungenZeigen();
        return false;
    }
    if (AbiPruefer->BilingualesSachfachBelegt())
        MeldungHinzu(QStringLiteral("Es wurde ein bilinguales Fach belegt. In diesem Fall muss das Ergebnis "
                                    "unbedingt überprüft werden, da eine fehlerfreie Auswahl der günstigsten "
                                    "Kursnoten nicht immer möglich ist."));
    bool schreiben = true;
    if (AbiPruefer->Abbruch()) {
        for (const QString &m : AbiPruefer->Meldungen())
            MeldungHinzu(m);
        // After an abort aeLKDefiziteI rules out new marks; otherwise FBelegungSFehlerIgnorieren
        // decides. BK overrides both below.
        schreiben = AbiPruefer->AbiturErgebnisse().Ergebnisse.contains(aeLKDefiziteI)
                        ? false
                        : FBelegungSFehlerIgnorieren;
    }
    if (bk)
        schreiben = true;
    bool ergebnis = false;
    if (schreiben) {
        // These forms find a subject by StatistikKrz, the others by FachKrz. Only the second
        // lookup fills mfa, so with the first R_FA ends as "-".
        const bool nachStatKrz = FSchulform == QLatin1String("GY") || FSchulform == QLatin1String("GE") ||
                                 FSchulform == QLatin1String("WB");
        // Column names come from this fixed list only; the values are bound. They go with the reset.
        static const QStringList spalten = spaltenNamen({"R12_1", "R12_2", "R13_1", "R13_2"});
        static const QString rFa = QStringLiteral("R_FA");
        TZeilenUpdate &marken = m_faecherAenderung;
        for (TAbiFachZeile &z : m_abiFaecher) {
            const TFachInfo *f = fach(z.Fach_ID);
            if (!f)
                continue;
            bool m[7] = {};
            bool mfa = false;
            const bool bekannt =
                nachStatKrz ? AbiPruefer->MarkierungenHolenStatKrz(f->StatistikKrz, m[3], m[4], m[5], m[6])
                            : AbiPruefer->MarkierungenHolenInternKrz(f->FachKrz, m[3], m[4], m[5], m[6], mfa);
            if (!bekannt)
                continue;
            // Half-years without points keep the "-" of the reset. The column list starts at
            // half-year 3, so n = 4 takes spalten[1], R12_2. Row and change set get the same
            // value, as the admission goes on from the rows in memory.
            for (int n = 3; n <= 6; ++n)
                if (!z.P[n].isEmpty()) {
                    z.R[n] = m[n] ? QStringLiteral("+") : QStringLiteral("-");
                    marken.setze(z.ID, spalten[n - 3], z.R[n]);
                }
            if (!z.P_FA.isEmpty()) {
                z.R_FA = mfa ? QStringLiteral("+") : QStringLiteral("-");
                marken.setze(z.ID, rFa, z.R_FA);
            }
        }
        ergebnis = true;
    }
    if (!beenden(true))
        ergebnis = false;
    if (FZeigeMeldungen && (AbiPruefer->Abbruch() || AbiPruefer->FehlerVorhanden()))
        MeldungenZeigen();
    return ergebnis;
}

void TAbitur::ZulassungPruefen(bool gruppe)
{
    const bool loeschen = !ergebnisseBehalten();
    if (!beginnen())
        return;
    m_schreibtAuchZeilen = true;
    MeldungsKopfSchreiben();
    AbiturdatenZuruecksetzen(false, loeschen);
    AbiPruefer->setFuerAbitur(true);
    AbiPruefer->setAbbruch(false);
    if (!SchuelerdatenLaden()) {
        beenden(false);
        return;
    }
    if (FSchulform != QLatin1String("WB") && !AbiPruefer->MarkierungenPruefen()) {
        nichtVerfuegbar();
        beenden(false);
        return;
    }
    if (!gruppe && !AbiPruefer->Meldungen().isEmpty()) {
        for (const QString &m : AbiPruefer->Meldungen())
            MeldungHinzu(m);
        AbiPruefer->MeldungenLeeren();
        if (FZeigeMeldungen)
            MeldungenZeigen();
    }
    bool zugelassen = false;
    if (!AbiPruefer->Abbruch() || FBelegungSFehlerIgnorieren) {
        if (!AbiPruefer->Block_I_Berechnen()) {
            nichtVerfuegbar();
            beenden(false);
            return;
        }
        zugelassen = AbiPruefer->AbiturErgebnisse().Ergebnisse.contains(aeZugelassen);
    }
    QString wert = zugelassen ? QStringLiteral("+") : QStringLiteral("-");
    // The flag outlives the marking that set it, so it counts only for the student it was set for.
    if (FKeineZulassung_BK && m_keineZulassungSchueler == FS_ID)
        wert = QStringLiteral("-");
    if (!FZeigeMeldungen)
        MeldungHinzu(zugelassen ? QStringLiteral("Zur Abiturprüfung zugelassen")
                                : QStringLiteral("Zur Abiturprüfung nicht zugelassen"));
    const TAbiturRec &e = AbiPruefer->AbiturErgebnisse();
    TZeilenUpdate &abitur = m_abiturAenderung;
    abitur.setzeAlle(QStringLiteral("Zugelassen"), wert);
    if (e.Kurszahl_I > 0) {
        static const QStringList spalten =
            spaltenNamen({"Kurse_I", "AnzRelGK", "AnzRelLK", "LK_Defizite_I", "Defizite_I", "Punktsumme_I",
                          "SummeLK", "SummeGK", "AnzahlKurse_0", "Durchschnitt_I"});
        // Walked with the same index as spalten, so the two lists have to keep the same order and
        // length.
        const QVariant werte[] = {e.Kurszahl_I,    e.Kurszahl_I_GK, e.Kurszahl_I_LK,    e.LK_Defizite_I,
                                  e.Defizite_I,    e.Punktsumme_I,  e.Punktsumme_LK,    e.Punktsumme_GK,
                                  e.Kurszahl_I_0_Pkt, e.Durchschnitt_I};
        for (int i = 0; i < spalten.size(); ++i)
            abitur.setzeAlle(spalten[i], werte[i]);
    }
    if (FSchulform == QLatin1String("BK") && !FFA_Fach.isEmpty() && FFA_Punkte > 0) {
        abitur.setzeAlle(QStringLiteral("FA_Fach"), FFA_Fach);
        abitur.setzeAlle(QStringLiteral("FA_Punkte"), FFA_Punkte);
    }
    FachZulassungSchreiben();
    beenden(true);
}

// Adds sum and average per subject to the change set that beenden writes. A sum of 0 or less is
// not stored, nor is its average; an average of 0 is left out even if the sum is stored.
void TAbitur::FachZulassungSchreiben()
{
    TZeilenUpdate &zulassung = m_faecherAenderung;
    for (const TAbiFachZeile &z : m_abiFaecher) {
        int summe = 0;
        double schnitt = 0;
        if (!AbiPruefer->PunktsummeFuerFachBerechnen(z.Fach_ID, psmZulassung, summe, schnitt))
            continue;
        if (summe <= 0)
            continue;
        zulassung.setze(z.ID, QStringLiteral("Zulassung"), summe);
        if (schnitt > 0)
            zulassung.setze(z.ID, QStringLiteral("Durchschnitt"), schnitt);
    }
}

// Handles the exam subjects 1 to 4. summe starts at -1, so a value still negative means that there
// is no interim result and NULL is written, while 0 is a real sum and is stored. The rows in
// memory are not changed; beenden marks them as outdated.
void TAbitur::ZwischenstandSchreiben()
{
    for (const TAbiFachZeile &z : m_abiFaecher) {
        const int nr = zahl(z.AbiFach);
        if (nr < 1 || nr > 4)
            continue;
        int summe = -1;
        double schnitt = 0;
        if (!AbiPruefer->PunktsummeFuerFachBerechnen(z.Fach_ID, psmZwischenstand, summe, schnitt))
            continue;
        if (summe < 0)
            ausfuehren(QStringLiteral("update SchuelerAbiFaecher set Zwischenstand=NULL where ID=?"), {z.ID});
        else
            ausfuehren(QStringLiteral("update SchuelerAbiFaecher set Zwischenstand=? where ID=?"),
                       {summe, z.ID});
    }
}

void TAbitur::AbiErgebnisSchreiben()
{
    for (const TAbiFachZeile &z : m_abiFaecher) {
        int summe = -1;
        double schnitt = 0;
        if (!AbiPruefer->PunktsummeFuerFachBerechnen(z.Fach_ID, psmEndstand, summe, schnitt) || summe < 0)
            continue;
        ausfuehren(QStringLiteral("update SchuelerAbiFaecher set AbiErgebnis=? where ID=?"), {summe, z.ID});
    }
}

// Stores the outcome of the exam and, if it is passed, the leaving data of the student and the
// section. Must follow Block_I_Berechnen and Block_II_Berechnen, whose results it reads from the
// checker.
void TAbitur::EndergebnisSchreiben()
{
    // Only the final result stores the term; read here, not at every operation of every student.
    aktuellenAbschnittLesen();
    const TAbiturRec &e = AbiPruefer->AbiturErgebnisse();
    QVariant notensprung, fehlend;
    // Set only if the checker names a better grade: with 650 points and a gap of 8, Notensprung
    // becomes 658 and FehlendePunktzahl 8. Otherwise both are stored as NULL.
    if (e.Abiturnote_Besser != 0) {
        notensprung = e.Punktsumme_Abi + e.Punktabstand_Besser;
        fehlend = e.Punktabstand_Besser;
    }
    const QString note = german(e.Abiturnote);
    const bool gruppe = !FZeigeMeldungen;
    QVariant bestanden;
    // The order matters: a missing result comes first and leaves bestanden NULL, whatever else the
    // set contains.
    if (e.Ergebnisse.contains(aeLeistungFehlt)) {
        if (gruppe)
            MeldungHinzu(AbiPruefer->FehlendeLeistungText());
    } else if (e.Ergebnisse.contains(aeNichtBestanden)) {
        bestanden = QStringLiteral("-");
        if (gruppe)
            MeldungHinzu(QStringLiteral("Abiturprüfung nicht bestanden"));
    } else if (e.Ergebnisse.contains(aeBestanden)) {
        bestanden = QStringLiteral("+");
        if (gruppe)
            MeldungHinzu(QStringLiteral("Abiturprüfung bestanden"));
    }
    if (bestanden.isNull())
        ausfuehren(QStringLiteral("update SchuelerAbitur set PruefungBestanden=NULL where Schueler_ID=?"),
                   {FS_ID});
    else
        ausfuehren(QStringLiteral("update SchuelerAbitur set PruefungBestanden=?, GesamtPunktzahl=?, Note=?, "
                                  "Notensprung=?, FehlendePunktzahl=?,Punktsumme_II=?, Defizite_II=?, "
                                  "LK_Defizite_II=?, Schuljahresabschnitts_ID=? where Schueler_ID=?"),
                   {bestanden, e.Punktsumme_Abi, note, notensprung, fehlend, e.Punktsumme_II, e.Defizite_II,
                    e.LK_Defizite_II, FSJA_ID, FS_ID});
    if (!e.Ergebnisse.contains(aeBestanden))
        return;
    // Once the exam is passed, a marked MdlBestPruefung without a result is taken back; marks with
    // a result stay.
    ausfuehren(QStringLiteral("update SchuelerAbiFaecher set MdlBestPruefung=? where Schueler_ID=? and "
                              "MdlBestPruefung=? and MdlPruefErgebnis is null"),
               {QStringLiteral("-"), FS_ID, QStringLiteral("+")});
    QString entlassArt, abschluss;
    if (FSchulform == QLatin1String("GY") || FSchulform == QLatin1String("GE")) {
        entlassArt = QStringLiteral("K");
        // GY with a G8 order gives GY/APO-GOStG8/ABI. Every order that is not recognised as G8
        // counts as G9 here.
        abschluss = QStringLiteral("%1/APO-GOSt%2/ABI")
                        .arg(FSchulform, IstG8Pruefungsordnung(FPruefOrdnung) ? QStringLiteral("G8")
                                                                              : QStringLiteral("G9"));
    } else if (FSchulform == QLatin1String("WB")) {
        entlassArt = QStringLiteral("K");
        abschluss = WBGliederungAusPruefungsordnung(FPruefOrdnung) == QLatin1String("KL")
                        ? QStringLiteral("APO-WBK10-KL/ABI")
                        : QStringLiteral("APO-WBK10-AG/ABI");
    } else if (FSchulform == QLatin1String("BK")) {
        entlassArt = QStringLiteral("0K");
        abschluss = QStringLiteral("APO-BK-03/D-BAB/AHR");
    } else {
        return;
    }
    ausfuehren(QStringLiteral("update Schueler set EntlassArt=? where ID=?"), {entlassArt, FS_ID});
    // Hits the section of the school's current term, FSJA_ID, which was read again at the start.
    // The "+0" keeps SQLite from choosing the term's index, as in setSchueler_ID.
    ausfuehren(
        QStringLiteral("update SchuelerLernabschnittsdaten set Abschlussart=1, VersetzungKrz=?, Abschluss=? "
                       "where Schueler_ID=? and Schuljahresabschnitts_ID+0=?"),
        {QStringLiteral("A"), abschluss, FS_ID, FSJA_ID});
}

// Works out interim results and the need for oral exams. False does not mean that nothing was
// stored: with a written exam missing the interim results are saved first.
bool TAbitur::MuendlichePruefungen(bool loeschen)
{
    if (!beginnen())
        return false;
    // Has to run before the load, which reads the rows again in this operation, so that the old
    // oral results no longer enter the computation.
    if (loeschen)
        ausfuehren(
            QStringLiteral("UPDATE SchuelerAbiFaecher SET MdlPflichtPruefung=?, MdlFreiwPruefung=?, "
                           "MdlBestPruefung=?,MdlPruefErgebnis=NULL, MdlPruefFolge=NULL, AbiErgebnis=NULL "
                           "WHERE Schueler_ID=?"),
            {QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), FS_ID});
    const bool gruppe = !FZeigeMeldungen;
    if (gruppe)
        MeldungsKopfSchreiben();
    AbiPruefer->setFuerAbitur(true);
    if (!SchuelerdatenLaden()) {
        beenden(false);
        return false;
    }
    if (!AbiPruefer->Block_I_Berechnen() || !AbiPruefer->Block_II_Berechnen()) {
        nichtVerfuegbar();
        beenden(false);
        return false;
    }
    ZwischenstandSchreiben();
    const TAbiturRec &e = AbiPruefer->AbiturErgebnisse();
    if (e.Ergebnisse.contains(aeKlausurFehlt)) {
        if (gruppe)
            MeldungHinzu(QStringLiteral("Abiturleistungen unvollständig"));
        beenden(true);
        return false;
    }
    for (const TAbiFachZeile &z : m_abiFaecher)
        if ((z.AbiFach == QLatin1String("1") || z.AbiFach == QLatin1String("2") ||
             z.AbiFach == QLatin1String("3")) &&
            !z.AbiPruefErgebnis.isNull() && e.Bestehenspruefung)
            ausfuehren(QStringLiteral("update SchuelerAbiFaecher set MdlBestPruefung=? where ID=?"),
                       {QStringLiteral("+"), z.ID});
    if (e.LeistungenVollstaendig)
        MeldungHinzu(QStringLiteral("Keine mündliche Prüfung notwendig"));
    else if (gruppe)
        MeldungHinzu(e.Bestehenspruefung ? QStringLiteral("Mündliche Bestehensprüfungen notwendig")
                                         : QStringLiteral("Keine mündliche Prüfung notwendig"));
    AbiErgebnisSchreiben();
    EndergebnisSchreiben();
    return beenden(true);
}

bool TAbitur::EndergebnisBerechnen()
{
    if (!beginnen())
        return false;
    if (!FZeigeMeldungen)
        MeldungsKopfSchreiben();
    AbiPruefer->setFuerAbitur(true);
    if (!SchuelerdatenLaden()) {
        beenden(false);
        return false;
    }
    if (!AbiPruefer->Block_I_Berechnen() || !AbiPruefer->Block_II_Berechnen()) {
        nichtVerfuegbar();
        beenden(false);
        return false;
    }
    const bool vollstaendig = AbiPruefer->AbiturErgebnisse().LeistungenVollstaendig;
    if (vollstaendig)
        AbiErgebnisSchreiben();
    EndergebnisSchreiben();
    // beenden stands first, so the operation is ended even if results are missing; false can
    // therefore mean stored but incomplete.
    return beenden(true) && vollstaendig;
}

// Counts the marks of s_ID in the database and stores them as Kurse_I. The student need not be the
// loaded one, since both statements use s_ID. A row with "+", "-", "+", "-" adds 2.
void TAbitur::AktuelleKurszahlErmitTeln(int s_ID)
{
    if (!beginnen())
        return;
    db::ResultSet rs;
    int n = 0;
    if (FCon->select(QStringLiteral("select R12_1, R12_2, R13_1, R13_2 from SchuelerAbiFaecher where "
                                    "Schueler_ID=:SID"),
                     rs, QVariantMap{{QStringLiteral("SID"), s_ID}})) {
        for (const QVariantList &r : rs.rows)
            for (const QVariant &v : r)
                if (v.toString() != QLatin1String("-"))
                    ++n; // an empty mark column counts as marked, as the admission grid has always shown it
    } else {
        // With the error recorded, ausfuehren refuses the update below, so a failed count does not
        // overwrite Kurse_I with 0.
        m_schreibfehler = true;
        m_schreibfehlerText = FCon->lastErrorText();
    }
    ausfuehren(QStringLiteral("update SchuelerAbitur set Kurse_I=? where Schueler_ID=?"), {n, s_ID});
    beenden(true);
}

// Refused while a group run or an operation is under way. Each success needs its
// GruppenlaufBeenden, or the next run is refused and the one answer about entered results goes on
// to later students.
bool TAbitur::GruppenlaufBeginnen()
{
    if (m_gruppenlauf || m_laeuft)
        return false;
    m_gruppenlauf = true;
    m_gruppenAntwort = -1;
    return true;
}

void TAbitur::GruppenlaufBeenden()
{
    m_gruppenlauf = false;
    m_gruppenAntwort = -1;
}

} // namespace upperschool
