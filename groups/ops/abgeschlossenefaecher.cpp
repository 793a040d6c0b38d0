#include "groups/ops/abgeschlossenefaecher.h"

#include <QSet>

#include "core/school/eigeneschule.h"
#include "core/util/schoolfunctions.h"
#include "groups/ops/gruppenhilfen.h"
#include "signin/settings.h"

namespace groups {

using hilfe::TSql;

int NotenWert(const QString &notenKrz)
{
    if (notenKrz.isEmpty() || !notenKrz.at(0).isDigit())
        return -1;
    return notenKrz.at(0).digitValue();
}

namespace {

struct TOberstufenStufen
{
    qint64 q1 = 0, anderQ1 = 0, q2 = 0, anderQ2 = 0;
};

TOberstufenStufen oberstufenStufen(TSql &sql)
{
    TOberstufenStufen s;
    db::ResultSet rs;
    for (const QString &stufe : {QStringLiteral("SII-2"), QStringLiteral("SII-3")}) {
        if (!sql.rows(QStringLiteral("select ID, ASDJahrgang from EigeneSchule_Jahrgaenge where SekStufe=?"),
                      rs, {stufe}))
            continue;
        const bool zwei = stufe == QLatin1String("SII-2");
        for (const QVariantList &r : std::as_const(rs.rows)) {
            const bool haupt = r.at(1).toString() == (zwei ? QLatin1String("Q1") : QLatin1String("Q2"));
            qint64 &ziel = zwei ? (haupt ? s.q1 : s.anderQ1) : (haupt ? s.q2 : s.anderQ2);
            ziel = r.at(0).toLongLong();
        }
    }
    return s;
}

struct TZielZeile
{
    qint64 id = 0;
    qint64 fachId = 0;
    QString note;
    QString kursart;
};

// The target row of the subject (and course kind when asked and given); nullptr for none.
const TZielZeile *ZielZeileSuchen(const QList<TZielZeile> &ziel, qint64 fachId, const QString &kursart,
                                  bool mitKursart)
{
    for (const TZielZeile &z : ziel)
        if (z.fachId == fachId && (!mitKursart || kursart.isEmpty() || z.kursart == kursart))
            return &z;
    return nullptr;
}

} // namespace

TLaufErgebnis AbgeschlosseneFaecherHolen(TGruppenAufruf &aufruf, const TAbgeschlFaecherOptionen &o)
{
    db::Connection &c = aufruf.lauf.connection();
    TSql vorab(c);
    const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
    const QString schulform = EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString();
    const bool oberstufe = sf == sfGE || sf == sfGY || sf == sfSG;
    const bool berufskolleg = sf == sfBK || sf == sfSB;
    const TOberstufenStufen stufen = oberstufe ? oberstufenStufen(vorab) : TOberstufenStufen();
    const bool einzeln = aufruf.schueler.size() == 1;
    const int grenze = o.grenzNote.isEmpty() ? -1 : NotenWert(o.grenzNote);
    const QString quellZeilen =
        o.Fach_ID > 0
            ? QStringLiteral("SELECT L.Fach_ID, L.NotenKrz, L.Kursart,L.Sortierung, L.Lernentw FROM "
                             "SchuelerLeistungsdaten L WHERE L.Abschnitt_ID=? AND L.Fach_ID=?")
            : QStringLiteral("SELECT L.Fach_ID, L.NotenKrz, L.Kursart,L.Sortierung, L.Lernentw FROM "
                             "SchuelerLeistungsdaten L, EigeneSchule_Faecher F WHERE L.Abschnitt_ID=? AND "
                             "F.ID=L.Fach_ID AND F.AbgeschlFaecherHolen=?");
    bool ende = false;
    const QList<qint64> ids = hilfe::Erlaubte(aufruf, aufruf.erlaubteLD);
    TLaufErgebnis ergebnis = aufruf.lauf.ueberSchueler(ids, [&](qint64 sid) -> QString {
        if (ende)
            return {};
        TSql sql(c);
        db::ResultSet ziel;
        if (!sql.rows(
                QStringLiteral("SELECT ID, Jahrgang_ID, ASDSchulgliederung, Fachklasse_ID FROM "
                               "SchuelerLernabschnittsdaten WHERE Schueler_ID=? AND (Hochrechnung=0 OR "
                               "Hochrechnung IS NULL) AND WechselNr=0 AND Schuljahresabschnitts_ID=(SELECT "
                               "SJA.ID FROM Schuljahresabschnitte SJA WHERE SJA.Jahr=? and SJA.Abschnitt=?) "
                               "AND SemesterWertung=?"),
                ziel, {sid, o.Jahr, o.abschn, QStringLiteral("+")}))
            return sql.fehler();
        if (ziel.rows.isEmpty()) {
            if (einzeln) {
                aufruf.lauf.befunde() << QStringLiteral("Der ausgewählte Abschnitt existiert nicht");
                ende = true;
            }
            return {};
        }
        const qint64 zielId = ziel.rows.at(0).at(0).toLongLong();
        const qint64 zielJg = ziel.rows.at(0).at(1).toLongLong();
        const QString zielGl = ziel.rows.at(0).at(2).toString();
        const qint64 zielFk = ziel.rows.at(0).at(3).toLongLong();

        QString quellSql = QStringLiteral(
            "SELECT A.ID, SJA.Jahr, SJA.Abschnitt, A.Jahrgang_ID, A.ASDSchulgliederung, J.ASDJahrgang FROM "
            "SchuelerLernabschnittsdaten A, EigeneSchule_Jahrgaenge J, Schuljahresabschnitte SJA WHERE "
            "A.Schueler_ID=? AND (A.Hochrechnung=0 OR A.Hochrechnung IS NULL) AND A.WechselNr=0 AND "
            "A.SemesterWertung=? AND J.ID=A.Jahrgang_ID AND SJA.ID=A.Schuljahresabschnitts_ID and "
            "SJA.Jahr * 10 + SJA.Abschnitt < ?");
        QVariantList werte{sid, QStringLiteral("+"), o.Jahr * 10 + o.abschn};
        if (oberstufe && zielJg > 0) {
            // in Q2 only what was concluded in Q1
            if (zielJg == stufen.anderQ2) {
                quellSql += QStringLiteral(" and A.Jahrgang_ID=?");
                werte << stufen.anderQ1;
            } else if (zielJg == stufen.q2) {
                quellSql += QStringLiteral(" and A.Jahrgang_ID=?");
                werte << stufen.q1;
            }
        }
        if (o.nur_akt_Gliederung && !zielGl.isEmpty()) {
            quellSql += QStringLiteral(" and A.ASDSchulgliederung=?");
            werte << zielGl;
        }
        if (berufskolleg && o.nur_akt_FachKlasse && zielFk > 0) {
            quellSql += QStringLiteral(" and A.Fachklasse_ID=?");
            werte << zielFk;
        }
        quellSql += QStringLiteral(" ORDER BY SJA.Jahr DESC, SJA.Abschnitt DESC");
        db::ResultSet quellen;
        if (!sql.rows(quellSql, quellen, werte))
            return sql.fehler();

        db::ResultSet zielRs;
        if (!sql.rows(
                QStringLiteral("select ID, Fach_ID, NotenKrz, Kursart from SchuelerLeistungsdaten where "
                               "Abschnitt_ID=?"),
                zielRs, {zielId}))
            return sql.fehler();
        QList<TZielZeile> zielZeilen;
        for (const QVariantList &r : std::as_const(zielRs.rows))
            zielZeilen.append(
                {r.at(0).toLongLong(), r.at(1).toLongLong(), r.at(2).toString(), r.at(3).toString()});

        QSet<qint64> erledigt;
        for (const QVariantList &q : std::as_const(quellen.rows)) {
            const qint64 quellId = q.at(0).toLongLong();
            const QString asdJg = q.at(5).toString();
            const int stufe = -KlassenstufeVonJahrgang(asdJg, schulform, q.at(4).toString());
            db::ResultSet zeilen;
            const QVariantList qw =
                o.Fach_ID > 0 ? QVariantList{quellId, o.Fach_ID} : QVariantList{quellId, QStringLiteral("+")};
            if (!sql.rows(quellZeilen, zeilen, qw))
                return sql.fehler();
            for (const QVariantList &z : std::as_const(zeilen.rows)) {
                const qint64 fachId = z.at(0).toLongLong();
                if (erledigt.contains(fachId))
                    continue;
                const QString note = z.at(1).toString();
                const int wert = NotenWert(note);
                const bool benotet = (o.Fach_ID == 0 && o.nurNumerisch) ? wert > 0 : !note.isEmpty();
                if (!benotet)
                    continue;
                erledigt.insert(fachId);
                if (o.Fach_ID == 0 && o.nurNumerisch && grenze > 0 && wert > 0 && wert > grenze)
                    continue;
                const QString kursart = z.at(2).toString();
                const QString bem = z.at(4).toString();
                const bool mitBem = o.Fachbem && !bem.trimmed().isEmpty();
                const TZielZeile *treffer = ZielZeileSuchen(zielZeilen, fachId, kursart, o.mit_Kursart);
                if (treffer && treffer->note != QLatin1String("NE"))
                    continue;
                if (treffer) {
                    if (!sql.exec(
                            QStringLiteral("update SchuelerLeistungsdaten set NotenKrz=?, Hochrechnung=?, "
                                           "AbschlussJahrgang=? where ID=?"),
                            {note, stufe, asdJg, treffer->id}))
                        return sql.fehler();
                    if (mitBem &&
                        !sql.exec(QStringLiteral("update SchuelerLeistungsdaten set Lernentw=? where ID=?"),
                                  {bem, treffer->id}))
                        return sql.fehler();
                    continue;
                }
                const qint64 neu = sql.insert(
                    QStringLiteral(
                        "INSERT INTO SchuelerLeistungsdaten (Abschnitt_ID,Fach_ID,NotenKrz,Kursart,"
                        "Hochrechnung,AbschlussJahrgang, Sortierung, AufZeugnis, Lernentw) VALUES (?, ?, "
                        "?, ?, ?, ?, ?, ?, ?)"),
                    {zielId, fachId, note, kursart.isEmpty() ? QVariant() : QVariant(kursart), stufe, asdJg,
                     z.at(3), QStringLiteral("+"), mitBem ? QVariant(bem) : QVariant()});
                if (neu <= 0)
                    return sql.fehler();
                zielZeilen.append({neu, fachId, note, kursart});
            }
        }
        return {};
    });
    return ergebnis;
}

TLaufErgebnis AbgeschlosseneFaecherLoeschen(TGruppenAufruf &aufruf)
{
    db::Connection &c = aufruf.lauf.connection();
    return aufruf.lauf.ueberSchueler(hilfe::Erlaubte(aufruf, aufruf.erlaubteLD), [&](qint64 sid) -> QString {
        TSql sql(c);
        return sql.exec(QStringLiteral(
                            "DELETE FROM SchuelerLeistungsdaten WHERE SchuelerLeistungsdaten.Hochrechnung "
                            "< 0 AND SchuelerLeistungsdaten.Abschnitt_ID IN (SELECT A.ID FROM "
                            "SchuelerLernabschnittsdaten A WHERE A.Schueler_ID=?)"),
                        {sid})
                   ? QString()
                   : sql.fehler();
    });
}

TAbgeschlFaecherOptionen AbgeschlFaecherOptionenAusAufruf(const TGruppenAufruf &aufruf)
{
    TAbgeschlFaecherOptionen o;
    o.Jahr = EigeneSchuleObj ? EigeneSchuleObj->AktSchuljahr() : 0;
    o.abschn = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnitt() : 0;
    const QVariantMap &m = aufruf.optionen;
    o.Fachbem = m.value(QStringLiteral("Fachbem")).toBool();
    o.nur_akt_Gliederung = m.value(QStringLiteral("nur_akt_Gliederung")).toBool();
    o.nur_akt_FachKlasse = m.value(QStringLiteral("nur_akt_FachKlasse")).toBool();
    o.grenzNote = m.value(QStringLiteral("grenzNote")).toString();
    o.nurNumerisch = TessilSettings && TessilSettings->FAbgeschlFaecherNurNumerisch;
    return o;
}

} // namespace groups
