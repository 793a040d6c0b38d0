/*
 * Keeps a connection to an SQLite file of plausibility errors, offers its rows for one pupil or
 * teacher as editable queries, and works out which records still have open errors. The module
 * object owns the connection, and its two queries serve only while that is open. The free
 * functions take whatever connection the caller passes and bind their values in the order of the
 * placeholders. Error codes listed in a text file are left out of the ID list. A row counts as
 * done when ERLEDIGT is '1', which hides it from the ID list and lets the deletion remove it.
 */
#include "masterdata/dmsdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include "core/db/connection.h"
#include "core/db/datasource.h"
#include "core/db/query.h"
#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "core/util/startmodules.h"
#include "signin/settings.h"

TDM_SDB *DM_SDB = nullptr;

namespace {

// Returned in place of an ID list when the lookup failed, so that a failure differs from the empty
// string that means no open errors.
const QString kSdbError = QStringLiteral("ERROR");

// Builds the inside of an IN list, so 3 gives "?,?,?". Zero gives an empty string, so callers make
// sure that their list has entries.
QString sdbPlatzhalter(int n)
{
    QStringList p;
    for (int i = 0; i < n; ++i)
        p << QStringLiteral("?");
    return p.join(QLatin1Char(','));
}

bool sdbTabelleDa(db::Connection *con)
{
    // A statement that fails without the table tells more reliably than the catalogue of either kind.
    db::ResultSet rs;
    // The condition 1=0 spares counting real rows, yet the database must still resolve the table
    // name.
    return con->select(QStringLiteral("select count(*) from VW_PLAUSIFEHLER where 1=0"), rs);
}

} // namespace

TDM_SDB::TDM_SDB(QObject *parent) : QObject(parent), conSDB(new db::Connection)
{
    setObjectName(QStringLiteral("DM_SDB"));
    qrySDBFehlerS = new db::Query(conSDB, this);
    qrySDBFehlerS->setObjectName(QStringLiteral("qrySDBFehlerS"));
    // SQLite's * leaves out the row id, so it is selected by name. The update statement below
    // finds its row through RID, so any replacement of this text has to keep that column.
    qrySDBFehlerS->setSql(
        QStringLiteral("select rowid as RID, * from VW_PLAUSIFEHLER WHERE SCHUL_NR=:SNR AND SATZART IN "
                       "('Schueler','LeistungsDaten') AND ID=:ID"));
    qrySDBFehlerL = new db::Query(conSDB, this);
    qrySDBFehlerL->setObjectName(QStringLiteral("qrySDBFehlerL"));
    qrySDBFehlerL->setSql(QStringLiteral("select rowid as RID, * from VW_PLAUSIFEHLER WHERE SCHUL_NR=:SNR "
                                         "AND SATZART='Lehrkraft' AND ID=:ID"));
    // A tick goes to its own row: the table has no key, SQLite's row id is one.
    for (db::Query *q : {qrySDBFehlerS, qrySDBFehlerL}) {
        q->setUpdateTable(QStringLiteral("VW_PLAUSIFEHLER"));
        q->setModifySql(QStringLiteral("update VW_PLAUSIFEHLER set ERLEDIGT=:ERLEDIGT where rowid=:OLD_RID"));
    }
    // Starts on the teacher query; nothing in this class points it at the pupil query.
    dsPlausiFehler = new db::DataSource(qrySDBFehlerL, this);
    dsPlausiFehler->setObjectName(QStringLiteral("dsPlausiFehler"));
}

// The queries are children of this object and outlive the destructor body, so they are closed
// before the connection they use is deleted. The connection has no parent and needs the explicit
// delete.
TDM_SDB::~TDM_SDB()
{
    qrySDBFehlerS->close();
    qrySDBFehlerL->close();
    delete conSDB;
}

QString TDM_SDB::StandInPfad()
{
    // Without settings the private statistics directory counts as not chosen.
    return ::StatistikDBPfad(TessilSettings && TessilSettings->FPrivatesStatistikVerzeichnis);
}

// Opens the given file, or the default one when the path is empty. An open connection is kept and
// reported as success even if another path is given; call Trennen first to change files.
bool TDM_SDB::Verbinden(const QString &pfad)
{
    if (conSDB->isOpen())
        return true;
    const QString datei = pfad.isEmpty() ? StandInPfad() : pfad;
    // SQLite creates a missing database on opening, so the check keeps a wrong path from leaving
    // an empty file behind.
    if (!QFileInfo(datei).isFile())
        return false;
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = datei;
    if (!conSDB->open(p))
        return false;
    // Done ticks need their column; once there, the statement fails and that is fine.
    conSDB->execute(QStringLiteral("ALTER TABLE VW_PLAUSIFEHLER ADD COLUMN ERLEDIGT VARCHAR(1)"));
    return true;
}

bool TDM_SDB::Verbunden() const
{
    return conSDB->isOpen();
}

void TDM_SDB::Trennen()
{
    qrySDBFehlerS->close();
    qrySDBFehlerL->close();
    conSDB->close();
}

// Rebuilds one of the two queries so that it skips the given error codes; an empty list restores
// the unfiltered text. The query is left closed, and the caller still has to supply SNR and ID
// before opening it.
void TDM_SDB::FehlerAbfrageSetzen(bool schueler, const QStringList &ignorieren)
{
    db::Query *q = schueler ? qrySDBFehlerS : qrySDBFehlerL;
    q->close();
    QString sql =
        schueler
            ? QStringLiteral("select rowid as RID, * from VW_PLAUSIFEHLER WHERE SCHUL_NR=:SNR AND SATZART IN "
                             "('Schueler','LeistungsDaten') AND ID=:ID")
            : QStringLiteral("select rowid as RID, * from VW_PLAUSIFEHLER WHERE SCHUL_NR=:SNR AND "
                             "SATZART='Lehrkraft' AND ID=:ID");
    // Each code gets its own marker, so two codes add " AND FEHLER NOT IN (:IGN0,:IGN1)". Binding
    // the codes keeps quotes in them from breaking the statement.
    QStringList marken;
    for (int i = 0; i < ignorieren.size(); ++i)
        marken << QStringLiteral(":IGN%1").arg(i);
    if (!marken.isEmpty())
        sql += QStringLiteral(" AND FEHLER NOT IN (%1)").arg(marken.join(QLatin1Char(',')));
    q->setSql(sql);
    // Runs after setSql because the markers exist only in the new text.
    for (int i = 0; i < ignorieren.size(); ++i)
        q->setParam(QStringLiteral("IGN%1").arg(i), ignorieren.at(i));
}

// Reads one error code per line, keeping the file's order and dropping repeats. A file that can't
// be opened gives an empty list, just like an empty file. Lines are not trimmed, so spaces around
// a code are part of it.
TPlausiIgnorierliste PlausiIgnorierlisteLesen(const QString &dateiname)
{
    TPlausiIgnorierliste out;
    QFile f(dateiname);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QByteArray bytes = f.readAll();
    // A byte order mark left in place could become part of the first code, which would then match
    // no error.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Text saved as Windows-1252 usually shows itself by invalid UTF-8: a lone byte FC for "ü" is
    // an error there. Latin-1 steps in if Qt offers no such decoder.
    if (utf8.hasError()) {
        QStringDecoder ansi("windows-1252");
        text = ansi.isValid() ? ansi.decode(bytes) : QString::fromLatin1(bytes);
    }
    // Replaces CRLF first; the other way round each such line end would become two breaks and add
    // empty lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList zeilen = text.split(QLatin1Char('\n'));
    // A closing line break ends the last line; it starts no empty one.
    if (!zeilen.isEmpty() && zeilen.last().isEmpty())
        zeilen.removeLast();
    for (const QString &zeile : std::as_const(zeilen))
        if (!out.codes.contains(zeile))
            out.codes << zeile;
    return out;
}

// Pupils and their performance data are treated as one group, so either name, in any case, yields
// both. Any other record type stands alone.
QStringList PlausiSatzarten(const QString &satzart)
{
    if (satzart.compare(QLatin1String("Schueler"), Qt::CaseInsensitive) == 0 ||
        satzart.compare(QLatin1String("Leistungsdaten"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Schueler"), QStringLiteral("Leistungsdaten")};
    return {satzart};
}

QString PlausiIgnorierDatei(const QString &satzart)
{
    // The group size tells the pupil file from the teacher file, so a second group of two types in
    // PlausiSatzarten would also land on the pupil list.
    return util::GetGroupDir() + (PlausiSatzarten(satzart).size() == 2
                                      ? QStringLiteral("LDSSchuelerFehlerIgnorieren.txt")
                                      : QStringLiteral("LDSLehrerFehlerIgnorieren.txt"));
}

// Returns the distinct IDs with open errors, joined by commas: rows 12, 12 and 15 give "12,15".
// The ignore list is read before the connection is checked, so the warning and the ignoriert
// output are delivered even when the result is "ERROR".
QString PlausiFehlerIDsHolen(db::Connection *con, const QString &schulNr, const QString &satzart,
                             QString *warnung, const QString &ignorierDatei, QStringList *ignoriert)
{
    const QString datei = ignorierDatei.isEmpty() ? PlausiIgnorierDatei(satzart) : ignorierDatei;
    QStringList codes;
    if (QFileInfo(datei).isFile()) {
        codes = PlausiIgnorierlisteLesen(datei).codes;
        const QString text =
            QStringLiteral("Die Fehleranzeige ist um die Einträge aus \"%1\" reduziert").arg(datei);
        // With a warnung pointer the text goes to the caller and no dialog appears, which suits
        // runs without a user.
        if (warnung)
            *warnung = text;
        else
            util::MessageDialog(text, util::mtWarning, util::mbOK);
    }
    if (ignoriert)
        *ignoriert = codes;
    if (!con || !con->isOpen() || !sdbTabelleDa(con))
        return kSdbError;
    const QStringList arten = PlausiSatzarten(satzart);
    // A missing mark counts as open; the null test is needed because in SQL a comparison with null
    // is never true.
    QString sql = QStringLiteral("select ID from VW_PLAUSIFEHLER where SCHUL_NR=? and SATZART in (%1) and "
                                 "(ERLEDIGT is null or ERLEDIGT<>'1')")
                      .arg(sdbPlatzhalter(int(arten.size())));
    // Positional values must follow the order of the question marks: school number, record types,
    // then ignored codes.
    QVariantList params{schulNr};
    for (const QString &a : arten)
        params << a;
    if (!codes.isEmpty()) {
        sql += QStringLiteral(" and FEHLER not in (%1)").arg(sdbPlatzhalter(int(codes.size())));
        for (const QString &c : std::as_const(codes))
            params << c;
    }
    db::ResultSet rs;
    if (!con->select(sql, rs, params))
        return kSdbError;
    QStringList ids;
    for (const QVariantList &row : std::as_const(rs.rows)) {
        bool ok = false;
        const qint64 id = row.value(0).toLongLong(&ok);
        if (ok && !ids.contains(QString::number(id)))
            ids << QString::number(id);
    }
    return ids.join(QLatin1Char(','));
}

// Turns the joined string back into numbers, skipping parts that aren't numeric. "ERROR" gives an
// empty list as well, so a caller who must tell failure from no errors has to check the string
// first.
QList<qint64> PlausiFehlerIDListe(const QString &ids)
{
    QList<qint64> out;
    if (ids == kSdbError)
        return out;
    for (const QString &s : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = s.trimmed().toLongLong(&ok);
        if (ok)
            out << id;
    }
    return out;
}

// Deletes the done rows of one school for exactly the record types given; unlike the ID lookup it
// doesn't widen them through PlausiSatzarten. An empty list returns false and deletes nothing.
bool ErledigtePlausiFehlerLoeschen(db::Connection *con, const QString &schulNr, const QStringList &satzarten)
{
    if (!con || !con->isOpen() || satzarten.isEmpty())
        return false;
    QVariantList params{schulNr};
    for (const QString &s : satzarten)
        params << s;
    params << QStringLiteral("1");
    return con->execute(QStringLiteral("delete from VW_PLAUSIFEHLER where SCHUL_NR=? and SATZART in (%1) and "
                                       "ERLEDIGT=?")
                            .arg(sdbPlatzhalter(int(satzarten.size()))),
                        params);
}

// Repeated calls return the same instance, and the database stays closed until Verbinden is
// called.
TDM_SDB *createDM_SDB()
{
    if (!DM_SDB)
        DM_SDB = new TDM_SDB;
    return DM_SDB;
}

void freeDM_SDB()
{
    delete DM_SDB;
    // Clearing the pointer lets a later createDM_SDB build a new module and makes a second free
    // harmless.
    DM_SDB = nullptr;
}

TESSIL_START_MODULE(
    "TDM_SDB", [] { createDM_SDB(); }, freeDM_SDB);
