/*
 * Finds existing subject rows and partial grades through three prepared statements, so that a
 * caller gets an ID to update, or 0. One shared checker is created on first use and released at
 * shut-down. It needs a connection first; without an open one its questions answer 0. A close hook
 * on that connection drops the statements and the pointer, after which Connection() has to be
 * called again.
 */
#include "exchange/fachpruefer.h"

#include "core/db/connection.h"
#include "core/util/startmodules.h"
#include "core/util/schoolfunctions.h"

namespace {

// Returns the owning pointer itself by reference, so that FachPruefer() can fill it and
// FachPrueferFreigeben() can empty it.
std::unique_ptr<TFachPruefer> &fachPrueferInstanz()
{
    static std::unique_ptr<TFachPruefer> instanz;
    return instanz;
}

// A row without a course thus enters slKU as an empty text, which equals no course number.
QString fachPrueferText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

TFachPruefer *FachPruefer()
{
    auto &p = fachPrueferInstanz();
    if (!p)
        p = std::make_unique<TFachPruefer>();
    return p.get();
}

// Pointers obtained earlier dangle afterwards; a later FachPruefer() creates a new checker that
// has no connection yet.
void FachPrueferFreigeben()
{
    fachPrueferInstanz().reset();
}

// The one program-wide checker lives from the start-up sequence to the shut-down; the importer
// and the subject copy share it.
TESSIL_START_MODULE("unit_FachVorhanden", [] { FachPruefer(); }, FachPrueferFreigeben);

TFachPruefer::TFachPruefer() = default;

// Takes the close hook back: it captures `this` and would otherwise run on a destroyed object when
// the connection closes.
TFachPruefer::~TFachPruefer()
{
    Connection(nullptr);
}

void TFachPruefer::Connection(db::Connection *connection)
{
    // With the same connection but no statements, for example because it was not open before, the
    // set-up below runs again.
    if (connection == FCon && FqryAbschnitt)
        return;
    if (FCon && m_hook >= 0)
        FCon->removeCloseHook(m_hook);
    m_hook = -1;
    FqryAbschnitt.reset();
    FqrySchueler.reset();
    FqryTeilleistung.reset();
    FCon = connection;
    if (FCon) {
        // Prepared statements must go before the session does.
        m_hook = FCon->addCloseHook([this] {
            FqryAbschnitt.reset();
            FqrySchueler.reset();
            FqryTeilleistung.reset();
            m_hook = -1;
            FCon = nullptr;
        });
        vorbereiten();
    }
}

// Prepares just the statements still missing, so repeated calls are cheap and a connection opened
// late is picked up by the next question.
bool TFachPruefer::vorbereiten()
{
    if (!FCon || !FCon->isOpen())
        return false;
    // "+" keeps SQLite off the subject's index, which lists every row of the subject in every term
    // (it takes that one without statistics); the term record's rows are few.
    if (!FqryAbschnitt)
        FqryAbschnitt =
            FCon->prepare(QStringLiteral("select ID, Kursart, Kurs_ID from SchuelerLeistungsdaten where "
                                         "Abschnitt_ID=:AID and +Fach_ID=:FID"));
    if (!FqrySchueler)
        FqrySchueler = FCon->prepare(QStringLiteral(
            "select L.ID, L.Kursart, L.Kurs_ID from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A "
            "where A.Schueler_ID=:SID and +A.Schuljahresabschnitts_ID=:SJA and L.Abschnitt_ID=A.ID and "
            "+L.Fach_ID=:FID"));
    if (!FqryTeilleistung)
        FqryTeilleistung = FCon->prepare(QStringLiteral(
            "select TL.ID from SchuelerEinzelleistungen TL, SchuelerLeistungsdaten L, "
            "SchuelerLernabschnittsdaten A where A.Schueler_ID=:SID and +A.Schuljahresabschnitts_ID=:SJA and "
            "L.Abschnitt_ID=A.ID and +L.Fach_ID=:FID and TL.Leistung_ID=L.ID and +TL.Art_ID=:TA"));
    return FqryAbschnitt && FqrySchueler && FqryTeilleistung;
}

void TFachPruefer::listenLeeren()
{
    slKA.clear();
    slKU.clear();
    slID.clear();
}

// slKA, slKU and slID grow together, one entry per row, so an index found in one list is valid in
// the others.
int TFachPruefer::Vorhanden(int a_id, int f_id, int k_id, const QString &kaa)
{
    listenLeeren();
    if (!vorbereiten())
        return 0;
    db::Statement &q = *FqryAbschnitt;
    q.reset();
    q.bind(QStringLiteral("AID"), a_id);
    q.bind(QStringLiteral("FID"), f_id);
    if (!q.exec())
        return 0;
    bool alleMitKurs = true;
    while (q.next()) {
        const QString ka = fachPrueferText(q.value(1)).trimmed();
        slKA << (ka.isEmpty() ? QStringLiteral("?") : LKGKVonKursart(ka));
        slKU << fachPrueferText(q.value(2));
        slID << q.value(0).toString();
        if (q.value(2).isNull())
            alleMitKurs = false;
    }
    q.reset();
    int ergebnis = 0;
    // The first rule that fits decides. Rows 11 (no kind, no course) and 12 (kind GK, course 7):
    // k_id 7 gives 12 by its course; k_id 0 with kind LK gives 11, the first row without a kind.
    // If every row had a course, the second call would give 0.
    if (slID.isEmpty())
        ergebnis = 0;
    else if (slID.size() == 1 && DoppelEintragVermeiden)
        ergebnis = slID.at(0).toInt();
    else if (k_id > 0 && slKU.contains(QString::number(k_id)))
        ergebnis = slID.at(slKU.indexOf(QString::number(k_id))).toInt();
    else if (alleMitKurs || kaa.isEmpty())
        ergebnis = 0;
    else if (slKA.contains(QStringLiteral("?")))
        ergebnis = slID.at(slKA.indexOf(QStringLiteral("?"))).toInt();
    else {
        for (int i = 0; i < slKA.size(); ++i)
            if (slKA.at(i).compare(kaa, Qt::CaseInsensitive) == 0) {
                ergebnis = slID.at(i).toInt();
                break;
            }
    }
    listenLeeren();
    return ergebnis;
}

int TFachPruefer::Vorhanden2(int s_id, int sja_id, int fach_id)
{
    listenLeeren();
    if (!vorbereiten())
        return 0;
    db::Statement &q = *FqrySchueler;
    q.reset();
    q.bind(QStringLiteral("SID"), s_id);
    q.bind(QStringLiteral("SJA"), sja_id);
    q.bind(QStringLiteral("FID"), fach_id);
    if (!q.exec())
        return 0;
    while (q.next())
        slID << q.value(0).toString();
    q.reset();
    // Several rows are ambiguous and answer 0, just as no row does.
    const int ergebnis = slID.size() == 1 ? slID.at(0).toInt() : 0;
    listenLeeren();
    return ergebnis;
}

// Relies on the statement prepared by Connection() or by an earlier Vorhanden() or Vorhanden2().
int TFachPruefer::TeilleistungVorhanden(int s_id, int sja_id, int fach_id, int art_id)
{
    if (!FqryTeilleistung)
        return 0;
    db::Statement &q = *FqryTeilleistung;
    q.reset();
    q.bind(QStringLiteral("SID"), s_id);
    q.bind(QStringLiteral("SJA"), sja_id);
    q.bind(QStringLiteral("FID"), fach_id);
    q.bind(QStringLiteral("TA"), art_id);
    if (!q.exec())
        return 0;
    const int ergebnis = q.next() ? q.value(0).toInt() : 0;
    q.reset();
    return ergebnis;
}
