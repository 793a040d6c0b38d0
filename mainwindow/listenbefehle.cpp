/*
 * Supplies the colours and commands of the student list, the conditions for students without a
 * term record, and messages to a report handler. Colouring runs from ListenFarbenAnbinden through
 * ListenZeileLesen to ListenZeilenFarbe. Adding to a person group runs from
 * MarkierteZuPersonengruppe, which picks and reads the students, to ZuPersonengruppeHinzufuegen.
 * Both selection conditions first ask StatistikAbfrageLesen for a text from a file and fall back
 * on a built-in one. The report handler is the only state kept here between calls.
 */
#include "mainwindow/listenbefehle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStyleOptionViewItem>
#include <QTextStream>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/primarykeymanager.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/bearbeitbarkeit.h"
#include "students/markierteschueler.h"
#include "ui/datagrid.h"

namespace mainwindow {

namespace {

bool lbIn(TSchulForm sf, std::initializer_list<TSchulForm> liste)
{
    for (TSchulForm s : liste)
        if (s == sf)
            return true;
    return false;
}

TReportNachrichtHandler &lbHandler()
{
    static TReportNachrichtHandler handler;
    return handler;
}

} // namespace

// The first matching test decides the background, so a row that is both locked and a duplicate
// gets the button colour; bold and red are independent of that chain. If no earlier test matches,
// sfGE with year "10", a filled SchulwechselNr and WechselBestaetigt "-" gives offen; with another
// value there, even an empty one, it gives bestaetigt.
TListenFarbe ListenZeilenFarbe(const TListenZeile &z, TSchulForm sf, int aktAbschnittID, bool aufTempListe,
                               bool ausgewaehlt)
{
    TListenFarbe f;
    f.Fett = aufTempListe;
    // A selected row keeps the bold mark but gets no background or red text, so the selection's
    // own colours stay.
    if (ausgewaehlt)
        return f;
    const bool wechsel = !z.SchulwechselNr.isNull() && !z.SchulwechselNr.toString().trimmed().isEmpty();
    const QColor bestaetigt = FarbeAusBGR(0x80FF00), offen = FarbeAusBGR(0xFFFF80);
    if (z.Gesperrt == QLatin1String("+"))
        f.Schaltflaeche = true;
    else if (z.Duplikat == QLatin1String("+"))
        f.Hintergrund = FarbeAusBGR(0x00FFFF);
    else if ((z.Status == 2 || z.Status == 6) && z.Schuljahresabschnitts_ID != aktAbschnittID)
        f.Hintergrund = FarbeAusBGR(0xFF80FF);
    else if (wechsel && ((lbIn(sf, {sfG, sfS}) && z.ASDJahrgang == QLatin1String("04")) ||
                         (lbIn(sf, {sfH, sfR, sfGE, sfGY, sfSR, sfSG, sfSK, sfGM, sfPS}) &&
                          (z.ASDJahrgang == QLatin1String("09") || z.ASDJahrgang == QLatin1String("10")))))
        f.Hintergrund = z.WechselBestaetigt != QLatin1String("-") ? bestaetigt : offen;
    f.RoteSchrift = z.KeineAuskunft == QLatin1String("+");
    return f;
}

TListenZeile ListenZeileLesen(const db::Dataset &ds, int zeile)
{
    auto wert = [&](const char *feld) {
        const int i = ds.fieldIndex(QString::fromLatin1(feld));
        // A query without the field yields an invalid QVariant, which turns into 0 or an empty
        // string below; the rules then see no mark instead of failing.
        return i < 0 ? QVariant() : ds.rowValue(zeile, i);
    };
    TListenZeile z;
    z.ID = wert("ID").toInt();
    z.Gesperrt = wert("Gesperrt").toString();
    z.Duplikat = wert("Duplikat").toString();
    z.KeineAuskunft = wert("KeineAuskunft").toString();
    z.WechselBestaetigt = wert("WechselBestaetigt").toString();
    z.Status = wert("Status").toInt();
    z.Schuljahresabschnitts_ID = wert("Schuljahresabschnitts_ID").toInt();
    z.ASDJahrgang = wert("ASDJahrgang").toString();
    z.SchulwechselNr = wert("SchulwechselNr");
    return z;
}

void ListenFarbenAnbinden(DataGrid *grid, std::function<TSchulForm()> schulform,
                          std::function<int()> aktAbschnitt, std::function<bool(qint32)> aufTempListe)
{
    if (!grid)
        return;
    // The three functions are copied into the handler and asked at each call, so a change of
    // school form or term shows with the next drawing.
    grid->OnGetCellParams = [grid, schulform, aktAbschnitt, aufTempListe](int row, int,
                                                                          QStyleOptionViewItem &o) {
        const db::Dataset *ds = grid->dataset();
        // A row number can lie past the end after records have gone; such cells, and those drawn
        // while controls are disabled, keep their default look.
        if (!ds || ds->controlsDisabled() || row < 0 || row >= ds->recordCount())
            return;
        const TListenZeile z = ListenZeileLesen(*ds, row);
        const TListenFarbe f =
            ListenZeilenFarbe(z, schulform ? schulform() : sfG, aktAbschnitt ? aktAbschnitt() : 0,
                              aufTempListe && aufTempListe(z.ID), o.state.testFlag(QStyle::State_Selected));
        o.font.setBold(f.Fett);
        if (f.Schaltflaeche)
            o.backgroundBrush = o.palette.button();
        else if (f.Hintergrund)
            o.backgroundBrush = *f.Hintergrund;
        if (f.RoteSchrift)
            o.palette.setColor(QPalette::Text, Qt::red);
    };
}

bool LoeschmarkierungAufheben(db::Connection &conn, const QString &ids, bool darfAendern, QString *fehler)
{
    auto melden = [fehler](const QString &text) {
        if (fehler)
            *fehler = text;
        return false;
    };
    // taking the mark back changes student data: the right that shows the entry (12)
    if (!darfAendern)
        return melden(QStringLiteral("Sie haben nicht das Recht, Löschmarkierungen aufzuheben."));
    QList<qint32> liste;
    if (!IDListeLesen(ids, liste) || liste.isEmpty())
        return melden(QStringLiteral("Es ist kein Schüler ausgewählt."));
    // Gesperrt is cleared along with Geloescht; a "+" left there would keep the row in the button
    // colour of ListenZeilenFarbe.
    QVariantMap werte{{QStringLiteral("geloescht"), QStringLiteral("-")},
                      {QStringLiteral("gesperrt"), QStringLiteral("-")}};
    // Returns the placeholders for the in list and adds the IDs to werte, so they travel as bound
    // values and werte must be passed on only after this call.
    const QString platz = IDListePlatzhalter(QStringLiteral("id"), liste, werte);
    if (!conn.execute(
            QStringLiteral("update Schueler set Geloescht=:geloescht, Gesperrt=:gesperrt where ID in (%1)")
                .arg(platz),
            werte))
        return melden(QStringLiteral("Die Löschmarkierung konnte nicht aufgehoben werden: ") +
                      conn.lastErrorText());
    return true;
}

// darf must hold a function, since calling an empty std::function throws. Person groups need one
// of two rights, the export a single one.
bool ListenBefehlErlaubt(TListenBefehl befehl, const std::function<bool(int)> &darf)
{
    switch (befehl) {
    case TListenBefehl::Personengruppe:
        return darf(12) || darf(75);
    case TListenBefehl::Export:
        return darf(42);
    }
    return false;
}

// Gives the students in the order of ids, not in that of the database. For ids 7, 3, 7 with both
// found the result is 7, 3, 7; an ID without a row is left out. A failed query gives an empty
// list, the same as no students.
QList<TGruppenSchueler> GruppenSchuelerLesen(db::Connection &conn, const QList<qint32> &ids)
{
    QList<TGruppenSchueler> ergebnis;
    QVariantMap werte;
    const QString platz = IDListePlatzhalter(QStringLiteral("id"), ids, werte);
    if (platz.isEmpty())
        return ergebnis;
    db::ResultSet rs;
    if (!conn.select(
            QStringLiteral("select S.ID, S.Name, S.Vorname, S.PLZ, O.Bezeichnung, S.Strassenname, S.HausNr, "
                           "S.Telefon, S.Fax, S.EMail, S.Klasse, S.Geschlecht from Schueler S left join "
                           "K_Ort O on O.ID=S.Ort_ID where S.ID in (%1)")
                .arg(platz),
            rs, werte))
        return ergebnis;
    QMap<qint32, TGruppenSchueler> nachID;
    for (const QVariantList &r : rs.rows) {
        TGruppenSchueler s;
        s.ID = r.value(0).toInt();
        s.Name = r.value(1).toString();
        s.Vorname = r.value(2).toString();
        s.PLZ = r.value(3).toString();
        s.Ort = r.value(4).toString();
        s.Strassenname = r.value(5).toString();
        s.HausNr = r.value(6).toString();
        s.Telefon = r.value(7).toString();
        s.Fax = r.value(8).toString();
        s.Email = r.value(9).toString();
        s.Klasse = r.value(10).toString();
        s.Geschlecht = r.value(11).toInt();
        nachID.insert(s.ID, s);
    }
    for (qint32 id : ids)
        if (nachID.contains(id))
            ergebnis << nachID.value(id);
    return ergebnis;
}

// Adds the students one by one through hinzu and returns how many went in. One failure does not
// stop the others: its last message goes to fehler with the name, while a refusal without a
// message is merely not counted.
int ZuPersonengruppeHinzufuegen(db::Connection &conn, int gruppe, const QList<TGruppenSchueler> &schueler,
                                const TZuGruppeHinzu &hinzu, QStringList *fehler)
{
    if (gruppe <= 0 || !hinzu)
        return 0;
    auto neueID = [&conn]() -> qint64 {
        // The shared key manager is used only if it works on this connection; otherwise a
        // temporary one fetches the ID through conn.
        if (PrimaryKeyManager && PrimaryKeyManager->Connection() == &conn)
            return PrimaryKeyManager->GetNewID(QStringLiteral("Personengruppen_Personen"),
                                               QStringLiteral("ID"));
        TPrimaryKeyManager eigener;
        eigener.setConnection(&conn);
        return eigener.GetNewID(QStringLiteral("Personengruppen_Personen"), QStringLiteral("ID"));
    };
    int anzahl = 0;
    for (const TGruppenSchueler &s : schueler) {
        const QString anrede = s.Geschlecht == 3 ? QStringLiteral("Herr") : QStringLiteral("Frau");
        const QString info = QStringLiteral("Klasse ") + s.Klasse;
        QString meldung;
        bool ok = false;
        // A failure with a message gets one more attempt, with sort position and ID fetched afresh
        // in case they were taken in between.
        for (int versuch = 0; versuch < 2 && !ok; ++versuch) {
            // For an empty group max is null, toInt gives 0 and the first position is 1; with 14
            // as the highest the next is 15.
            const int sortierung =
                conn.scalar(QStringLiteral(
                                "select max(Sortierung) from Personengruppen_Personen where Gruppe_ID=?"),
                            {gruppe})
                    .toInt() +
                1;
            const qint64 id = neueID();
            if (id <= 0) {
                meldung = QStringLiteral("Es konnte kein neuer Schlüssel vergeben werden.");
                break;
            }
            // Drops the first attempt's message, because an empty one after hinzu means that the
            // user declined.
            meldung.clear();
            ok = hinzu(int(id), sortierung, gruppe, s, anrede, info, &meldung);
            // declined by the user (no message): no retry
            if (!ok && meldung.isEmpty())
                break;
        }
        if (ok)
            ++anzahl;
        else if (fehler && !meldung.isEmpty())
            *fehler << QStringLiteral("%1, %2: %3").arg(s.Name, s.Vorname, meldung);
    }
    return anzahl;
}

// A single mark does not count: marked 5 with current 8 gives 8, marked 5 and 6 gives both. With
// fewer than two marks and no current student the list is empty.
QList<qint32> PersonengruppenSchueler(const QList<qint32> &markiert, qint32 aktuell)
{
    if (markiert.size() > 1)
        return markiert;
    return aktuell > 0 ? QList<qint32>{aktuell} : QList<qint32>{};
}

int MarkierteZuPersonengruppe(db::Connection &conn, TEigeneSchule &schule, const QList<qint32> &markiert,
                              qint32 aktuell, QStringList *fehler)
{
    const int gruppe = schule.GruppeGewaehlt();
    if (gruppe <= 0)
        return 0;
    const TZuGruppeHinzu hinzu = [&schule](int id, int sortierung, int g, const TGruppenSchueler &s,
                                           const QString &anrede, const QString &info, QString *meldung) {
        const bool ok = schule.ZuGruppeHinzu(id, sortierung, g, s.ID, 0, QStringLiteral("S"), s.Name,
                                             s.Vorname, s.PLZ, s.Ort, s.Strassenname, s.HausNr, s.Telefon,
                                             s.Fax, s.Email, anrede, QString(), info);
        // The text decides about the retry in ZuPersonengruppeHinzufuegen: an empty one is taken
        // as declined.
        if (!ok && meldung)
            *meldung = schule.MessageText();
        return ok;
    };
    return ZuPersonengruppeHinzufuegen(
        conn, gruppe, GruppenSchuelerLesen(conn, PersonengruppenSchueler(markiert, aktuell)), hinzu, fehler);
}

QString MarkierteInExcelExportieren(DataGrid *grid, bool autoStart,
                                    const std::function<void(const QString &)> &oeffnen)
{
    const QString datei =
        ui::ExportDataGridToExcelViewer(grid, QStringLiteral("0.000"), QString(), false, false, false, false);
    if (!datei.isEmpty() && autoStart && oeffnen)
        oeffnen(datei);
    return datei;
}

// Looks up a condition in a file with sections and keys, and returns nothing if file, key or
// usable value is missing, so callers can fall back. With jahr 2024 the value AktSchuljahr=$J or
// AktSchuljahr=$V becomes AktSchuljahr=2024 or AktSchuljahr=2023.
std::optional<QString> StatistikAbfrageLesen(const QString &programmOrdner, const QString &schluessel,
                                             int jahr)
{
    if (programmOrdner.isEmpty())
        return std::nullopt;
    QFile f(QDir(programmOrdner).filePath(QStringLiteral("StatistikAbfrage.sql")));
    if (!QFileInfo(f.fileName()).isFile() || !f.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream in(&f);
    bool inAbschnitt = false;
    QString wert;
    bool gefunden = false;
    while (!in.atEnd()) {
        const QString zeile = in.readLine().trimmed();
        if (zeile.startsWith(QLatin1Char('['))) {
            inAbschnitt = zeile.compare(QStringLiteral("[StatistikAbfrage]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inAbschnitt || zeile.startsWith(QLatin1Char(';')) || zeile.startsWith(QLatin1Char('#')))
            continue;
        // Only the first = separates key and value; further ones belong to the condition.
        const int gleich = zeile.indexOf(QLatin1Char('='));
        if (gleich < 0 || zeile.left(gleich).trimmed().compare(schluessel, Qt::CaseInsensitive) != 0)
            continue;
        wert = zeile.mid(gleich + 1).trimmed();
        // The length test keeps a lone quotation mark from counting as both opening and closing.
        if (wert.size() >= 2 && wert.startsWith(QLatin1Char('"')) && wert.endsWith(QLatin1Char('"')))
            wert = wert.mid(1, wert.size() - 2).trimmed();
        gefunden = true;
        break;
    }
    // an empty condition would list every student; a ";" could end the statement
    if (!gefunden || wert.isEmpty() || wert.contains(QLatin1Char(';')))
        return std::nullopt;
    wert.replace(QStringLiteral("$J"), QString::number(jahr));
    wert.replace(QStringLiteral("$V"), QString::number(jahr - 1));
    return wert;
}

TAuswahlBedingung AktiveOhneLernabschnitt(const QString &programmOrdner, int jahr, int abschnitt,
                                          const QString &abschnittName)
{
    TAuswahlBedingung b;
    if (const auto datei =
            StatistikAbfrageLesen(programmOrdner, QStringLiteral("AktiveOhneLernAbschnitt"), jahr)) {
        // The years are already written into the file's text, so Werte stays empty for this
        // branch.
        b.Bedingung = *datei;
        b.NurLesen = true;
    } else {
        b.Bedingung =
            QStringLiteral("Schueler.Status in (2,6) AND Schueler.Geloescht=:olGeloescht AND "
                           "Schueler.AktSchuljahr=:olJahr AND "
                           "Schueler.AktAbschnitt=:olAbschnitt AND NOT EXISTS (SELECT ID FROM "
                           "SchuelerLernabschnittsdaten WHERE "
                           "Schueler_ID=Schueler.ID AND Jahr=:olJahr2 and Abschnitt=:olAbschnitt2)");
        // Year and term are bound under two names each, one for the outer query and one for the
        // subquery; each name in the condition needs its entry here.
        b.Werte = {{QStringLiteral("olGeloescht"), QStringLiteral("-")},
                   {QStringLiteral("olJahr"), jahr},
                   {QStringLiteral("olAbschnitt"), abschnitt},
                   {QStringLiteral("olJahr2"), jahr},
                   {QStringLiteral("olAbschnitt2"), abschnitt}};
    }
    // For 2024 this reads 2024/25, for 2099 it reads 2099/00. The last two texts go in with one
    // arg call, so a percent sign in abschnittName is not taken for a place marker.
    b.Text = QStringLiteral("Status=Aktiv, Extern, kein LernAbschnitt %1/%2 %3")
                 .arg(jahr)
                 .arg(QString::number(jahr + 1).right(2), abschnittName);
    return b;
}

TAuswahlBedingung AbschlussOhneLernabschnitt(const QString &programmOrdner, int jahr)
{
    TAuswahlBedingung b;
    const int vorjahr = jahr - 1;
    // The lookup gets jahr itself, and the file reaches the previous year through $V, whereas the
    // built-in condition binds vorjahr directly.
    if (const auto datei =
            StatistikAbfrageLesen(programmOrdner, QStringLiteral("AbschlussOhneLernAbschnitt"), jahr)) {
        b.Bedingung = *datei;
        b.NurLesen = true;
    } else {
        b.Bedingung = QStringLiteral("Schueler.Status in (8,9) AND Schueler.Geloescht=:olGeloescht AND "
                                     "Schueler.AktSchuljahr=:olJahr AND NOT "
                                     "EXISTS (SELECT ID FROM SchuelerLernabschnittsdaten WHERE "
                                     "Schueler_ID=Schueler.ID AND Jahr=:olJahr2)");
        b.Werte = {{QStringLiteral("olGeloescht"), QStringLiteral("-")},
                   {QStringLiteral("olJahr"), vorjahr},
                   {QStringLiteral("olJahr2"), vorjahr}};
    }
    b.Text = QStringLiteral("Status=ABGänger,Abschluss, kein LernAbschnitt %1/%2")
                 .arg(vorjahr)
                 .arg(QString::number(jahr).right(2));
    return b;
}

void ReportNachrichtHandlerRegistrieren(TReportNachrichtHandler handler)
{
    // Replaces the former handler; an empty one switches delivery off.
    lbHandler() = std::move(handler);
}

bool ReportNachrichtHandlerVorhanden()
{
    return bool(lbHandler());
}

// The SHOWMESSAGES argument only governs the display through zeigen; a registered handler gets the
// message in either case.
void MySendMessage(int code, const QString &text, const QVariantMap &werte, const QStringList &argumente,
                   const std::function<void(const QString &)> &zeigen)
{
    for (const QString &a : argumente) {
        if (a.startsWith(QStringLiteral("SHOWMESSAGES"), Qt::CaseInsensitive)) {
            if (zeigen)
                zeigen(QStringLiteral("%1: %2").arg(code).arg(text));
            break;
        }
    }
    if (lbHandler())
        lbHandler()(code, text, werte);
}

// Codes 19 and 20 carry fixed texts and ignore wert; otherwise code 3 with the text abc gives
// 3$abc.
QString ReportNachricht(int code, const QString &wert)
{
    switch (code) {
    case 19:
        return QStringLiteral("19$Stammblatt");
    case 20:
        return QStringLiteral("20$Schulbescheinigung");
    default:
        return QString::number(code) + QLatin1Char('$') + wert;
    }
}

// Sends the query with its values first and the student list second, so a handler sees code 3
// before 21. The list message carries no values.
void SchuelerAbfrageMelden(const QString &sql, const QVariantMap &werte, const QString &schuelerListe,
                           const QStringList &argumente, const std::function<void(const QString &)> &zeigen)
{
    MySendMessage(3, ReportNachricht(3, sql), werte, argumente, zeigen);
    MySendMessage(21, ReportNachricht(21, schuelerListe), {}, argumente, zeigen);
}

} // namespace mainwindow
