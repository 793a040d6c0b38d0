/*
 * Keeps a registry of named dialogs that other modules fill, so the start sequence can open them
 * without knowing their classes, and holds the checks run at program start. The automatic run
 * first secures the single row of Tessil_Verwaltung, then decides from its time stamp whether the
 * student checks are due, runs them through replaceable callbacks and finally writes the new
 * stamp. Set-up, deletion and follow-up notices go through the registry. The report templates are
 * laid down separately, from files beside the program.
 */
#include "mainwindow/startprozesse.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUuid>

#include "core/db/connection.h"
#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "students/schueler.h"

namespace mainwindow {

namespace {

// A function-local static is built on first use. Other modules register during static
// initialisation, whose order across source files is not fixed, so a plain global might not exist
// yet.
QHash<QString, TStartDialog> &dialoge()
{
    static QHash<QString, TStartDialog> registry;
    return registry;
}

} // namespace

// A second registration under the same name replaces the first.
void StartDialogRegistrieren(const QString &name, TStartDialog dialog)
{
    dialoge().insert(name, std::move(dialog));
}

void StartDialogEntfernen(const QString &name)
{
    dialoge().remove(name);
}

// An unknown name yields an empty function, which must be tested before it is called.
TStartDialog StartDialogHolen(const QString &name)
{
    return dialoge().value(name);
}

bool StartDialogRegistriert(const QString &name)
{
    const auto it = dialoge().constFind(name);
    return it != dialoge().constEnd() && *it;
}

// False means either that no dialog is registered or that the dialog itself returned false;
// registriert tells the two apart and is set before the dialog runs.
bool StartDialogAufrufen(const QString &name, const QVariantMap &args, bool *registriert)
{
    const auto it = dialoge().constFind(name);
    const bool da = it != dialoge().constEnd() && *it;
    if (registriert)
        *registriert = da;
    if (!da)
        return false;
    // Copied: the dialog may register or remove dialogs itself.
    const TStartDialog dialog = *it;
    return dialog(args);
}

bool MontagsProzesseFaellig(bool einstellungAn, const QDate &heute)
{
    return einstellungAn && heute.dayOfWeek() == Qt::Monday;
}

// Outside program start the run is always due. At start it needs at least one student and no run
// yet today. Only dates are compared: a run at 23:50 makes a start at 00:10 due again, while one
// at 08:00 blocks a start at 17:00.
bool AutoProzesseFaellig(bool beimStart, int schuelerAnzahl, const QDateTime &autoBerechnung,
                         const QDate &heute)
{
    if (!beimStart)
        return true;
    return schuelerAnzahl > 0 && (!autoBerechnung.isValid() || autoBerechnung.date() < heute);
}

// With 2023, section 2 as the current term, a date in 2023/2 or anywhere in school year 2022 gives
// true; 2023/1 and 2024 give false.
bool FehlendeAbschnitteFreigeben(int aktJahr, int aktAbschnitt, int abschnitteProJahr, const QDate &heute)
{
    int jahr = 0, abschnitt = 0;
    SchoolYearOfDate(heute, abschnitteProJahr, jahr, abschnitt);
    return jahr < aktJahr || (jahr == aktJahr && abschnitt == aktAbschnitt);
}

bool VolljaehrigkeitPruefen(TSchulForm sf)
{
    return sf != sfG && sf != sfBA;
}

// For the two excluded school forms the Monday setting has no effect. For the others a start
// checks only when the Monday processes are due, a run outside the start every time.
bool SchulpflichtPruefenBeimLauf(TSchulForm sf, bool beimStart, bool montagsFaellig)
{
    if (sf == sfBK || sf == sfSB)
        return false;
    return !beimStart || montagsFaellig;
}

QString NeueGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// Exactly one row is taken as it stands. None or several are replaced by one row with a new GUID
// and no time stamp, so the values of surplus rows are dropped. zeile is filled only on success.
bool VerwaltungsZeileSicherstellen(db::Connection &c, TVerwaltungsZeile &zeile, QString *fehler)
{
    auto fail = [&]() {
        if (fehler)
            *fehler = c.lastErrorText();
        return false;
    };
    db::ResultSet rs;
    if (!c.select(QStringLiteral("select GU_ID, AutoBerechnung from Tessil_Verwaltung"), rs))
        return fail();
    if (rs.rows.size() == 1) {
        zeile.GU_ID = rs.rows.first().value(0).toString();
        const QVariant wann = rs.rows.first().value(1);
        // NULL becomes an invalid time, which AutoProzesseFaellig treats as never run.
        zeile.AutoBerechnung = wann.isNull() ? QDateTime() : wann.toDateTime();
        return true;
    }
    // Emptying and refilling belong together: never leave the table without its row.
    db::Transaction tx(c);
    if (!tx.isActive())
        return fail();
    const QString guid = NeueGuid();
    if (!c.execute(QStringLiteral("delete from Tessil_Verwaltung")) ||
        !c.execute(QStringLiteral("insert into Tessil_Verwaltung (GU_ID) values (?)"), {guid}) ||
        !tx.commit())
        return fail();
    zeile.GU_ID = guid;
    zeile.AutoBerechnung = QDateTime();
    return true;
}

// The callbacks hold the student object by reference, so it must outlive the returned structure;
// the date is copied.
TAutoProzesse AutoProzesseFuer(TSchueler &schueler, const QDate &heute)
{
    TAutoProzesse p;
    p.Volljaehrigkeit = [&schueler, heute]() { return schueler.TesteVolljaehrig(heute); };
    p.Schulpflicht = [&schueler]() { return schueler.SchulpflichtPruefen(false, QString(), true); };
    p.Schuljahr = [&schueler]() { return int(schueler.FalschesSchuljahrPruefen().size()); };
    p.Status = [](const QString &text) { util::ShowWaitWindow(text); };
    p.Beginn = [&schueler]() { schueler.Automatic = true; };
    p.Ende = [&schueler]() {
        util::CloseWaitWindow();
        schueler.Automatic = false;
    };
    return p;
}

// Ok turns true only at the very end. If writing the stamp fails, Gelaufen and Schritte still show
// that the checks ran, with Fehler set.
TAutoProzessErgebnis AutomatischeProzesseAusfuehren(db::Connection &c, const TAutoProzessEingabe &ein,
                                                    const TAutoProzesse &prozesse)
{
    TAutoProzessErgebnis erg;
    TVerwaltungsZeile zeile;
    if (!VerwaltungsZeileSicherstellen(c, zeile, &erg.Fehler))
        return erg;
    // One time serves the due date, the Monday test and the stamp, so a run across midnight stays
    // consistent.
    const QDateTime jetzt = ein.Jetzt.isValid() ? ein.Jetzt : QDateTime::currentDateTime();

    int anzahl = 0;
    // The count matters only at start; otherwise the query is spared.
    if (ein.BeimStart) {
        const QVariant n = c.scalar(QStringLiteral("select count(ID) as Anzahl FROM Schueler"));
        if (!n.isValid()) {
            erg.Fehler = c.lastErrorText();
            return erg;
        }
        anzahl = n.toInt();
    }
    erg.Gelaufen = AutoProzesseFaellig(ein.BeimStart, anzahl, zeile.AutoBerechnung, jetzt.date());
    if (erg.Gelaufen) {
        if (prozesse.Beginn)
            prozesse.Beginn();
        // The student object must leave automatic mode even when a check raises.
        struct Ende
        {
            const std::function<void()> &f;
            ~Ende()
            {
                if (f)
                    f();
            }
        } ende{prozesse.Ende};
        // A step is listed and announced even if its check is not set; the check's result is not
        // used.
        auto schritt = [&](const QString &text, const std::function<int()> &f) {
            erg.Schritte << text;
            if (prozesse.Status)
                prozesse.Status(text);
            if (f)
                f();
        };
        if (VolljaehrigkeitPruefen(ein.SchulForm))
            schritt(QStringLiteral("Überprüfe Volljährigkeit"), prozesse.Volljaehrigkeit);
        if (SchulpflichtPruefenBeimLauf(ein.SchulForm, ein.BeimStart,
                                        MontagsProzesseFaellig(ein.MontagsEinstellung, jetzt.date())))
            schritt(QStringLiteral("Überprüfe Schulpflicht"), prozesse.Schulpflicht);
        schritt(QStringLiteral("Überprüfe Schuljahr"), prozesse.Schuljahr);
    }
    // The stamp is also written without a run when none was stored. A first start with no students
    // therefore stamps today, and a later start on the same day is not due even if students were
    // added meanwhile.
    const bool zeitSchreiben = erg.Gelaufen || !zeile.AutoBerechnung.isValid();
    if (zeitSchreiben || zeile.GU_ID.isEmpty()) {
        // The updates need no where clause, as the table was brought to one row above.
        db::Transaction tx(c);
        if (!tx.isActive() ||
            (zeitSchreiben &&
             !c.execute(QStringLiteral("update Tessil_Verwaltung set AutoBerechnung=?"), {jetzt})) ||
            (zeile.GU_ID.isEmpty() &&
             !c.execute(QStringLiteral("update Tessil_Verwaltung set GU_ID=?"), {NeueGuid()})) ||
            !tx.commit()) {
            erg.Fehler = c.lastErrorText();
            return erg;
        }
    }
    erg.Ok = true;
    return erg;
}

bool SchuleEinrichten(db::Connection &c)
{
    // DatenGeprueft is set only after the dialog succeeded; if either step fails, the message
    // appears and the caller gets false.
    if (StartDialogAufrufen(QString::fromLatin1(DlgTessilExperte)) &&
        c.execute(QStringLiteral("UPDATE Tessil_Verwaltung SET DatenGeprueft=?"), {QStringLiteral("+")}))
        return true;
    util::MessageDialog(
        QStringLiteral("Tessil-Kelv wurde nicht korrekt eingerichtet...Programm wird beendet"), util::mtError,
        util::mbOK);
    return false;
}

void LoeschfristenPruefen(bool nurHinweis, bool istAdmin, int userID, int schuljahr)
{
    // The result is ignored, so an unregistered dialog simply shows nothing.
    StartDialogAufrufen(QString::fromLatin1(DlgLoeschHinweis), {{QStringLiteral("NurHinweis"), nurHinweis},
                                                                {QStringLiteral("IstAdmin"), istAdmin},
                                                                {QStringLiteral("UserID"), userID},
                                                                {QStringLiteral("Schuljahr"), schuljahr}});
}

void WiedervorlageBeiStartZeigen(bool beimStartZeigen)
{
    if (beimStartZeigen)
        StartDialogAufrufen(QString::fromLatin1(DlgWiedervorlage));
}

QString BerichtsvorlagenQuelle()
{
    // Joined without a separator, so GetExeDir has to end with one.
    return util::GetExeDir() + QStringLiteral("Vorlagen/Reports");
}

TVorlagenAblage BerichtsvorlagenAnlegen(const QString &quelle, const QString &standardOrdner,
                                        const QString &gruppenOrdner)
{
    TVorlagenAblage r;
    const QDir von(quelle);
    const QStringList vorlagen = von.entryList({QStringLiteral("*.rtm")}, QDir::Files, QDir::Name);
    if (vorlagen.isEmpty() || standardOrdner.isEmpty())
        return r;
    const auto ablegen = [&](const QString &datei, const QString &ordner) {
        const QString ziel = QDir(ordner).filePath(datei);
        // An existing file is kept and counts neither as created nor as failed, so edited
        // templates survive.
        if (QFileInfo::exists(ziel))
            return;
        if (QDir().mkpath(ordner) && QFile::copy(von.filePath(datei), ziel))
            r.Angelegt << ziel;
        else
            r.Fehler << ziel;
    };
    const QDir standard(standardOrdner);
    // One template already present in the standard folder stops the whole first filling, so
    // templates deleted later do not come back.
    const bool schonAngelegt = std::any_of(vorlagen.cbegin(), vorlagen.cend(),
                                           [&standard](const QString &v) { return standard.exists(v); });
    if (!schonAngelegt) {
        const QString schnell = standard.filePath(QStringLiteral("Schnellzugriff"));
        for (const QString &v : vorlagen) {
            ablegen(v, standardOrdner);
            ablegen(v, schnell);
        }
        for (const QString &n : von.entryList({QStringLiteral("*.ndf")}, QDir::Files, QDir::Name))
            ablegen(n, standardOrdner);
    }
    // Independent of the first filling, so a missing mail text is restored at a later call,
    // provided the source holds at least one *.rtm file.
    if (!gruppenOrdner.isEmpty() && von.exists(QStringLiteral("ReportMailText.txt")))
        ablegen(QStringLiteral("ReportMailText.txt"), gruppenOrdner);
    return r;
}

} // namespace mainwindow
