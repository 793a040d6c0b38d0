/*
 * Copies school data from the school database into the statistics database, table by table. The
 * constructor determines the school year and the sections of the year before; ExpOrtieren then
 * asks for confirmation, derives from the modes which tables are due, and runs the filling methods
 * in order. These read through lesen and insert through direkt, both of which throw Lesefehler,
 * caught in ExpOrtieren to roll back and end the run. Rows built with SDBFeldHinzu and
 * SDBZeileSchreiben instead collect their errors in MSGLst. m_tabelle names the current table for
 * error texts and must be set before reading or writing.
 */
#include "exports/statistics/sdbexport.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "masterdata/dmsdb.h"

namespace {

// Gives n question marks for a value list, for example "?,?,?" for 3. Zero gives an empty text, so
// a caller that builds "in (...)" has to rule out an empty list first.
QString platzhalter(qsizetype n)
{
    QStringList p;
    for (qsizetype i = 0; i < n; ++i)
        p << QStringLiteral("?");
    return p.join(QLatin1Char(','));
}

// Looks a column up by name. An unknown name gives an invalid QVariant, which the callers treat
// like NULL, so a misspelt column shows up as a missing value and not as an error.
QVariant spalte(const db::ResultSet &rs, const QVariantList &zeile, const QString &name)
{
    const int i = rs.indexOf(name);
    return i < 0 ? QVariant() : zeile.value(i);
}

// A missing value comes back as a null QString, which zitiert then turns into the empty text.
QString text(const db::ResultSet &rs, const QVariantList &zeile, const QString &name)
{
    const QVariant v = spalte(rs, zeile, name);
    return v.isNull() ? QString() : v.toString();
}

// A quoted text of the original never was NULL: the empty text stands for a missing value.
QVariant zitiert(const QString &wert)
{
    return wert.isNull() ? QVariant(QStringLiteral("")) : QVariant(wert);
}

// The value Geloescht must have for a student to be counted.
const QString kGeloescht = QStringLiteral("-");

// Runs a prepared read and leaves the statement reset, so that no read lock stays behind.
bool zeilenLesen(db::Statement &st, const QVariantList &werte, db::ResultSet &rs)
{
    // The statement may come from the cache and still carry its last run, so it is reset before
    // new values are bound.
    st.reset();
    st.bindAll(werte);
    bool ok = st.exec();
    if (ok) {
        const int n = st.columnCount();
        while (st.next()) {
            QVariantList zeile;
            zeile.reserve(n);
            for (int i = 0; i < n; ++i)
                zeile.append(st.value(i));
            rs.rows.append(std::move(zeile));
        }
        // The loop over the rows can also end because of an error, so the error text decides
        // whether the result is complete.
        ok = st.error().isEmpty();
        // spalte finds values by column name, so the names must be filled in even when no row was
        // read.
        for (int i = 0; i < n; ++i)
            rs.columns.append(st.column(i));
    }
    st.reset();
    return ok;
}

} // namespace

void TSDBFortschritt::Fehlerliste(const QStringList &zeilen)
{
    util::ShowMessageList(zeilen, QStringLiteral("Export-Fehler"));
}

// Converts a text by its type letter: 'I' and 'N' to a whole number, 'F' to a floating-point
// number, anything else stays text. A value that does not parse is kept as text and not dropped: "
// 12 " gives 12, but "12a" stays "12a". For 'F' a comma is taken as the decimal point, so "2,5"
// gives 2.5, while "1.234,5" becomes the text "1.234.5".
QVariant SDBWert(const QString &wert, QChar typ)
{
    switch (typ.unicode()) {
    case 'I':
    case 'N': {
        bool ok = false;
        const qlonglong n = wert.trimmed().toLongLong(&ok);
        if (ok)
            return n;
        return wert;
    }
    case 'F': {
        QString t = wert.trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok)
            return d;
        return t;
    }
    default:
        return wert;
    }
}

// Brings a date value or a date text into the form dd.MM.yyyy; "2024-08-01 00:00:00" gives
// "01.08.2024". Missing and unreadable dates give an empty text, which SDBFeldHinzu leaves out of
// the row.
QString SDBDatum(const QVariant &wert)
{
    if (wert.isNull() || !wert.isValid())
        return QString();
    QDate d = wert.toDate();
    if (!d.isValid()) {
        // Ten characters cover the ISO date and cut off a time behind it; the German form is tried
        // only if that fails.
        const QString t = wert.toString().trimmed();
        d = QDate::fromString(t.left(10), Qt::ISODate);
        if (!d.isValid())
            d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    }
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

TSDB_ExpOrt::TSDB_ExpOrt(db::Connection *schulDB, const QString &schulformKrz, int sjaID, int schulNr,
                         db::Connection *conSDB)
    : SchulNr(schulNr), SchulNrText(QString::number(schulNr)), SJA_ID(sjaID), SchulformKrz(schulformKrz),
      ProgrammVersion(util::GetExeVersionString()), m_schulDB(schulDB), m_sdb(conSDB)
{
    db::ResultSet rs;
    // A constructor has no return value, so a failed read is noted in Abbruchgrund, and
    // ExpOrtieren stops at once when it finds a reason there.
    if (!m_schulDB ||
        !m_schulDB->select(QStringLiteral("select * from Schuljahresabschnitte order by Jahr, Abschnitt"),
                           rs)) {
        Abbruchgrund = QStringLiteral("Fehler beim Lesen der Schuldatenbank (Schuljahresabschnitte): %1")
                           .arg(m_schulDB ? m_schulDB->lastErrorText() : QString());
        return;
    }
    // This loop has to finish first, because the next one compares against the Schuljahr found
    // here.
    for (const QVariantList &z : std::as_const(rs.rows))
        if (spalte(rs, z, QStringLiteral("ID")).toInt() == SJA_ID) {
            Schuljahr = spalte(rs, z, QStringLiteral("Jahr")).toInt();
            Abschnitt = spalte(rs, z, QStringLiteral("Abschnitt")).toInt();
        }
    QStringList ids;
    // With the year 2024 chosen and sections 11 and 12 in 2023, the list holds 11 and 12, the
    // joined text is "11,12" and the last ID is 12.
    for (const QVariantList &z : std::as_const(rs.rows))
        if (spalte(rs, z, QStringLiteral("Jahr")).toInt() == Schuljahr - 1) {
            const qint64 id = spalte(rs, z, QStringLiteral("ID")).toLongLong();
            AlleSJA_IDs_LSJListe << id;
            ids << QString::number(id);
            // Sorted by year and section: the last one of the previous year stays.
            LetzteSJA_ID_LSJ = int(id);
        }
    AlleSJA_IDs_LSJ = ids.join(QLatin1Char(','));
}

TSDB_ExpOrt::~TSDB_ExpOrt()
{
    // A transaction this object still holds is committed, so rows already inserted are kept when
    // the object goes away early.
    if (m_transaktion && m_sdb && m_sdb->isOpen())
        m_sdb->commit();
    m_anweisungen.clear();
}

// Fortschritt may be null; this method and the three after it then do nothing, and the export runs
// without a display.
void TSDB_ExpOrt::meldung(const QString &t)
{
    if (Fortschritt)
        Fortschritt->Meldung(t);
}

void TSDB_ExpOrt::maximum(int n)
{
    if (Fortschritt)
        Fortschritt->Maximum(n);
}

void TSDB_ExpOrt::schritt()
{
    if (Fortschritt)
        Fortschritt->Schritt();
}

void TSDB_ExpOrt::ereignisse()
{
    if (Fortschritt)
        Fortschritt->Ereignisse();
}

// Runs a read on the school database and throws Lesefehler if it fails, so callers use the result
// without checking it. The error text names m_tabelle, which is why the filling methods set it
// before they read.
db::ResultSet TSDB_ExpOrt::lesen(const QString &sql, const QVariantList &werte)
{
    db::ResultSet rs;
    QString fehler;
    if (m_leseCache) {
        // The connection's own statement cache asks the file for its schema before every read,
        // which costs a lock of its own; within one run the schema stays as it is.
        std::shared_ptr<db::Statement> &st = m_lesen[sql];
        // The SQL text is the key, so a statement is prepared on first use and later runs only
        // bind new values. Values belong in werte, not in the text, or each one would get its own
        // statement.
        if (!st)
            st = std::shared_ptr<db::Statement>(m_schulDB->prepare(sql).release());
        if (!st)
            fehler = m_schulDB->lastErrorText();
        else if (!zeilenLesen(*st, werte, rs))
            fehler = st->error().message;
        // A statement that failed is dropped, and the next read prepares it anew. st refers to the
        // removed entry and must not be used after this.
        if (!fehler.isEmpty())
            m_lesen.remove(sql);
    } else if (!m_schulDB->select(sql, rs, werte)) {
        fehler = m_schulDB->lastErrorText();
    }
    if (!fehler.isEmpty())
        throw Lesefehler{QStringLiteral("Fehler beim Lesen der Schuldatenbank beim Füllen von %1: %2")
                             .arg(m_tabelle, fehler)};
    return rs;
}

// Inserts into the statistics database with a cached statement and throws on failure. Without a
// catch around the call, one refused row ends the whole run; SDBZeileSchreiben only lists such a
// row.
void TSDB_ExpOrt::direkt(const QString &sql, const QVariantList &werte)
{
    // The lookup creates an empty entry for a new text; if preparing fails, the entry stays empty
    // and the next call tries again.
    std::shared_ptr<db::Statement> &st = m_anweisungen[sql];
    if (!st)
        st = std::shared_ptr<db::Statement>(m_sdb->prepare(sql).release());
    QString fehler;
    if (!st) {
        fehler = m_sdb->lastErrorText();
    } else {
        st->reset();
        st->bindAll(werte);
        if (!st->exec())
            fehler = st->error().message;
        st->reset();
    }
    if (!st || !fehler.isEmpty())
        throw Lesefehler{QStringLiteral("Fehler bei Tabelle %1: %2 \"%3\"").arg(m_tabelle, fehler, sql)};
}

void TSDB_ExpOrt::tabelleBeginnen()
{
    // A transaction that is already open is left to whoever began it. m_transaktion remembers
    // whether this object owns one, and only then do tabelleBeenden, the destructor and the error
    // path end it.
    if (!m_transaktion && m_sdb->isOpen() && !m_sdb->inTransaction())
        m_transaktion = m_sdb->begin();
}

void TSDB_ExpOrt::tabelleBeenden()
{
    if (m_transaktion)
        m_sdb->commit();
    m_transaktion = false;
}

// --- row writer

void TSDB_ExpOrt::SDBFeldHinzu(const QString &name, const QString &wert, QChar typ)
{
    // An empty value adds no field at all: the column is missing from the insert and gets the
    // default of the table.
    if (wert.isEmpty())
        return;
    // Names and values are parallel lists; an entry in one without the other would shift the
    // values against their columns.
    m_felder << name;
    m_werte << SDBWert(wert, typ);
}

void TSDB_ExpOrt::SDBFeldHinzu(const QString &name, const QVariant &wert, QChar typ)
{
    if (wert.isNull() || !wert.isValid())
        return;
    if (wert.typeId() == QMetaType::QDate || wert.typeId() == QMetaType::QDateTime) {
        // An invalid date gives an empty text here, and the text overload then leaves the field
        // out.
        SDBFeldHinzu(name, SDBDatum(wert), typ);
        return;
    }
    SDBFeldHinzu(name, wert.toString(), typ);
}

void TSDB_ExpOrt::SDBZeileSchreiben(db::Connection *con, const QString &tabelle)
{
    // Without a single filled field there is nothing to insert, so no row is written.
    if (m_felder.isEmpty())
        return;
    // The text lists only the filled fields, so rows with different gaps give different
    // statements, and each combination is cached on its own.
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(tabelle, m_felder.join(QLatin1Char(',')), platzhalter(m_felder.size()));
    QString fehler;
    // The cache belongs to m_sdb; a statement prepared there cannot serve another connection,
    // which therefore executes directly.
    if (con == m_sdb) {
        std::shared_ptr<db::Statement> &st = m_anweisungen[sql];
        if (!st)
            st = std::shared_ptr<db::Statement>(con->prepare(sql).release());
        if (!st) {
            fehler = con->lastErrorText();
        } else {
            st->reset();
            st->bindAll(m_werte);
            if (!st->exec())
                fehler = st->error().message;
            st->reset();
        }
        if (!st)
            m_anweisungen.remove(sql);
    } else if (!con->execute(sql, m_werte)) {
        fehler = con->lastErrorText();
    }
    // A refused row is noted and the run goes on; ExpOrtieren shows the collected list at the end.
    if (!fehler.isEmpty())
        MSGLst << QStringLiteral("Fehler bei Tabelle %1: %2 \"%3\"").arg(tabelle, fehler, sql);
    // Emptied after a failure as well, otherwise the fields would slip into the next row.
    m_felder.clear();
    m_werte.clear();
}

void TSDB_ExpOrt::SDBTabelleStarten(const QString &titel, int anzahl)
{
    meldung(titel + QStringLiteral(" füllen"));
    maximum(anzahl);
}

// --- the run

QStringList TSDB_ExpOrt::ZahlenZeilen(int schuljahr, int a, int b, int c)
{
    // Takes the last two digits of a four-digit year: for 2024 the first heading reads "2024/25"
    // and the one for the leavers "2023/24".
    const auto zwei = [](int jahr) { return QString::number(jahr).mid(2, 2); };
    QStringList z;
    z << QStringLiteral("Anzahl Schüler mit Status \"Aktiv\" oder \"Extern\" im Schuljahr %1/%2: %3")
             .arg(schuljahr)
             .arg(zwei(schuljahr + 1))
             .arg(a)
      << QStringLiteral("Diese Schüler werden bei der Statistik berücksichtigt.") << QString();
    z << QStringLiteral("Anzahl Schüler mit Status \"Abschluss\" oder \"Abgang\" im Schuljahr %1/%2: %3")
             .arg(schuljahr - 1)
             .arg(zwei(schuljahr))
             .arg(b)
      << QStringLiteral("Diese Schüler werden bei der Statistik berücksichtigt.") << QString();
    // The warning about students of another section appears only if there are some.
    if (c > 0)
        z << QStringLiteral(
                 "Anzahl Schüler mit Status \"Aktiv\" oder \"Extern\", bei denen nicht das Schuljahr "
                 "%1/%2 eingetragen ist: %3")
                 .arg(schuljahr)
                 .arg(zwei(schuljahr + 1))
                 .arg(c)
          << QStringLiteral(
                 "Bitte prüfen Sie, ob dies korrekt ist. Diese Schüler werden bei der Statistik nicht "
                 "berücksichtigt!!!");
    return z;
}

// Translates the chosen files into mode numbers joined by semicolons; sim and lid together give
// "21;7". With nothing chosen the text is empty, which ExpOrtieren takes as a stop when it arrives
// as the answer.
QString TSDB_ExpOrt::ModiAusDateien(bool sim, bool uvd, bool lid, bool abi)
{
    QStringList m;
    if (sim)
        m << QStringLiteral("21");
    if (uvd)
        m << QStringLiteral("8");
    if (lid)
        m << QStringLiteral("7");
    if (abi)
        m << QStringLiteral("20");
    return m.join(QLatin1Char(';'));
}

// Counts the students that will be included (a), the leavers of the previous year (b) and the
// active students entered in another section (c), then puts the figures to the user through
// ZahlenFrage. The result is the mode list for the run; an empty text means that it must not
// start.
QString TSDB_ExpOrt::SchuelerZahlenOK(bool dateiwahl)
{
    m_tabelle = QStringLiteral("Schueler");
    const int a = lesen(QStringLiteral("SELECT COUNT(ID) as Anzahl FROM Schueler WHERE Status in (2,6) AND "
                                       "Geloescht=? AND Schuljahresabschnitts_ID=?"),
                        {kGeloescht, SJA_ID})
                      .rows.value(0)
                      .value(0)
                      .toInt();
    int b = 0;
    // Without a section of the previous year there are no leavers to count.
    if (!AlleSJA_IDs_LSJListe.isEmpty()) {
        // The deletion mark comes first because its question mark stands before the ID list.
        QVariantList werte{kGeloescht};
        for (qint64 id : std::as_const(AlleSJA_IDs_LSJListe))
            werte << id;
        b = lesen(QStringLiteral("SELECT COUNT(S.ID) as Anzahl FROM Schueler S WHERE S.Status in (8,9) AND "
                                 "S.Geloescht=? AND S.Schuljahresabschnitts_ID IN (%1)")
                      .arg(platzhalter(AlleSJA_IDs_LSJListe.size())),
                  werte)
                .rows.value(0)
                .value(0)
                .toInt();
    }
    const int c = lesen(QStringLiteral("SELECT COUNT(ID) as Anzahl FROM Schueler WHERE Status in (2,6) AND "
                                       "Geloescht=? AND Schuljahresabschnitts_ID<>?"),
                        {kGeloescht, SJA_ID})
                      .rows.value(0)
                      .value(0)
                      .toInt();
    // Without a ZahlenFrage there is no answer, and a missing answer counts as a refusal.
    const std::optional<QString> antwort =
        ZahlenFrage ? ZahlenFrage(ZahlenZeilen(Schuljahr, a, b, c), dateiwahl, HatAbitur) : std::nullopt;
    if (!antwort)
        return QString();
    // Only with a choice of files does the answer carry the modes; otherwise agreeing is enough
    // and the mode is "4".
    return dateiwahl ? *antwort : QStringLiteral("4");
}

// Runs the whole export and returns the modes used, or an empty text if it was refused, cancelled
// or failed. Abbruchgrund tells a failure from a refusal. It is not cleared here, so a reason from
// the constructor or an earlier run ends the next call at once.
QString TSDB_ExpOrt::ExpOrtieren(int modus)
{
    m_abOrted = false;
    MSGLst.clear();
    if (!Abbruchgrund.isEmpty())
        return QString();
    // Only the shared connection of DM_SDB is opened here; any other connection must be open when
    // it is passed in.
    if (m_sdb && !m_sdb->isOpen() && DM_SDB && m_sdb == DM_SDB->conSDB)
        DM_SDB->Verbinden();
    if (!m_sdb || !m_sdb->isOpen()) {
        Abbruchgrund = QStringLiteral("Die Statistik-Datenbank konnte nicht geöffnet werden.");
        return QString();
    }
    QString modi;
    try {
        // Mode 4 asks for agreement only, every other mode also for the files.
        modi = SchuelerZahlenOK(modus != 4);
        if (modi.isEmpty())
            return QString();
        LDS_Modi = modi.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // Whole entries are compared, so "2" would not match "21". Mode "21" alone fills student
        // data without teachers or performance data; "7" fills teachers, courses and subjects but
        // no students.
        const auto hat = [this](std::initializer_list<const char *> m) {
            for (const char *x : m)
                if (LDS_Modi.contains(QLatin1String(x)))
                    return true;
            return false;
        };
        MitLehrerdaten = hat({"4", "7", "8"});
        MitSchuelerdaten = hat({"4", "8", "20", "21"});
        MitLeistungsDaten = hat({"4", "7", "8", "20"});
        if (MitLehrerdaten) {
            m_tabelle = QStringLiteral("K_Lehrer");
            const int ohne =
                lesen(QStringLiteral("select count( ID ) as Anzahl from K_Lehrer where Statistik=? and "
                                     "( LIDKrz is null or LIDKrz=?)"),
                      {QStringLiteral("+"), QStringLiteral("")})
                    .rows.value(0)
                    .value(0)
                    .toInt();
            // Any answer but yes ends the run here, before the first insert.
            if (ohne > 0 &&
                util::MessageDialog(
                    QStringLiteral("Es wurden %1 Lehrkräfte ohne Statistik-Kürzel gefunden, dies kann "
                                   "Probleme bei der Statistik zur Folge haben. Trotzdem fortfahren?")
                        .arg(ohne),
                    util::mtConfirmation, util::mbYesNo) != util::mrYes)
                return QString();
        }
        // The version row comes last, so a Lesefehler in an earlier table leaves the database
        // without one.
        SchuleFuellen();
        if (MitLeistungsDaten)
            FaecherFuellen();
        if (MitLehrerdaten) {
            LehrerFuellen();
            KurseFuellen();
        }
        if (MitSchuelerdaten)
            SchuelerFuellen();
        VersionSchreiben();
    } catch (const Lesefehler &f) {
        // Only the table in progress is rolled back; tables finished before it are already
        // committed and stay.
        if (m_transaktion)
            m_sdb->rollback();
        m_transaktion = false;
        Abbruchgrund = f.text;
        // The cached statements belong to m_sdb and are released before that connection is closed.
        m_anweisungen.clear();
        maximum(0);
        meldung(QString());
        m_sdb->close();
        return QString();
    }
    meldung(m_abOrted ? QStringLiteral("Abbruch durch Benutzer")
                      : QStringLiteral("Daten erfolgreich für Statistik-Prüfung bereitgestellt"));
    // Refused rows do not make the run fail: they are listed after the closing message, and the
    // modes are still returned.
    if (!MSGLst.isEmpty()) {
        if (Fortschritt)
            Fortschritt->Fehlerliste(MSGLst);
        else
            util::ShowMessageList(MSGLst, QStringLiteral("Export-Fehler"));
    }
    m_anweisungen.clear();
    m_sdb->close();
    return m_abOrted ? QString() : modi;
}

// Marks the run as cancelled by the user and clears the display; ExpOrtieren reads the flag at the
// end, reports the cancellation and returns an empty text.
void TSDB_ExpOrt::AbOrt()
{
    m_abOrted = true;
    maximum(0);
    meldung(QString());
    ereignisse();
}

// --- school tables

void TSDB_ExpOrt::SchuleFuellen()
{
    m_tabelle = QStringLiteral("SDB_SCHULE");
    meldung(QStringLiteral("SDB_Schule füllen"));
    const db::ResultSet schule = lesen(QStringLiteral("select * from EigeneSchule"));
    const db::ResultSet merkmale = lesen(QStringLiteral("select * from EigeneSchule_Merkmale"));
    QStringList kurz;
    for (const QVariantList &z : merkmale.rows)
        kurz << text(merkmale, z, QStringLiteral("Kurztext"));
    // The short text must match exactly, including case. fromUtf8 is needed for names such as
    // "RefPäd".
    const auto hat = [&kurz](const char *k) {
        return kurz.contains(QString::fromUtf8(k), Qt::CaseSensitive);
    };
    bool begSpr = false;
    // Here the beginning is enough: any entry that starts with "BegSpr" sets the flag.
    for (const QString &k : std::as_const(kurz))
        begSpr = begSpr || k.startsWith(QLatin1String("BegSpr"), Qt::CaseSensitive);
    const QVariantList leer;
    // Without a row in EigeneSchule the empty row stands in; its columns read as missing, and the
    // school is still inserted.
    const QVariantList &zeile = schule.rows.isEmpty() ? leer : schule.rows.first();
    const auto feld = [&](const char *name) { return spalte(schule, zeile, QString::fromLatin1(name)); };
    const auto eins = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    const auto zahl = [](const QVariant &v) { return v.isNull() ? QVariant() : QVariant(v.toLongLong()); };
    // A count is taken over only if the school has the feature: without "8BIS1" the group count is
    // 0, with it the stored number, or NULL if none is stored.
    const auto mit = [&](bool b, const char *name) { return b ? zahl(feld(name)) : QVariant(0); };

    QVariant dauer = feld("DauerUnterrichtseinheit");
    // A blank text would become 0 in zahl, so missing and blank values are replaced by 45
    // beforehand.
    if (dauer.isNull() || dauer.toString().trimmed().isEmpty())
        dauer = 45;
    // Stays NULL unless the school has the feature and at least one counted student has a matching
    // code.
    QVariant refPaed;
    if (hat("RefPäd")) {
        const QString r = HaeufigsteRefPaed();
        if (!r.isEmpty())
            refPaed = r;
    }
    m_tabelle = QStringLiteral("SDB_SCHULE");
    tabelleBeginnen();
    // The 24 values stand in the order of the column list; a new column needs its name, its value
    // and a higher number in platzhalter.
    direkt(
        QStringLiteral("insert into SDB_SCHULE (SCHUL_NR,KALENDERJAHR,GANZTAGSSCHULE,DAUERUNTERRICHTSEINHEIT,"
                       "BUSPROJEKT,SELBSTAENDIGESCHULE,OFFENEGANZTAGSSCHULE,VERBUNDSCHULE,REFORMPAEDAGOGIK,"
                       "ACHTBISEINS,GRUPPENACHTBISEINS,DREIZEHNPLUS,GRUPPENDREIZEHNPLUS,BEGEGNUNGMITSPRACHE,"
                       "ZURUECKGESTELLTE_INS,ZURUECKGESTELLTE_W,ZURUECKGESTELLTE_AL_Z,ZURUECKGESTELLTE_AL_W,"
                       "ZURUECKGESTELLTE_AS_Z,ZURUECKGESTELLTE_AS_W,INTERNAT,INTERNATSPLAETZEM,"
                       "INTERNATSPLAETZEW,INTERNATSPLAETZENEUTRAL) values (%1)")
            .arg(platzhalter(24)),
        {SchulNrText,
         QString::number(Schuljahr),
         eins(hat("GANZTag")),
         zahl(dauer),
         eins(hat("Bus")),
         eins(hat("SELBST")),
         eins(hat("OFFGANZ")),
         eins(hat("VERBUND")),
         refPaed,
         eins(hat("8BIS1")),
         mit(hat("8BIS1"), "Gruppen8Bis1"),
         eins(hat("13+")),
         mit(hat("13+"), "Gruppen13Plus"),
         eins(begSpr),
         zahl(feld("ZurueckgestelltAnzahl")),
         zahl(feld("ZurueckgestelltWeibl")),
         zahl(feld("ZurueckgestelltAuslaender")),
         zahl(feld("ZurueckgestelltAuslaenderWeibl")),
         zahl(feld("ZurueckgestelltAussiedler")),
         zahl(feld("ZurueckgestelltAussiedlerWeibl")),
         eins(hat("INTERNAT")),
         mit(hat("INTERNAT"), "InternatsplaetzeM"),
         mit(hat("INTERNAT"), "InternatsplaetzeW"),
         mit(hat("INTERNAT"), "InternatsplaetzeNeutral")});
    tabelleBeenden();

    m_tabelle = QStringLiteral("SDB_SCHULEGlIEDERUNG");
    // The rows are read completely before the transaction opens, so a failed read leaves nothing
    // to roll back for this table.
    const db::ResultSet gl = lesen(QStringLiteral("select * from EigeneSchule_Schulformen"));
    tabelleBeginnen();
    for (const QVariantList &z : gl.rows)
        direkt(QStringLiteral("insert into SDB_SCHULEGlIEDERUNG (GLIEDERUNG,SCHUL_NR) values (?,?)"),
               {zitiert(text(gl, z, QStringLiteral("SGL"))), SchulNrText});
    tabelleBeenden();

    m_tabelle = QStringLiteral("SDB_TEILSTANDORTE");
    const db::ResultSet ts = lesen(QStringLiteral("select * from EigeneSchule_Teilstandorte"));
    tabelleBeginnen();
    const QString sql = QStringLiteral("insert into SDB_TEILSTANDORTE (ADRMERKMAL,PLZ, ORT, STRASSE, HAUSNR, "
                                       "SCHUL_NR) values (?,?,?,?,?,?)");
    for (const QVariantList &z : ts.rows) {
        try {
            direkt(sql,
                   {zitiert(text(ts, z, QStringLiteral("AdrMerkmal"))),
                    zitiert(text(ts, z, QStringLiteral("PLZ"))), zitiert(text(ts, z, QStringLiteral("Ort"))),
                    zitiert(text(ts, z, QStringLiteral("Strassenname"))),
                    zitiert(text(ts, z, QStringLiteral("HausNr"))), SchulNrText});
        } catch (const Lesefehler &f) {
            // A refused sub-site is listed like every refused row; the others still go in.
            MSGLst << f.text;
        }
    }
    tabelleBeenden();
    meldung(QString());
}

// Finds the RefPaed code that most active students have in their current section. A filled
// RefPaedKatalog takes precedence; otherwise the codes come from the REST table, provided it is
// loaded and active.
QString TSDB_ExpOrt::HaeufigsteRefPaed()
{
    QStringList codes = RefPaedKatalog;
    if (codes.isEmpty() && rest::DM_REST && rest::DM_REST->mtblASDRefPaed &&
        rest::DM_REST->mtblASDRefPaed->isActive()) {
        db::Dataset *t = rest::DM_REST->mtblASDRefPaed;
        // Moves the cursor of the shared table and leaves it at the end.
        t->first();
        while (!t->eof()) {
            if (db::Field *f = t->fieldByName(QStringLiteral("kuerzel")))
                codes << f->asString();
            t->next();
        }
    }
    QString sieger;
    // Starting at 0 keeps a code without students from winning, so the result is empty if no code
    // is in use. Counts of 4, 7 and 7 give the second code.
    int hoechste = 0;
    for (const QString &code : std::as_const(codes)) {
        const int n =
            lesen(QStringLiteral("select count(S.ID) from Schueler S, SchuelerLernabschnittsdaten A where "
                                 "S.Status=2 and S.Geloescht=? and A.Schueler_ID=S.ID and "
                                 "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and A.WechselNr=0 "
                                 "and A.RefPaed=?"),
                  {kGeloescht, code})
                .rows.value(0)
                .value(0)
                .toInt();
        // Only a strictly higher count replaces the winner: among equals the earlier code stays.
        if (n > hoechste) {
            hoechste = n;
            sieger = code;
        }
    }
    return sieger;
}

void TSDB_ExpOrt::FaecherFuellen()
{
    m_tabelle = QStringLiteral("SDB_FAECHER");
    meldung(QStringLiteral("SDB_Faecher füllen"));
    const db::ResultSet rs = lesen(QStringLiteral("select * from EigeneSchule_Faecher"));
    maximum(int(rs.rows.size()));
    tabelleBeginnen();
    for (const QVariantList &z : rs.rows) {
        schritt();
        // A subject without a language, or with blanks only, is exported as "D".
        QString sprache = text(rs, z, QStringLiteral("Unterichtssprache")).trimmed();
        if (sprache.isEmpty())
            sprache = QStringLiteral("D");
        // Nothing catches a refusal here, so one refused subject ends the run, unlike a refused
        // sub-site.
        direkt(QStringLiteral(
                   "insert into SDB_FAECHER (ID,STATISTIKKRZ,UNTERRICHTSSPRACHE,FACHKRZ,SCHUL_NR)values "
                   "(?,?,?,?,?)"),
               {spalte(rs, z, QStringLiteral("ID")).toLongLong(),
                zitiert(text(rs, z, QStringLiteral("StatistikKrz"))), sprache,
                zitiert(text(rs, z, QStringLiteral("FachKrz"))), SchulNr});
        // Lets the display react after each row; without it the window would stand still during a
        // long table.
        ereignisse();
    }
    tabelleBeenden();
    maximum(0);
    meldung(QString());
}

void TSDB_ExpOrt::VersionSchreiben()
{
    m_tabelle = QStringLiteral("SDB_VERSION");
    // Date and time come from one reading of the clock, so they fit together even around midnight.
    // 5 March 2024, 07:09 is stored as "050324" and "0709".
    const QDateTime jetzt = QDateTime::currentDateTime();
    tabelleBeginnen();
    direkt(QStringLiteral("insert into SDB_VERSION (SCHUL_NR,VERSION,ERSTELLUNGSDATUM,ERSTELLUNGSUHRZEIT,"
                          "SCHULFORMKUERZEL,TESSIL_PROGRAMM,TESSIL_VERSION) VALUES (?,?,?,?,?,?,?)"),
           {SchulNr, zitiert(ModulVersion), jetzt.date().toString(QStringLiteral("ddMMyy")),
            jetzt.time().toString(QStringLiteral("HHmm")), zitiert(SchulformKrz),
            QStringLiteral("Tessil-Kelv"), zitiert(ProgrammVersion)});
    tabelleBeenden();
}
