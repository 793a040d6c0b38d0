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

TDM_SDB *DM_SDB = nullptr;

namespace {

const QString kSdbError = QStringLiteral("ERROR");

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
    return con->select(QStringLiteral("select count(*) from VW_PLAUSIFEHLER where 1=0"), rs);
}

} // namespace

TDM_SDB::TDM_SDB(QObject *parent) : QObject(parent), conSDB(new db::Connection)
{
    setObjectName(QStringLiteral("DM_SDB"));
    qrySDBFehlerL = new db::Query(conSDB, this);
    qrySDBFehlerL->setObjectName(QStringLiteral("qrySDBFehlerL"));
    qrySDBFehlerL->setSql(QStringLiteral(
        "select * from VW_PLAUSIFEHLER WHERE SCHUL_NR=:SNR AND SATZART='Lehrkraft' AND ID=:ID"));
    qrySDBFehlerL->setReadOnly(true);
    dsPlausiFehler = new db::DataSource(qrySDBFehlerL, this);
    dsPlausiFehler->setObjectName(QStringLiteral("dsPlausiFehler"));
}

TDM_SDB::~TDM_SDB()
{
    qrySDBFehlerL->close();
    delete conSDB;
}

QString TDM_SDB::StandInPfad(bool privat)
{
    return QFileInfo(::StatistikDBPfad(privat)).absoluteDir().filePath(QStringLiteral("StatistikDB.sqlite"));
}

bool TDM_SDB::Verbinden(const QString &pfad)
{
    if (conSDB->isOpen())
        return true;
    const QString datei = pfad.isEmpty() ? StandInPfad() : pfad;
    if (!QFileInfo(datei).isFile())
        return false;
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = datei;
    return conSDB->open(p);
}

bool TDM_SDB::Verbunden() const
{
    return conSDB->isOpen();
}

TPlausiIgnorierliste PlausiIgnorierlisteLesen(const QString &dateiname)
{
    TPlausiIgnorierliste out;
    QFile f(dateiname);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    static const QRegularExpression trenner(QStringLiteral("[\\s,;]+"));
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_.\\-]{0,19}$"));
    for (const QString &eintrag : text.split(trenner, Qt::SkipEmptyParts)) {
        if (code.match(eintrag).hasMatch()) {
            if (!out.codes.contains(eintrag))
                out.codes << eintrag;
        } else {
            out.verworfen << eintrag;
        }
    }
    return out;
}

QString PlausiIgnorierDatei(const QString &satzart)
{
    return util::GetGroupDir() + (satzart == QLatin1String("Lehrkraft")
                                      ? QStringLiteral("LDSLehrerFehlerIgnorieren.txt")
                                      : QStringLiteral("LDSSchuelerFehlerIgnorieren.txt"));
}

QString PlausiFehlerIDsHolen(db::Connection *con, const QString &schulNr, const QString &satzart,
                             QString *warnung, const QString &ignorierDatei)
{
    if (!con || !con->isOpen() || !sdbTabelleDa(con))
        return kSdbError;
    const QString datei = ignorierDatei.isEmpty() ? PlausiIgnorierDatei(satzart) : ignorierDatei;
    const TPlausiIgnorierliste ignoriert = PlausiIgnorierlisteLesen(datei);
    QString sql = QStringLiteral("select distinct ID from VW_PLAUSIFEHLER where SCHUL_NR=? and SATZART=? and "
                                 "(ERLEDIGT is null or ERLEDIGT<>1)");
    QVariantList params{schulNr, satzart};
    if (!ignoriert.codes.isEmpty()) {
        sql += QStringLiteral(" and FEHLER not in (%1)").arg(sdbPlatzhalter(int(ignoriert.codes.size())));
        for (const QString &c : ignoriert.codes)
            params << c;
    }
    sql += QStringLiteral(" order by ID");
    db::ResultSet rs;
    if (!con->select(sql, rs, params))
        return kSdbError;
    QStringList ids;
    for (const QVariantList &row : std::as_const(rs.rows)) {
        bool ok = false;
        const qint64 id = row.value(0).toLongLong(&ok);
        if (ok)
            ids << QString::number(id);
    }
    if (!ignoriert.codes.isEmpty() || !ignoriert.verworfen.isEmpty()) {
        QString text =
            QStringLiteral("Die Fehleranzeige ist um die Einträge aus \"%1\" reduziert").arg(datei);
        if (!ignoriert.verworfen.isEmpty())
            text += QStringLiteral("\nKeine gültigen Fehlerschlüssel und daher übergangen: %1")
                        .arg(ignoriert.verworfen.join(QStringLiteral(", ")));
        if (warnung)
            *warnung = text;
        else
            util::MessageDialog(text, util::mtWarning, util::mbOK);
    }
    return ids.join(QLatin1Char(','));
}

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

bool ErledigtePlausiFehlerLoeschen(db::Connection *con, const QString &schulNr, const QStringList &satzarten)
{
    if (!con || !con->isOpen() || satzarten.isEmpty())
        return false;
    QVariantList params{schulNr};
    for (const QString &s : satzarten)
        params << s;
    params << 1;
    return con->execute(QStringLiteral("delete from VW_PLAUSIFEHLER where SCHUL_NR=? and SATZART in (%1) and "
                                       "ERLEDIGT=?")
                            .arg(sdbPlatzhalter(int(satzarten.size()))),
                        params);
}

TDM_SDB *createDM_SDB()
{
    if (!DM_SDB)
        DM_SDB = new TDM_SDB;
    return DM_SDB;
}

void freeDM_SDB()
{
    delete DM_SDB;
    DM_SDB = nullptr;
}

TESSIL_START_MODULE(
    "TDM_SDB", [] { createDM_SDB(); }, freeDM_SDB);
