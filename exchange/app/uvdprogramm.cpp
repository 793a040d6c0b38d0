// uvd: reads a lesson-distribution file "UVD.TXT" into grade rows of the current term (and, with
// --sek2-kurse, upper-stage courses) without a window. One transaction, rolled back at the end
// unless --schreiben is given; the messages the dialog would list are printed.

#include <QFileInfo>
#include <QTextStream>

#include "core/db/connection.h"
#include "exchange/app/exchangebefehl.h"
#include "exchange/uvdimport.h"

namespace uvdprogramm_detail {

QString uvdHilfe()
{
    return QStringLiteral(
        "<Datei> [--sek2-kurse]\n"
        "Liest eine UVD.TXT (Unterrichtsverteilung) in die Leistungsdaten des aktuellen "
        "Abschnitts;\n--sek2-kurse legt in der Sekundarstufe II Kurse an. Ohne --schreiben wird "
        "am Ende alles\nzurückgenommen.");
}

// Runs the whole import inside one transaction and decides only at the end whether to commit. The
// exit code is 0 only for the result Ok, with or without schreiben, so a trial run reports the
// same outcome as a real one.
int uvdBefehl(const QStringList &argumente, bool schreiben, db::Connection &con, QTextStream &aus,
              QTextStream &err)
{
    QStringList rest = argumente;
    // removeAll lets the switch stand anywhere and more than once. Exactly one argument must
    // remain, the file; an unknown option therefore fails the size test.
    const bool kurse = rest.removeAll(QStringLiteral("--sek2-kurse")) > 0;
    if (rest.size() != 1 || !QFileInfo(rest.first()).isFile()) {
        err << "tessil-exchange: uvd braucht eine vorhandene Datei.\n";
        return 1;
    }
    db::ResultSet schule;
    if (!con.select(
            QStringLiteral("select SchulformKrz, Schuljahresabschnitts_ID from EigeneSchule order by ID"),
            schule) ||
        schule.rows.isEmpty()) {
        err << "tessil-exchange: Die eigene Schule konnte nicht gelesen werden. " << con.lastErrorText()
            << "\n";
        return 1;
    }
    // Opened before the import object uses the same connection, so its writes fall inside. Every
    // return without commit() leaves them to be rolled back when t goes out of scope.
    db::Transaction t(con);
    if (!t.isActive()) {
        err << "tessil-exchange: Die Transaktion kann nicht beginnen: " << con.lastErrorText() << "\n";
        return 1;
    }
    TUVDImport imp(&con);
    // The indexes follow the column order of the select above: 0 is SchulformKrz, 1 is
    // Schuljahresabschnitts_ID.
    imp.Schulform = schule.rows.first().value(0).toString();
    imp.AktAbschnittID = schule.rows.first().value(1).toInt();
    imp.SekIIKurse = kurse;
    const TUVDImport::TErgebnis ergebnis = imp.Importieren(rest.first());
    for (const QString &m : imp.Meldungen())
        aus << m << "\n";
    // These two results end the command before any count is printed. Abbruch does not: the count
    // is still shown, and with schreiben the rows written so far are committed, while the exit
    // code stays 1.
    if (ergebnis == TUVDImport::TErgebnis::KeinHeader || ergebnis == TUVDImport::TErgebnis::Lesefehler) {
        err << "tessil-exchange: " << imp.Fehler() << "\n";
        return 1;
    }
    if (ergebnis == TUVDImport::TErgebnis::Abbruch)
        err << "tessil-exchange: Der Import wurde abgebrochen: " << imp.Fehler() << "\n";
    aus << "Zeilen geschrieben: " << imp.GeschriebeneZeilen() << "\n";
    if (!schreiben) {
        aus << "Probelauf: nichts wurde gespeichert (--schreiben speichert).\n";
        return ergebnis == TUVDImport::TErgebnis::Ok ? 0 : 1;
    }
    if (!t.commit()) {
        err << "tessil-exchange: Speichern fehlgeschlagen: " << con.lastErrorText() << "\n";
        return 1;
    }
    aus << "Gespeichert.\n";
    return ergebnis == TUVDImport::TErgebnis::Ok ? 0 : 1;
}

} // namespace uvdprogramm_detail

TESSIL_EXCHANGE_BEFEHL(QStringLiteral("uvd"), uvdprogramm_detail::uvdHilfe, uvdprogramm_detail::uvdBefehl,
                       true);
