// tessil-groups abschnittswechsel: the term change wizard's steps over a school database.
//
//   tessil-groups abschnittswechsel (--db <Schuldatei> | --verbindung <Datei>) --benutzer <Name>
//                 [--schueler 3,5,9] [--schritte 2,3,4,5] [--faecher-kopieren] [--kurse-kopieren]
//                 [--kursart-nicht-uebernehmen] [--faecher-auch-wenn-vorhanden] [--beginn TT.MM.JJJJ]
//                 [--ende TT.MM.JJJJ] [--entlassdatum TT.MM.JJJJ] [--ja] [--schreiben]
//
// Without --schueler the whole school (active and external students) changes; with it, the
// wizard runs as a group process over those students. --schritte chooses among the steps the
// wizard leaves open (default: its presets). In a school-year change the check grid's proposal
// is printed per student. Without --schreiben everything is rolled back at the end. The password
// comes from standard input.

#include "groups/app/abschnittswechsel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QLocale>
#include <QTextStream>
#include <cstdio>

#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/db/memtable.h"
#include "core/school/sjaverwalter.h"
#include "core/util/messagedialog.h"
#include "groups/abschnittswechselassistent.h"
#include "groups/gruppenaktion.h"
#include "masterdata/jahrgangtester.h"
#include "masterdata/kurspruefer.h"
#include "masterdata/versetzer.h"
#include "rules/kommandozeile.h"
#include "signin/loginwindow.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/markierteschueler.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

// The one buffered stream for standard output, built at the first call and shared by the whole
// command. Error texts from abbruch() go straight to stderr instead, so the two can appear in a
// different order than they were issued.
QTextStream &aus()
{
    static QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    return out;
}

// Returns the exit code 1 so that a caller can report and leave in one statement, or assign the
// result when it still has to clean up.
int abbruch(const QString &text)
{
    std::fprintf(stderr, "tessil-groups: %s\n", qPrintable(text));
    return 1;
}

// An absent or blank option counts as success and leaves a null QDate, so a caller that needs to
// know whether a date was given tests isValid(). Only text that does not parse returns false, and
// only then is `fehler` set: "2025-08-01" fails, "01.08.2025" passes.
bool datum(const QCommandLineParser &p, const char *name, QDate &d, QString &fehler)
{
    d = QDate();
    const QString t = p.value(QString::fromLatin1(name)).trimmed();
    if (t.isEmpty())
        return true;
    d = QLocale(QLocale::German).toDate(t, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        fehler =
            QStringLiteral("--%1 erwartet ein Datum TT.MM.JJJJ, nicht „%2“.").arg(QLatin1String(name), t);
    return d.isValid();
}

// Gives one entry per step, numbered from 1 as in --schritte. A marked, open first step and an
// unmarked, locked second one come out as "1[x], 2[ ] (gesperrt)".
QString schrittText(const groups::TAbschnittswechselAssistent &a)
{
    QStringList t;
    for (int i = 0; i < 5; ++i)
        t << QStringLiteral("%1%2%3")
                 .arg(i + 1)
                 .arg(a.Schritte[size_t(i)].markiert ? QStringLiteral("[x]") : QStringLiteral("[ ]"))
                 .arg(a.Schritte[size_t(i)].aktiv ? QString() : QStringLiteral(" (gesperrt)"));
    return t.join(QStringLiteral(", "));
}

// Walks the grid with its own cursor, so the current record has moved when this returns. An empty
// mark prints as "-" and a missing new class as "keine Klasse", which keeps the columns of a line
// recognisable.
void vorschlagDrucken(groups::TAbschnittswechselRaster &r)
{
    db::MemTable &t = r.Raster();
    aus() << "Vorschlag je Schüler (" << t.recordCount() << "):\n";
    for (bool ok = t.first(); ok && !t.eof(); ok = t.next()) {
        // Reads from whichever record the loop stands on, so the line must be put together before
        // next() moves on.
        auto f = [&t](const char *n) { return t.fieldByName(QString::fromLatin1(n))->asString(); };
        aus() << "  " << f("Name") << ": " << f("KlasseAlt") << " (" << f("JGIntern") << ") -> "
              << (f("VersetzungKrz").isEmpty() ? QStringLiteral("-") : f("VersetzungKrz")) << " "
              << (f("KlasseNeu").isEmpty() ? QStringLiteral("keine Klasse") : f("KlasseNeu")) << " ("
              << f("JahrgangNeu") << ")\n";
    }
}

// Checks the arguments first, then opens the database, signs in, tests the right and runs the
// assistant, so a typing error is reported before any connection is made. Returns 0 on success and
// 1 on failure.
int ausfuehren(QApplication &app, const QCommandLineParser &p)
{
    Q_UNUSED(app);
    const bool ja = p.isSet(QStringLiteral("ja"));
    const bool schreiben = p.isSet(QStringLiteral("schreiben"));
    if (!p.isSet(QStringLiteral("benutzer")))
        return abbruch(
            QStringLiteral("--benutzer muss angegeben werden; das Kennwort kommt über die Standardeingabe."));
    QString f;
    groups::TRasterOptionen optionen;
    // The chain stops at the first bad date, so `f` holds the message for exactly that option.
    if (!datum(p, "beginn", optionen.NeuerAbschnittVon, f) ||
        !datum(p, "ende", optionen.NeuerAbschnittBis, f) ||
        !datum(p, "entlassdatum", optionen.Entlassdatum, f))
        return abbruch(f);
    QList<qint32> auswahl;
    const bool gruppe = p.isSet(QStringLiteral("schueler"));
    // A --schueler without a usable ID is refused; otherwise an empty selection would reach the
    // assistant although a group run was asked for.
    if (gruppe && (!IDListeLesen(p.value(QStringLiteral("schueler")), auswahl) || auswahl.isEmpty()))
        return abbruch(
            QStringLiteral("--schueler erwartet Schüler-IDs, durch Kommas getrennt (z. B. 3,5,9)."));
    QList<int> gewaehlt;
    const bool mitSchritten = p.isSet(QStringLiteral("schritte"));
    if (mitSchritten) {
        for (const QString &s :
             p.value(QStringLiteral("schritte")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int n = s.trimmed().toInt(&ok);
            if (!ok || n < 1 || n > 5)
                return abbruch(QStringLiteral("--schritte erwartet Nummern von 1 bis 5, nicht „%1“.").arg(s));
            // Kept as an index from 0: "2,3" becomes 1 and 2. Order and duplicates do not matter,
            // because the list is only asked with contains().
            gewaehlt << n - 1;
        }
    }

    db::Connection con;
    if (!rules::cli::DatenbankOeffnen(con, p.value(QStringLiteral("db")),
                                      p.value(QStringLiteral("verbindung")), &f))
        return abbruch(f);
    // The password is the first line of standard input and is read only once the database is open.
    QTextStream ein(stdin);
    const QString kennwort = ein.readLine();
    const QString benutzer = p.value(QStringLiteral("benutzer"));
    // Stands in for the user at modal windows and must be installed before Login(), whose password
    // dialog is filled and accepted here. Other dialogs are cancelled, and requests of another
    // kind get an empty QVariant.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *login = qobject_cast<TfmMtnUserPassword *>(r.dialog)) {
            login->setBenutzer(benutzer);
            login->setKennwort(kennwort);
            return int(QDialog::Accepted);
        }
        if (r.kind == ui::ModalRequest::Dialog)
            return int(ui::mrCancel);
        return {};
    });
    // Message boxes are printed and answered with yes under --ja, otherwise with no, whatever
    // buttons they offer.
    util::SetMessageDialogHandler([&](const QString &text, int, int, int) {
        aus() << text << '\n';
        return ja ? int(ui::mrYes) : int(ui::mrNo);
    });
    // The sign-in needs this order: MtnUser exists only after createMtnUser(), and it must have
    // its connector before Login(). A result of 0 or less counts as refused.
    TTessilConnector connector(&con);
    createMtnUser();
    MtnUser->setConnector(&connector);
    MtnUser->setConnectionString(QStringLiteral("tessil-groups"));
    if (MtnUser->Login(1, false, benutzer) <= 0)
        return abbruch(QStringLiteral("Anmeldung als „%1“ abgelehnt.").arg(benutzer));
    createTessilSettings()->FConnection = &con;
    createSJA_Verwalter()->setConnection(&con);
    createKursPruefer();

    // Created after the sign-in and outside the block below, because the darfAendern callback
    // holds a reference to it for as long as the assistant lives.
    groups::TGruppenAktion rechte;
    if (!rechte.Rechte().Darf(22))
        return abbruch(QStringLiteral("Sie haben keine Berechtigung für den Abschnittswechsel."));

    // A trial run opens its transaction before the assistant exists, so that the rollback at the
    // end covers the assistant's work on this connection. With --schreiben no transaction is begun
    // here.
    if (!schreiben && !con.begin())
        return abbruch(
            QStringLiteral("Die Probetransaktion kann nicht beginnen: %1").arg(con.lastErrorText()));
    int ergebnis = 0;
    {
        groups::TAbschnittswechselAssistent a(&con, gruppe);
        if (!a.Bereit())
            return abbruch(a.Engine().MessageText());
        for (qint32 id : std::as_const(auswahl))
            a.GruppenAuswahl << id;
        // Replaces the whole option set, so FaecherKopierenNurWennLeer has to be set after this
        // line.
        a.Raster().Optionen = optionen;
        a.Raster().darfAendern = [&rechte](qint64 id, int klasse) {
            return rechte.StammdatenAendernErlaubt(id, klasse);
        };
        a.Raster().trotzInkonsistenzFortfahren = [ja](const QStringList &zeilen) {
            aus() << "Konsistenzprüfung Versetzung\n";
            for (const QString &z : zeilen)
                aus() << "  " << z << '\n';
            aus() << "Trotz der Inkonsistenzen fortfahren" << (ja ? " Ja\n" : " Nein (ohne --ja)\n");
            return ja;
        };
        a.frage = [ja](const QString &text) {
            aus() << text << (ja ? " OK\n" : " Abbrechen (ohne --ja)\n");
            return ja;
        };
        a.information = [](const QString &text) { aus() << text << '\n'; };
        a.meldungen = [](const QString &caption, const QStringList &zeilen) {
            aus() << caption << '\n';
            for (const QString &z : zeilen)
                aus() << "  " << z << '\n';
        };
        // Comes before the option handling, which reads FJahrNeu and the preset copy flags.
        a.Anzeigen();
        // Within a school year the preset stays and the option can only add to it. In a
        // school-year change the preset is dropped: with FJahrNeu true, a preset of true and no
        // option, the result is false || (false && true), so nothing is copied.
        a.FaecherKopieren = p.isSet(QStringLiteral("faecher-kopieren")) || (!a.FJahrNeu && a.FaecherKopieren);
        a.KurseKopieren = p.isSet(QStringLiteral("kurse-kopieren")) || (!a.FJahrNeu && a.KurseKopieren);
        a.KursartNichtUebernehmen = p.isSet(QStringLiteral("kursart-nicht-uebernehmen"));
        a.Raster().Optionen.FaecherKopierenNurWennLeer =
            !p.isSet(QStringLiteral("faecher-auch-wenn-vorhanden"));
        aus() << a.Caption() << ": " << a.JahrVon << " " << a.AbschnVon << " -> " << a.JahrNach << " "
              << a.AbschnNach << '\n'
              << a.Info << '\n'
              << "Vorbelegung: " << schrittText(a) << '\n';
        if (mitSchritten) {
            // The user's clicks, in step order: each choice cascades as in the window.
            for (int i = 0; i < 5; ++i) {
                // The mark is read afresh on each pass, since an earlier click may already have
                // changed this step. Steps that are already as wanted are not clicked.
                const bool soll = gewaehlt.contains(i);
                if (a.Schritte[size_t(i)].markiert == soll)
                    continue;
                // A locked step keeps its state even if --schritte says otherwise; the run reports
                // it and goes on.
                if (!a.Schritte[size_t(i)].aktiv) {
                    aus() << "Schritt " << i + 1 << " ist gesperrt und bleibt "
                          << (a.Schritte[size_t(i)].markiert ? "gewählt" : "abgewählt") << ".\n";
                    continue;
                }
                a.Klick(i, soll);
                // The fifth step's mark is also set directly, so it ends as requested whatever
                // Klick() made of it.
                if (i == 4)
                    a.Schritte[4].markiert = soll;
            }
            aus() << "Gewählt: " << schrittText(a) << '\n';
        }
        // From here failures go into `ergebnis` instead of returning, so that the rollback and the
        // flush below still run.
        if (!a.SeiteEinsKnopfAktiv()) {
            ergebnis = abbruch(QStringLiteral("Kein Schritt ist gewählt."));
        } else if (!a.FJahrNeu) {
            if (!a.AbschnittswechselFertigstellen())
                ergebnis = 1;
        } else {
            // Only SeiteZwei leads on to the proposal and the finishing step. Fehler gives exit
            // code 1, and any other result ends the run with 0.
            const auto weiter = a.SchuljahrWeiter();
            if (weiter == groups::TAbschnittswechselAssistent::TWeiter::Fehler)
                ergebnis = 1;
            else if (weiter == groups::TAbschnittswechselAssistent::TWeiter::SeiteZwei) {
                // Printed before finishing, so the list shows the proposal as it stood before the
                // change was carried out.
                vorschlagDrucken(a.Raster());
                if (!a.SchuljahrFertigstellen())
                    ergebnis = 1;
            }
        }
    }
    // Rolls back after success and failure alike; the exit code still tells how the steps went.
    if (!schreiben) {
        con.rollback();
        aus() << "Probelauf: nichts gespeichert (--schreiben speichert).\n";
    }
    aus().flush();
    return ergebnis;
}

} // namespace

int AbschnittswechselBefehl(QApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Schuljahreswechsel oder Abschnittswechsel ohne Fenster."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("abschnittswechsel"), QStringLiteral("Befehl"));
    // The names must match the strings ausfuehren() asks for. Entries with a third text take a
    // value, the others are plain switches.
    parser.addOptions({
        {QStringLiteral("db"), QStringLiteral("Schuldatenbank (SQLite-Datei)."), QStringLiteral("datei")},
        {QStringLiteral("verbindung"), QStringLiteral("Verbindungsdatei der Schuldatenbank."),
         QStringLiteral("datei")},
        {QStringLiteral("benutzer"), QStringLiteral("Anmeldename (Kennwort über die Standardeingabe)."),
         QStringLiteral("name")},
        {QStringLiteral("schueler"),
         QStringLiteral("Nur diese Schüler (Gruppenprozess), durch Kommas getrennt."), QStringLiteral("ids")},
        {QStringLiteral("schritte"), QStringLiteral("Die gewählten Schritte 1-5, durch Kommas getrennt."),
         QStringLiteral("liste")},
        {QStringLiteral("faecher-kopieren"), QStringLiteral("Fächer ohne Kurseintrag übertragen.")},
        {QStringLiteral("kurse-kopieren"), QStringLiteral("Fächer mit Kurseintrag übertragen.")},
        {QStringLiteral("kursart-nicht-uebernehmen"),
         QStringLiteral("Kursangaben nicht übertragen, wenn Kursart aufgrund von Zuweisung wechselt.")},
        {QStringLiteral("faecher-auch-wenn-vorhanden"),
         QStringLiteral("Fächer auch kopieren, wenn im Folgeabschnitt schon welche vorhanden sind.")},
        {QStringLiteral("beginn"), QStringLiteral("Beginn der neuen Lernabschnitte."),
         QStringLiteral("datum")},
        {QStringLiteral("ende"), QStringLiteral("Ende der neuen Lernabschnitte."), QStringLiteral("datum")},
        {QStringLiteral("entlassdatum"), QStringLiteral("Entlassdatum (bei Abschluss)."),
         QStringLiteral("datum")},
        {QStringLiteral("ja"), QStringLiteral("Rückfragen mit Ja/OK beantworten.")},
        {QStringLiteral("schreiben"), QStringLiteral("Änderungen speichern (sonst Probelauf).")},
    });
    // process() ends the program itself on --help, an unknown option or a missing value, so
    // ausfuehren() only has to check what the values contain.
    parser.process(app);
    return ausfuehren(app, parser);
}
