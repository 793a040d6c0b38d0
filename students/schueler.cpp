#include "students/schueler.h"

#include <QVariant>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/jahrgang.h"
#include "signin/settings.h"
#include "students/schuelerabhaengigedaten.h"
#include "students/schuelerhost.h"
#include "students/schuelertelefon.h"

TSchueler *AktSchueler = nullptr;

namespace {

bool istG8(const QString &po)
{
    return po.contains(QLatin1String("/G8"), Qt::CaseInsensitive) ||
           po.compare(QLatin1String("APO-BK-11/D-BAB"), Qt::CaseInsensitive) == 0 ||
           po.compare(QLatin1String("APO-BK-15/D-BAB"), Qt::CaseInsensitive) == 0 ||
           po.contains(QLatin1String("WBK10"), Qt::CaseInsensitive);
}

bool istG9(const QString &po)
{
    return po.contains(QLatin1String("/G9"), Qt::CaseInsensitive) || po == QLatin1String("APO-GOSt(C)10");
}

QString jahrgangSekStufe(const QVariant &jahrgangId, bool &gefunden)
{
    gefunden = false;
    if (!JahrgangObj || !JahrgangObj->Datenquelle() || jahrgangId.isNull())
        return {};
    const QVariant v =
        JahrgangObj->Datenquelle()->lookup(QStringLiteral("ID"), jahrgangId, QStringLiteral("SekStufe"));
    gefunden = v.isValid();
    return v.toString();
}

} // namespace

QDate VolljaehrigkeitsGrenze(const QDate &heute)
{
    int tag = heute.day();
    if (heute.month() == 2 && tag == 29)
        tag = 28;
    return QDate(heute.year() - 18, heute.month(), tag);
}

TSchueler::TSchueler(db::Query *query) : TGrundObjekt(query)
{
    m_bedingungText = StandardBedingungText();
    Bedingung = StandardBedingung();
    m_qryFoto = std::make_unique<db::Query>(query ? query->connection() : nullptr);
    m_qryFoto->setSql(
        QStringLiteral("select Schueler_ID, FotoBase64 from SchuelerFotos where Schueler_ID=:ID"));
}

TSchueler::~TSchueler() = default;

void TSchueler::DoAfterOpen()
{
    TGrundObjekt::DoAfterOpen();
    SchuelerHost().panelText(2, QStringLiteral("Bedingung: ") + m_bedingungText);
}

bool TSchueler::ZustandPruefen()
{
    if (Automatic || Canceled) {
        Canceled = false;
        return true;
    }
    const QList<TGrundObjekt *> objekte{Leistungen,
                                        LernAbschnitt,
                                        ErzieherAdresse,
                                        TelefonNr,
                                        BKAbschluss,
                                        BKFaecher,
                                        ZP10,
                                        FHR,
                                        FHRFaecher,
                                        Abitur,
                                        AbiFaecher,
                                        ABGaenge,
                                        Sprachenfolge,
                                        SprachpruefungenHSU,
                                        SprachpruefungenFSP,
                                        Merkmale,
                                        AllgemeinAdresse,
                                        Vermerk};
    for (TGrundObjekt *o : objekte)
        if (o && !o->ZustandPruefen())
            return false;
    return TGrundObjekt::ZustandPruefen();
}

QString TSchueler::rowText(const QString &field) const
{
    db::Query *q = Datenquelle();
    if (!q || !q->isActive())
        return {};
    db::Field *f = q->findField(field);
    return f ? f->value().toString() : QString();
}

QString TSchueler::SekStufe() const
{
    const QString sek = rowText(QStringLiteral("SekStufe"));
    if (rowText(QStringLiteral("JGChronologisch")) == QLatin1String("+") || !sek.isEmpty())
        return sek.startsWith(QLatin1String("SII")) ? QStringLiteral("SII") : sek;
    bool gefunden = false;
    db::Field *jgId = Datenquelle() ? Datenquelle()->findField(QStringLiteral("Jahrgang_ID")) : nullptr;
    const QString jg = jahrgangSekStufe(jgId ? jgId->value() : QVariant(), gefunden);
    if (!gefunden)
        return QStringLiteral("SI");
    return jg.startsWith(QLatin1String("SII")) ? QStringLiteral("SII") : jg;
}

QString TSchueler::SekStufeDetail() const
{
    const QString sek = rowText(QStringLiteral("SekStufe"));
    if (rowText(QStringLiteral("JGChronologisch")) == QLatin1String("+") || !sek.isEmpty())
        return sek.left(5);
    bool gefunden = false;
    db::Field *jgId = Datenquelle() ? Datenquelle()->findField(QStringLiteral("Jahrgang_ID")) : nullptr;
    const QString jg = jahrgangSekStufe(jgId ? jgId->value() : QVariant(), gefunden);
    return gefunden ? jg.left(5) : QStringLiteral("SI");
}

TAbiturArt TSchueler::AbiturArt() const
{
    const QString po = rowText(QStringLiteral("PruefOrdnung"));
    if (istG8(po))
        return aaG8;
    if (istG9(po))
        return aaG9;
    return aaAlt;
}

int TSchueler::WiederholStatus() const
{
    return rowText(QStringLiteral("Wiederholung")) == QLatin1String("+") ? 2 : 0;
}

bool TSchueler::Gesperrt() const
{
    return rowText(QStringLiteral("Gesperrt")) == QLatin1String("+");
}

QString TSchueler::StandardBedingung() const
{
    return TessilSettings && TessilSettings->FExterneWieAktive
               ? QStringLiteral("Schueler.Status in (2,6) AND Schueler.Geloescht='-'")
               : QStringLiteral("Schueler.Status=2 AND Schueler.Geloescht='-'");
}

QString TSchueler::StandardBedingungText() const
{
    return TessilSettings && TessilSettings->FExterneWieAktive ? QStringLiteral("Aktiv oder extern")
                                                               : QStringLiteral("Aktiv");
}

void TSchueler::setBedingungText(const QString &text)
{
    m_bedingungText = text;
    SchuelerHost().panelText(2, QStringLiteral("Bedingung: ") + text);
}

void TSchueler::setFilterTyp(TFilterTyp typ)
{
    m_filterTyp = typ;
    if (typ != ftIndivIDual)
        SchuelerHost().filterMarkiertAus();
}

bool TSchueler::Loeschen(bool listeNeuLaden)
{
    db::Query *q = Datenquelle();
    if (!q || !q->isActive() || q->isEmpty())
        return false;
    const QVariant id = q->fieldByName(QStringLiteral("ID"))->value();
    db::Transaction tx(*q->connection());
    if (!q->edit()) {
        q->cancel();
        return false;
    }
    q->fieldByName(QStringLiteral("Geloescht"))->setValue(QStringLiteral("+"));
    q->fieldByName(QStringLiteral("Gesperrt"))->setValue(QStringLiteral("+"));
    if (!q->post()) {
        q->cancel();
        return false;
    }
    if (!execute(QStringLiteral("DELETE FROM SchuelerListe_Inhalt WHERE Schueler_ID=:id"), {id}) ||
        !tx.commit())
        return false;
    if (listeNeuLaden && !Automatic) {
        q->close();
        q->open();
    }
    return true;
}
