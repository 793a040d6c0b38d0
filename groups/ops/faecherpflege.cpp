#include "groups/ops/faecherpflege.h"

#include <QSet>

#include "core/school/notenschreiben.h"
#include "core/db/connection.h"
#include "core/db/sqlutils.h"
#include "groups/ops/fachhilfen.h"
#include "groups/ops/faecherpruefungen.h"
#include "masterdata/facheigenschaften.h"
#include "signin/settings.h"

namespace groups {

namespace {

// The decision table of duplicate rows, first matching line wins.
enum class DNoten { NurA, NurB, Gleich, Verschieden, Keine };
enum class DMerkmal { Egal, Beide, NurA, NurB, Keine };
enum class DFolge { Nichts, BehalteA, BehalteB, NachLehrkraft };

struct DoppelRegel
{
    DNoten noten;
    DMerkmal kursarten;
    DMerkmal kurse;
    DFolge folge;
    bool nurMitEinstellung;
};

constexpr DoppelRegel kDoppelRegeln[] = {
    {DNoten::NurA, DMerkmal::Egal, DMerkmal::Egal, DFolge::BehalteA, false},
    {DNoten::NurB, DMerkmal::Egal, DMerkmal::Egal, DFolge::BehalteB, false},
    {DNoten::Gleich, DMerkmal::Egal, DMerkmal::Egal, DFolge::BehalteA, false},
    {DNoten::Verschieden, DMerkmal::Egal, DMerkmal::Egal, DFolge::Nichts, false},
    {DNoten::Keine, DMerkmal::Beide, DMerkmal::Beide, DFolge::Nichts, false},
    {DNoten::Keine, DMerkmal::Beide, DMerkmal::NurA, DFolge::BehalteA, false},
    {DNoten::Keine, DMerkmal::Beide, DMerkmal::NurB, DFolge::BehalteB, false},
    {DNoten::Keine, DMerkmal::Beide, DMerkmal::Keine, DFolge::BehalteA, true},
    {DNoten::Keine, DMerkmal::NurA, DMerkmal::Egal, DFolge::BehalteA, true},
    {DNoten::Keine, DMerkmal::NurB, DMerkmal::Egal, DFolge::BehalteB, true},
    {DNoten::Keine, DMerkmal::Keine, DMerkmal::Egal, DFolge::NachLehrkraft, true},
};

DMerkmal merkmal(bool a, bool b)
{
    return a && b ? DMerkmal::Beide : a ? DMerkmal::NurA : b ? DMerkmal::NurB : DMerkmal::Keine;
}

bool passt(DMerkmal regel, DMerkmal ist)
{
    return regel == DMerkmal::Egal || regel == ist;
}

QString pflegeText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

bool sekII(const QVariant &sekStufe)
{
    return sekStufe.toString().startsWith(QLatin1String("SII"), Qt::CaseInsensitive);
}

} // namespace

TDoppelErgebnis DoppelEntscheidung(const TDoppelZeile &a, const TDoppelZeile &b, bool einstellung)
{
    const QString na = a.NotenKrz.trimmed(), nb = b.NotenKrz.trimmed();
    DNoten noten;
    if (!na.isEmpty() && nb.isEmpty())
        noten = DNoten::NurA;
    else if (na.isEmpty() && !nb.isEmpty())
        noten = DNoten::NurB;
    else if (!na.isEmpty())
        noten = na == nb ? DNoten::Gleich : DNoten::Verschieden;
    else
        noten = DNoten::Keine;
    const DMerkmal arten = merkmal(!a.Kursart.trimmed().isEmpty(), !b.Kursart.trimmed().isEmpty());
    const DMerkmal kurse = merkmal(a.Kurs_ID > 0, b.Kurs_ID > 0);
    for (const DoppelRegel &r : kDoppelRegeln) {
        if (r.noten != noten || !passt(r.kursarten, arten) || !passt(r.kurse, kurse))
            continue;
        if (r.nurMitEinstellung && !einstellung)
            return TDoppelErgebnis::Nichts;
        switch (r.folge) {
        case DFolge::Nichts:
            return TDoppelErgebnis::Nichts;
        case DFolge::BehalteA:
            return TDoppelErgebnis::BehalteA;
        case DFolge::BehalteB:
            return TDoppelErgebnis::BehalteB;
        case DFolge::NachLehrkraft:
            return b.Fachlehrer_ID > 0 && a.Fachlehrer_ID <= 0 ? TDoppelErgebnis::BehalteB
                                                               : TDoppelErgebnis::BehalteA;
        }
    }
    return TDoppelErgebnis::Nichts;
}

TLaufErgebnis DoppelteFaecherLoeschen(TGruppenAufruf &aufruf, bool einstellung)
{
    const int sja = aufruf.schuljahresabschnittsId;
    if (sja <= 0)
        return {};
    db::Connection &con = aufruf.lauf.connection();
    UebersprungeneNennen(aufruf.lauf, aufruf.schueler, aufruf.erlaubteLD);
    // Kept and dropped rows over the whole run: a row once kept is never deleted later, a row
    // once marked for deletion is never kept.
    QSet<qint64> behalten, loeschen;
    int gesamt = 0;
    auto zeileAus = [](const QVariantList &r) {
        TDoppelZeile z;
        z.ID = r.at(0).toLongLong();
        z.NotenKrz = pflegeText(r.at(4));
        z.Kursart = pflegeText(r.at(2));
        z.Kurs_ID = r.at(3).isNull() ? 0 : r.at(3).toLongLong();
        z.Fachlehrer_ID = r.at(5).isNull() ? 0 : r.at(5).toLongLong();
        return z;
    };
    TLaufErgebnis e = aufruf.lauf.ueberSchueler(aufruf.erlaubteLD, [&](qint64 s) -> QString {
        db::ResultSet rs;
        if (!con.select(QStringLiteral(
                            "select L.ID, L.Abschnitt_ID, L.Kursart, L.Kurs_ID, L.NotenKrz, L.Fachlehrer_ID, "
                            "L.Fach_ID from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A where "
                            "A.Schuljahresabschnitts_ID=? and A.Schueler_ID=? and L.Abschnitt_ID=A.ID order "
                            "by L.ID"),
                        rs, {sja, s}))
            return con.lastErrorText();
        QList<qint64> weg;
        for (const QVariantList &ra : std::as_const(rs.rows)) {
            const TDoppelZeile a = zeileAus(ra);
            for (const QVariantList &rb : std::as_const(rs.rows)) {
                if (rb.at(0) == ra.at(0) || rb.at(1) != ra.at(1) || rb.at(6) != ra.at(6))
                    continue;
                const TDoppelZeile b = zeileAus(rb);
                const TDoppelErgebnis f = DoppelEntscheidung(a, b, einstellung);
                if (f == TDoppelErgebnis::Nichts)
                    continue;
                const qint64 bleibt = f == TDoppelErgebnis::BehalteA ? a.ID : b.ID;
                const qint64 geht = f == TDoppelErgebnis::BehalteA ? b.ID : a.ID;
                if (!behalten.contains(geht) && !loeschen.contains(geht)) {
                    loeschen.insert(geht);
                    weg << geht;
                }
                if (!loeschen.contains(bleibt))
                    behalten.insert(bleibt);
            }
        }
        if (weg.isEmpty())
            return QString();
        if (!AnhaengendeDatenLoeschen(con, weg) ||
            !con.execute(
                QStringLiteral("delete from SchuelerLeistungsdaten where ID in (%1)").arg(IdListe(weg))))
            return con.lastErrorText();
        gesamt += int(weg.size());
        return QString();
    });
    // Rows of a student whose transaction failed were not deleted: they are not counted.
    aufruf.lauf.befunde() << QStringLiteral("Es wurden \"%1\" doppelte Fächer gelöscht").arg(gesamt);
    return e;
}

TLaufErgebnis FaecherSortieren(TGruppenAufruf &aufruf)
{
    const int sja = aufruf.schuljahresabschnittsId;
    if (sja <= 0)
        return {};
    db::Connection &con = aufruf.lauf.connection();
    UebersprungeneNennen(aufruf.lauf, aufruf.schueler, aufruf.erlaubteLD);
    TFachEigenschaften eigenschaften;
    eigenschaften.Open(&con);
    return aufruf.lauf.ueberSchueler(aufruf.erlaubteLD, [&](qint64 s) -> QString {
        db::ResultSet ab;
        if (!con.select(QStringLiteral(
                            "select A.ID, A.ASDSchulgliederung, A.Fachklasse_ID, J.SekStufe from "
                            "SchuelerLernabschnittsdaten A, EigeneSchule_Jahrgaenge J where A.Schueler_ID=? "
                            "and A.Schuljahresabschnitts_ID=? and J.ID=A.Jahrgang_ID order by A.WechselNr, "
                            "A.ID"),
                        ab, {s, sja}))
            return con.lastErrorText();
        if (ab.rows.isEmpty())
            return QString();
        const QVariantList &a = ab.rows.at(0);
        eigenschaften.GliederungFachklasseSetzen(pflegeText(a.at(1)), a.at(2).toInt());
        db::ResultSet rs;
        if (!con.select(QStringLiteral("select ID, Fach_ID from SchuelerLeistungsdaten where Abschnitt_ID=?"),
                        rs, {a.at(0)}))
            return con.lastErrorText();
        for (const QVariantList &r : std::as_const(rs.rows)) {
            const int fach = r.at(1).toInt();
            const int sortierung =
                sekII(a.at(3)) ? eigenschaften.SortierungS2(fach) : eigenschaften.Sortierung(fach);
            if (!con.execute(QStringLiteral("update SchuelerLeistungsdaten set Sortierung=? where ID=?"),
                             {sortierung, r.at(0)}) ||
                !con.execute(
                    QStringLiteral(
                        "update SchuelerBKFaecher set FSortierung=? where Schueler_ID=? and Fach_ID=?"),
                    {sortierung, s, fach}))
                return con.lastErrorText();
        }
        return QString();
    });
}

TLaufErgebnis Execute_GewichtungenAktualisieren(TGruppenAufruf &aufruf, const TFrage &frage)
{
    const int sja = aufruf.schuljahresabschnittsId;
    if (sja <= 0)
        return {};
    if (!frage || !frage(QStringLiteral(
                      "Es werden nun die berufsbezogenen Gewichtungen bei den einzelnen Fächern der "
                      "ausgewählten Schüler "
                      "aktualisiert. Dazu werden entweder die gliederungsbezogenen Fachgewichtungen "
                      "verwendet oder (falls keine "
                      "solchen Einstellungen vorhanden sind) die allgemeinen Gewichtungen bei den Fächern.")))
        return {};
    db::Connection &con = aufruf.lauf.connection();
    UebersprungeneNennen(aufruf.lauf, aufruf.schueler, aufruf.erlaubteLD);
    TFachEigenschaften eigenschaften;
    eigenschaften.Open(&con);
    return aufruf.lauf.ueberSchueler(aufruf.erlaubteLD, [&](qint64 s) -> QString {
        db::ResultSet st;
        if (!con.select(QStringLiteral("select ASDSchulform, Fachklasse_ID from Schueler where ID=?"), st,
                        {s}))
            return con.lastErrorText();
        if (st.rows.isEmpty() || pflegeText(st.rows.at(0).at(0)).isEmpty())
            return QString();
        eigenschaften.GliederungFachklasseSetzen(pflegeText(st.rows.at(0).at(0)),
                                                 st.rows.at(0).at(1).toInt());
        db::ResultSet rs;
        if (!con.select(QStringLiteral("select L.ID, L.Fach_ID from SchuelerLeistungsdaten L, "
                                       "SchuelerLernabschnittsdaten A where A.Schueler_ID=? and "
                                       "A.Schuljahresabschnitts_ID=? and L.Abschnitt_ID=A.ID"),
                        rs, {s, sja}))
            return con.lastErrorText();
        for (const QVariantList &r : std::as_const(rs.rows))
            if (!con.execute(QStringLiteral("update SchuelerLeistungsdaten set Gewichtung=? where ID=?"),
                             {eigenschaften.GewichtungBB(r.at(1).toInt()), r.at(0)}))
                return con.lastErrorText();
        return QString();
    });
}

TLaufErgebnis EpochenUnterrichtAnpassen(TGruppenAufruf &aufruf)
{
    const int sja = aufruf.schuljahresabschnittsId;
    if (sja <= 0)
        return {};
    db::Connection &con = aufruf.lauf.connection();
    db::ResultSet term;
    if (!con.select(QStringLiteral("select Jahr, Abschnitt from Schuljahresabschnitte where ID=?"), term,
                    {sja}) ||
        term.rows.isEmpty())
        return {};
    const int jahr = term.rows.at(0).at(0).toInt();
    const int abschnitt = term.rows.at(0).at(1).toInt();
    const int anzahl = con.scalar(QStringLiteral("select AnzahlAbschnitte from EigeneSchule")).toInt();
    if (anzahl == 2 && abschnitt != 1) {
        aufruf.lauf.befunde() << QStringLiteral(
            "Epochalfächer können nur aus dem ersten Halbjahr geholt werden.");
        return {};
    }
    if (anzahl == 4 && abschnitt != 2) {
        aufruf.lauf.befunde() << QStringLiteral(
            "Epochalfächer können nur aus dem zweiten Quartal geholt werden.");
        return {};
    }
    // The last section of the year; a missing one has no sections to fill, so none is created.
    const QVariant ziel =
        con.scalar(QStringLiteral("select ID from Schuljahresabschnitte where Jahr=? and Abschnitt=?"),
                   {jahr, anzahl == 2 ? 2 : 4});
    if (!ziel.isValid())
        return {};
    const int zielSja = ziel.toInt();
    UebersprungeneNennen(aufruf.lauf, aufruf.schueler, aufruf.erlaubteLD);
    static const QStringList kNichtKopiert{
        "ID",      "Abschnitt_ID", "Kurs_ID",        "Fachlehrer_ID",       "Wochenstunden",
        "FehlStd", "uFehlStd",     "Zusatzkraft_ID", "WochenstdZusatzkraft"};
    return aufruf.lauf.ueberSchueler(aufruf.erlaubteLD, [&](qint64 s) -> QString {
        const QVariant zielAbschnitt =
            con.scalar(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                      "Schuljahresabschnitts_ID=? order by WechselNr, ID"),
                       {s, zielSja});
        db::ResultSet neu;
        if (!con.select(
                QStringLiteral(
                    "select L1.* from SchuelerLeistungsdaten L1, SchuelerLernabschnittsdaten A1 where "
                    "L1.VorherAbgeschl=? and A1.Schueler_ID=? and A1.Schuljahresabschnitts_ID=? and "
                    "L1.Abschnitt_ID=A1.ID and not exists(select L2.Fach_ID from "
                    "SchuelerLeistungsdaten L2, SchuelerLernabschnittsdaten A2 where "
                    "L2.Fach_ID=L1.Fach_ID and A2.Schueler_ID=A1.Schueler_ID and "
                    "A2.Schuljahresabschnitts_ID=? and L2.Abschnitt_ID=A2.ID) order by L1.ID"),
                neu, {QStringLiteral("+"), s, sja, zielSja}))
            return con.lastErrorText();
        if (!zielAbschnitt.isValid())
            return QString();
        if (!neu.rows.isEmpty()) {
            QStringList spalten;
            QList<int> indizes;
            for (int i = 0; i < neu.columns.size(); ++i) {
                const QString name = neu.columns.at(i).name;
                if (kNichtKopiert.contains(name, Qt::CaseInsensitive) || !IsSqlIdentifier(name))
                    continue;
                spalten << name;
                indizes << i;
            }
            spalten << QStringLiteral("FehlStd") << QStringLiteral("uFehlStd")
                    << QStringLiteral("Abschnitt_ID");
            const QString sql =
                QStringLiteral("insert into SchuelerLeistungsdaten (%1) values (%2)")
                    .arg(spalten.join(QLatin1Char(',')),
                         QStringList(spalten.size(), QStringLiteral("?")).join(QLatin1Char(',')));
            for (const QVariantList &r : std::as_const(neu.rows)) {
                QVariantList werte;
                for (int i : std::as_const(indizes))
                    werte << r.at(i);
                werte << 0 << 0 << zielAbschnitt;
                if (!con.execute(sql, werte))
                    return con.lastErrorText();
            }
            return QString();
        }
        db::ResultSet alt;
        if (!con.select(QStringLiteral(
                            "select L1.NotenKrz, L1.Fach_ID, L1.Warnung, L1.Warndatum from "
                            "SchuelerLeistungsdaten L1, SchuelerLernabschnittsdaten A1 where "
                            "L1.VorherAbgeschl=? and A1.Schueler_ID=? and A1.Schuljahresabschnitts_ID=? and "
                            "L1.Abschnitt_ID=A1.ID and A1.WechselNr=0"),
                        alt, {QStringLiteral("+"), s, sja}))
            return con.lastErrorText();
        // Each row keeps its own warning date.
        for (const QVariantList &r : std::as_const(alt.rows))
            if (!con.execute(QStringLiteral("update SchuelerLeistungsdaten set %1, VorherAbgeschl=?, Warnung=?, "
                                            "Warndatum=? where Abschnitt_ID=? and Fach_ID=?")
                                 .arg(NoteSetzenSql()),
                             {r.at(0), QStringLiteral("+"), r.at(2), r.at(3), zielAbschnitt, r.at(1)}))
                return con.lastErrorText();
        return QString();
    });
}

QString StundentafelnAuswahlTitel(bool bkOderSb, const QStringList &fachklassen,
                                  const QStringList &gliederungen)
{
    if (!bkOderSb)
        return QString();
    QString text;
    if (fachklassen.size() == 1)
        text = QStringLiteral("Fachklasse ") + fachklassen.first();
    if (gliederungen.size() == 1) {
        if (!text.isEmpty())
            text += QLatin1Char(',');
        text += QStringLiteral("Gliederung ") + gliederungen.first();
    }
    return text.isEmpty() ? QString() : QStringLiteral("Verfügbare Stundentafeln für ") + text;
}

TLaufErgebnis StundentafelnZuweisen(TGruppenAufruf &aufruf, int sjaId, const QStringList &datenListe,
                                    bool ueberSchreiben, bool loeschen)
{
    if (sjaId <= 0 || datenListe.isEmpty())
        return {};
    aufruf.schuljahresabschnittsId = sjaId;
    return StundentafelAnwenden(aufruf, datenListe, ueberSchreiben, loeschen);
}

namespace {

TLaufErgebnis doppelteFaecherLoeschenArt(TGruppenAufruf &a)
{
    return DoppelteFaecherLoeschen(a, TessilSettings && TessilSettings->FDoppelteFaecherVermeiden);
}
TLaufErgebnis gewichtungenArt(TGruppenAufruf &a)
{
    const bool ja = a.optionen.value(QStringLiteral("ja")).toBool();
    return Execute_GewichtungenAktualisieren(a, [ja](const QString &) { return ja; });
}
TLaufErgebnis stundentafelnZuweisenArt(TGruppenAufruf &a)
{
    return StundentafelnZuweisen(a, a.schuljahresabschnittsId,
                                 a.optionen.value(QStringLiteral("DatenListe")).toStringList(),
                                 a.optionen.value(QStringLiteral("UeberSchreiben")).toBool(),
                                 a.optionen.value(QStringLiteral("Loeschen")).toBool());
}

} // namespace

TESSIL_GRUPPEN_OPERATION(gaDoppelteFaecherLoeschen, doppelteFaecherLoeschenArt);
TESSIL_GRUPPEN_OPERATION(gaFaecherInLeistDatenSortieren, FaecherSortieren);
TESSIL_GRUPPEN_OPERATION(gaGewichtungAktualisieren, gewichtungenArt);
TESSIL_GRUPPEN_OPERATION(gaEpochenUnterrichtAnpassen, EpochenUnterrichtAnpassen);
TESSIL_GRUPPEN_OPERATION(gaStundentafelnZuweisen, stundentafelnZuweisenArt);

} // namespace groups
