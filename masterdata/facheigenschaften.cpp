/*
 * Finds the values of a subject by taking a fitting override row from Fach_Gliederungen where
 * there is one, and otherwise the subject's own row in EigeneSchule_Faecher. Open comes first,
 * then GliederungFachklasseSetzen, which reads the overrides of one branch, then the getters. A
 * subject getter calls fachSetzen and reads from the row on which overrideGefunden or fachZeile
 * has placed its query. The row numbers sit in hashes and are built again after a query is
 * reopened. Subject groups take another path: they are looked up in the server catalogue held by
 * DM_REST.
 */
#include "masterdata/facheigenschaften.h"

#include <QVariantList>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/util/startmodules.h"

namespace {

std::unique_ptr<TFachEigenschaften> &fachEigenschaftenSlot()
{
    static std::unique_ptr<TFachEigenschaften> instance;
    return instance;
}

// A column the query does not have gives an empty text, so older tables can be read with the same
// getters.
QString feText(db::Dataset &ds, const char *column)
{
    db::Field *f = ds.findField(QLatin1String(column));
    return f ? f->asString() : QString();
}

int feZahl(db::Dataset &ds, const char *column)
{
    db::Field *f = ds.findField(QLatin1String(column));
    return f ? f->asInteger() : 0;
}

bool fePlus(const QString &text)
{
    return text == QLatin1String("+");
}

// Row number (1-based) of the first row per key; with a second column only rows whose value there
// is `zweiterWert` (a row without one matches none, as a search for it would).
QHash<qint64, int> ersteZeilen(db::Query &q, const char *schluessel, const char *zweite = nullptr,
                               qint64 zweiterWert = 0)
{
    QHash<qint64, int> zeilen;
    if (!q.isActive())
        return zeilen;
    const int k = q.fieldIndex(QLatin1String(schluessel));
    const int z = zweite ? q.fieldIndex(QLatin1String(zweite)) : -1;
    // When the filter column is missing, the result is empty rather than unfiltered.
    if (k < 0 || (zweite && z < 0))
        return zeilen;
    for (int r = 0; r < q.recordCount(); ++r) {
        const QVariant key = q.rowValue(r, k);
        if (key.isNull())
            continue;
        if (z >= 0) {
            const QVariant v = q.rowValue(r, z);
            if (v.isNull() || v.toLongLong() != zweiterWert)
                continue;
        }
        zeilen.insert(key.toLongLong(), r + 1); // the first row wins, as a search finds it
    }
    return zeilen;
}

} // namespace

// Made at program start; the main window opens it on the school connection after sign-in.
TESSIL_START_MODULE(
    "uFachEinstellungen", [] { FachEigenschaften(); }, FachEigenschaftenFreigeben);

// The slot owns the object; the bare pointer handed out stays valid until
// FachEigenschaftenFreigeben, and a call after that makes a new, unopened instance.
TFachEigenschaften *FachEigenschaften()
{
    auto &slot = fachEigenschaftenSlot();
    if (!slot)
        slot = std::make_unique<TFachEigenschaften>();
    return slot.get();
}

void FachEigenschaftenFreigeben()
{
    fachEigenschaftenSlot().reset();
}

TFachEigenschaften::TFachEigenschaften()
    : FqryFaecher(std::make_unique<db::Query>()), FqryEigenschaften(std::make_unique<db::Query>())
{
    FqryFaecher->setSql(
        QStringLiteral("select ID, ZeugnisBez, BasisFach, Gewichtung, Zeugnisdatenquelle_ID, IstSchriftlich, "
                       "IstSchriftlichBA, GewichtungFHR, Lernfelder, Sortierung, SortierungS2, IstSprache "
                       "from EigeneSchule_Faecher order by ID"));
}

TFachEigenschaften::~TFachEigenschaften()
{
    // The hook captures this object, so it must be gone before the object is; -1 means none is
    // registered.
    if (FConn && m_schliessHaken >= 0)
        FConn->removeCloseHook(m_schliessHaken);
}

void TFachEigenschaften::Open(db::Connection *connection)
{
    // The call is ignored while a connection is bound. sitzungVergessen sets FConn back to null,
    // which lets the next sign-in open the service again.
    if (FConn)
        return;
    FConn = connection;
    // What is read belongs to this session: a school opened later (on the same connection object,
    // or one at the same address) is read anew, not taken for the one before.
    if (connection)
        m_schliessHaken = connection->addCloseHook([this] {
            // Cleared first, so that the destructor does not try to remove a hook that has already
            // run.
            m_schliessHaken = -1;
            sitzungVergessen();
        });
    FqryFaecher->setConnection(connection);
    FqryEigenschaften->setConnection(connection);
    FqryFaecher->open();
    zeilenMerken();
}

void TFachEigenschaften::sitzungVergessen()
{
    FqryFaecher->close();
    FqryEigenschaften->close();
    // With the branch emptied, GliederungFachklasseSetzen reads again even when the next session
    // asks for the same branch.
    Reset();
    FFachklasseDa = false;
    m_faecherZeilen.clear();
    m_fachklassenZeilen.clear();
    m_gliederungsZeilen.clear();
    FConn = nullptr;
}

void TFachEigenschaften::zeilenMerken()
{
    m_faecherZeilen = ersteZeilen(*FqryFaecher, "ID");
    // With the class column, rows of the chosen class and rows with Fachklasse_ID 0 are kept
    // apart. Without it both hashes are the same, so the class search already finds the branch
    // row.
    if (FFachklasseDa) {
        m_fachklassenZeilen = ersteZeilen(*FqryEigenschaften, "Fach_ID", "Fachklasse_ID", FFachklasse_ID);
        m_gliederungsZeilen = ersteZeilen(*FqryEigenschaften, "Fach_ID", "Fachklasse_ID", 0);
    } else {
        m_gliederungsZeilen = ersteZeilen(*FqryEigenschaften, "Fach_ID");
        m_fachklassenZeilen = m_gliederungsZeilen;
    }
}

bool TFachEigenschaften::aufZeile(db::Query &q, const QHash<qint64, int> &zeilen)
{
    // Row numbers start at 1, so 0 can stand for a subject that has no row.
    const int zeile = zeilen.value(FFach_ID, 0);
    return zeile > 0 && q.setRecNo(zeile);
}

void TFachEigenschaften::Reset()
{
    FGliederung.clear();
    FFachklasse_ID = 0;
    FFach_ID = 0;
    FFach_hat_FKl = 0;
    FFach_hat_Gl = 0;
}

void TFachEigenschaften::Refresh()
{
    // Errors are of no consequence here: the next question reads what is there.
    for (db::Query *q : {FqryFaecher.get(), FqryEigenschaften.get()}) {
        if (!q->isActive())
            continue;
        q->close();
        q->open();
    }
    // Added or deleted rows shift the numbers, so the old hashes would point at the wrong subjects
    // after reopening.
    zeilenMerken();
    // Forgetting the subject makes the next question search again, while branch and class stay
    // chosen.
    FFach_ID = 0;
    FFach_hat_FKl = 0;
    FFach_hat_Gl = 0;
}

void TFachEigenschaften::GliederungFachklasseSetzen(const QString &gliederung, int fachklasse_ID)
{
    // Callers may set the same pair before each question: nothing is read again and the search
    // results are kept.
    if (gliederung == FGliederung && fachklasse_ID == FFachklasse_ID)
        return;
    Reset();
    FGliederung = gliederung;
    FFachklasse_ID = fachklasse_ID;
    FqryEigenschaften->close();
    // Without a branch the override query stays closed, overrideGefunden answers false and the
    // subject's own values apply.
    if (gliederung.isEmpty())
        return;
    // The branch is bound; older databases lack the vocational-class column.
    FqryEigenschaften->setSql(QStringLiteral(
        "select * from Fach_Gliederungen where Gliederung=:Gliederung order by Fach_ID, Fachklasse_ID"));
    FqryEigenschaften->setParam(QStringLiteral("Gliederung"), gliederung);
    // Sorting by Fachklasse_ID fails where the column does not exist, so the outcome of this open
    // tells which kind of table it is.
    FFachklasseDa = FqryEigenschaften->open() && FqryEigenschaften->lastError().isEmpty();
    if (!FFachklasseDa) {
        FqryEigenschaften->close();
        FqryEigenschaften->setSql(
            QStringLiteral("select * from Fach_Gliederungen where Gliederung=:Gliederung order by Fach_ID"));
        FqryEigenschaften->setParam(QStringLiteral("Gliederung"), gliederung);
        if (!FqryEigenschaften->open())
            FqryEigenschaften->close();
    }
    zeilenMerken();
}

void TFachEigenschaften::fachSetzen(int fach_ID)
{
    // For the same subject the earlier search results still hold. For another one both marks go
    // back to 0, which means not searched yet; 1 means found and -1 not found.
    if (fach_ID == FFach_ID)
        return;
    FFach_ID = fach_ID;
    FFach_hat_FKl = 0;
    FFach_hat_Gl = 0;
}

bool TFachEigenschaften::locateBranchRow()
{
    const bool found = aufZeile(*FqryEigenschaften, m_gliederungsZeilen);
    FFach_hat_Gl = found ? 1 : -1;
    return found;
}

bool TFachEigenschaften::overrideGefunden()
{
    // Looks for the class row first, then the branch row. On a remembered hit the query is not
    // moved again, so no other code may move FqryEigenschaften between two questions. Example: a
    // subject with only a branch row gets FFach_hat_FKl -1 and FFach_hat_Gl 1, and its next
    // question goes through the default case straight to true.
    db::Query *q = FqryEigenschaften.get();
    if (!q->isActive() || q->isEmpty())
        return false;
    switch (FFach_hat_FKl) {
    case 1:
        return true;
    case 0: {
        const bool found = aufZeile(*q, m_fachklassenZeilen);
        if (found) {
            FFach_hat_FKl = 1;
            FFach_hat_Gl = 1;
            return true;
        }
        FFach_hat_FKl = -1;
        return locateBranchRow();
    }
    default:
        if (FFach_hat_Gl == 1)
            return true;
        if (FFach_hat_Gl == -1)
            return false;
        return locateBranchRow();
    }
}

bool TFachEigenschaften::fachZeile()
{
    db::Query *q = FqryFaecher.get();
    if (!q->isActive() || q->isEmpty())
        return false;
    // Saves the move when the query already stands on the subject, as in several questions about
    // it in a row.
    if (db::Field *id = q->findField(QStringLiteral("ID")); id && id->asInteger() == FFach_ID)
        return true;
    return aufZeile(*q, m_faecherZeilen);
}

// A subject the table does not know answers false, 0 or empty rather than the values of
// whatever row the query stood on.
QString TFachEigenschaften::eigenerText(const char *column)
{
    return fachZeile() ? feText(*FqryFaecher, column) : QString();
}

int TFachEigenschaften::eigeneZahl(const char *column)
{
    return fachZeile() ? feZahl(*FqryFaecher, column) : 0;
}

QString TFachEigenschaften::overrideText(const char *column)
{
    // Only valid after overrideGefunden has returned true, since it reads whatever row the query
    // stands on.
    return feText(*FqryEigenschaften, column);
}

int TFachEigenschaften::overrideZahl(const char *column)
{
    return feZahl(*FqryEigenschaften, column);
}

bool TFachEigenschaften::Fremdsprache(int fach_ID)
{
    fachSetzen(fach_ID);
    return fePlus(eigenerText("IstSprache"));
}

int TFachEigenschaften::Faechergruppe(int fach_ID)
{
    fachSetzen(fach_ID);
    // The override row decides even when it holds 0: it then gives 1000, not the subject's own
    // group.
    int value = overrideGefunden() ? overrideZahl("Faechergruppe") : eigeneZahl("Zeugnisdatenquelle_ID");
    return value == 0 ? 1000 : value;
}

int TFachEigenschaften::GewichtungAB(int fach_ID)
{
    fachSetzen(fach_ID);
    // The column names differ between the tables: GewichtungAB belongs to GewichtungFHR, and
    // GewichtungBB to Gewichtung.
    return overrideGefunden() ? overrideZahl("GewichtungAB") : eigeneZahl("GewichtungFHR");
}

int TFachEigenschaften::GewichtungBB(int fach_ID)
{
    fachSetzen(fach_ID);
    return overrideGefunden() ? overrideZahl("GewichtungBB") : eigeneZahl("Gewichtung");
}

bool TFachEigenschaften::SchriftlichAB(int fach_ID)
{
    fachSetzen(fach_ID);
    return fePlus(overrideGefunden() ? overrideText("SchriftlichAB") : eigenerText("IstSchriftlich"));
}

bool TFachEigenschaften::SchriftlichBB(int fach_ID)
{
    fachSetzen(fach_ID);
    return fePlus(overrideGefunden() ? overrideText("SchriftlichBB") : eigenerText("IstSchriftlichBA"));
}

bool TFachEigenschaften::GymOSFach(int fach_ID)
{
    fachSetzen(fach_ID);
    return fePlus(overrideGefunden() ? overrideText("GymOSFach") : eigenerText("BasisFach"));
}

QString TFachEigenschaften::ZeugnisBez(int fach_ID)
{
    fachSetzen(fach_ID);
    return overrideGefunden() ? overrideText("ZeugnisBez") : eigenerText("ZeugnisBez");
}

QString TFachEigenschaften::Lernfelder(int fach_ID)
{
    fachSetzen(fach_ID);
    return overrideGefunden() ? overrideText("Lernfelder") : eigenerText("Lernfelder");
}

int TFachEigenschaften::Sortierung(int fach_ID)
{
    fachSetzen(fach_ID);
    // Unlike the other overrides, a 0 here counts as not set and falls through to the subject's
    // own position.
    if (overrideGefunden())
        if (const int value = overrideZahl("Sortierung"); value != 0)
            return value;
    return eigeneZahl("Sortierung");
}

int TFachEigenschaften::SortierungS2(int fach_ID)
{
    fachSetzen(fach_ID);
    if (overrideGefunden())
        if (const int value = overrideZahl("Sortierung"); value != 0)
            return value;
    // Shares the override column with Sortierung and differs only in the fallback. With own values
    // 5 and SortierungS2 12, an override of 3 gives 3 in both methods, an override of 0 gives 5
    // there and 12 here.
    return eigeneZahl("SortierungS2");
}

bool TFachEigenschaften::fachgruppeZeile(int fg_ID)
{
    db::MemTable *t = rest::DM_REST ? rest::DM_REST->mtblFachgruppen : nullptr;
    if (!t || !t->isActive() || t->isEmpty())
        return false;
    // The null check keeps a row without a key from passing for group 0. If the current row does
    // not fit, locate moves the cursor of the shared catalogue table.
    if (db::Field *f = t->findField(QStringLiteral("schluessel"));
        f && !f->isNull() && f->asInteger() == fg_ID)
        return true;
    return t->locate(QStringLiteral("schluessel"), fg_ID);
}

QString TFachEigenschaften::FachgruppeBez(int fg_ID)
{
    return fachgruppeZeile(fg_ID) ? feText(*rest::DM_REST->mtblFachgruppen, "text") : QString();
}

int TFachEigenschaften::FachgruppeSortierung(int fg_ID)
{
    // An unknown group gets 999 and so sorts behind groups with smaller positions.
    return fachgruppeZeile(fg_ID) ? feZahl(*rest::DM_REST->mtblFachgruppen, "sortierung") : 999;
}
