// abitur, zp10, vantrel, tovi: the files for the state programmes, written into a folder with the
// options of their dialogs. School number, school form and term default to the own school's.

#include <QFileInfo>

#include "core/db/connection.h"
#include "core/school/eigeneschule.h"
#include "exports/exportbefehl.h"
#include "exports/programmes/abiturexport.h"
#include "exports/programmes/toviexport.h"
#include "exports/programmes/vantrelexport.h"
#include "exports/programmes/zp10export.h"

namespace {

// Holds the options of all four commands as raw text; an empty string means "not given". The
// parser is shared, so a command also accepts options it does not use, such as --status for tovi,
// and they have no effect there.
struct TProgrammOptionen
{
    QString ordner, schulnr, schulform, schulformNr, abschnitt, status, jahrgaenge, schueler;
    // Set apart from the text because an empty --jahrgaenge differs from none: zp10 applies its
    // default level only when the option is absent.
    bool jahrgaengeGesetzt = false;
};

// Reads "--name value" pairs; false with a message for anything else.
bool programmOptionen(const QString &befehl, const QStringList &argumente, TProgrammOptionen &o,
                      QTextStream &err)
{
    // Steps in pairs, so there is no room for switches without a value. With "--ordner x --status"
    // the third round has i = 2 and 3 >= 3, which reports the missing value. This test comes
    // before the name is checked, so a lone unknown word at the end is also reported as lacking a
    // value.
    for (int i = 0; i < argumente.size(); i += 2) {
        const QString &a = argumente.at(i);
        if (i + 1 >= argumente.size()) {
            err << befehl << ": Zu \"" << a << "\" fehlt der Wert.\n";
            return false;
        }
        const QString &w = argumente.at(i + 1);
        if (a == QLatin1String("--ordner"))
            o.ordner = w;
        else if (a == QLatin1String("--schulnr"))
            o.schulnr = w;
        else if (a == QLatin1String("--schulform"))
            o.schulform = w;
        else if (a == QLatin1String("--schulformnr"))
            o.schulformNr = w;
        else if (a == QLatin1String("--abschnitt"))
            o.abschnitt = w;
        else if (a == QLatin1String("--status"))
            o.status = w;
        else if (a == QLatin1String("--jahrgaenge")) {
            o.jahrgaenge = w;
            o.jahrgaengeGesetzt = true;
        } else if (a == QLatin1String("--schueler"))
            o.schueler = w;
        else {
            err << befehl << ": Unbekanntes Argument \"" << a << "\".\n";
            return false;
        }
    }
    // Runs after the loop, so a call without --ordner goes through the same check with an empty
    // folder. A non-empty text from OrdnerFehler is the message to print.
    if (const QString f = programme::OrdnerFehler(o.ordner, true); !f.isEmpty()) {
        err << befehl << ": " << f << "\n";
        return false;
    }
    return true;
}

// The own school's values where the call gives none.
void schulwerte(db::Connection &con, TProgrammOptionen &o)
{
    // A failed query or an empty table is no error here: the fields stay as the call set them, and
    // a school number left empty becomes 0 in the later toInt().
    db::ResultSet rs;
    if (!con.select(QStringLiteral("select SchulNr, SchulformKrz, SchulformNr, Schuljahresabschnitts_ID from "
                                   "EigeneSchule"),
                    rs) ||
        rs.rows.isEmpty())
        return;
    // Columns are addressed by position, so the indexes 0 to 3 must follow the order of the select
    // list. Each one fills its field only while that is empty, which lets an option from the call
    // win.
    const QVariantList &r = rs.rows.first();
    if (o.schulnr.isEmpty())
        o.schulnr = r.value(0).toString();
    if (o.schulform.isEmpty())
        o.schulform = r.value(1).toString();
    if (o.schulformNr.isEmpty())
        o.schulformNr = r.value(2).toString();
    if (o.abschnitt.isEmpty())
        o.abschnitt = r.value(3).toString();
}

// Integers of a comma list; false when a piece is no number.
bool zahlen(const QString &text, QList<qint64> &out)
{
    // "12, 15,,7" gives 12, 15 and 7: empty pieces are dropped and blanks trimmed. A piece of
    // blanks only, as in "12, ", is not empty for split() and fails as a number. Empty text
    // succeeds and adds nothing; on failure the numbers before the bad piece stay in out.
    for (const QString &t : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 v = t.trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        out << v;
    }
    return true;
}

// Common ending of the four commands: turns the writer's result into output and return value, 0
// for success and 2 for a failed export. The commands return 1 themselves for a bad call.
int ergebnis(const QString &befehl, bool ok, int anzahl, const QString &datei, const QString &fehler,
             QTextStream &aus, QTextStream &err)
{
    if (!ok) {
        err << befehl << ": " << fehler << "\n";
        return 2;
    }
    aus << anzahl << " Datensätze in die Datei " << QFileInfo(datei).absoluteFilePath() << " exportiert\n";
    return 0;
}

// The pattern of all four commands: parse, fill gaps from the own school, set the export's fields,
// then write. The fields must be set before ExportSchreiben runs.
int abitur(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    TProgrammOptionen o;
    if (!programmOptionen(QStringLiteral("abitur"), argumente, o, err))
        return 1;
    schulwerte(con, o);
    TAbiturExport e(con);
    e.Schulnr = o.schulnr.toInt();
    e.SchulformNr = o.schulformNr;
    const QString datei = programme::DateiImOrdner(o.ordner, QLatin1String(TAbiturExport::DateiName));
    QString fehler;
    // Kept in its own statement so that Anzahl() is asked after the writing. Called inside the
    // argument list below, the two would have no fixed order.
    const bool ok = e.ExportSchreiben(datei, &fehler);
    return ergebnis(QStringLiteral("abitur"), ok, e.Anzahl(), datei, fehler, aus, err);
}

int zp10(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    TProgrammOptionen o;
    if (!programmOptionen(QStringLiteral("zp10"), argumente, o, err))
        return 1;
    schulwerte(con, o);
    TZP10Export e(con);
    e.Schulnr = o.schulnr.toInt();
    // Has to be set before the default grade level is chosen further down, which depends on it.
    e.Schulform = o.schulform;
    e.SJA_ID = o.abschnitt.toInt();
    // No --status means 2. Text that is no number becomes 0 in toInt() and is caught by the next
    // check.
    e.Status = o.status.isEmpty() ? 2 : o.status.toInt();
    if (e.Status != 2 && e.Status != 8 && e.Status != 9) {
        err << "zp10: Der Status muss 2, 8 oder 9 sein.\n";
        return 1;
    }
    // Grade levels by their internal abbreviation; default "10" ("04" at WB) as the dialog ticks.
    const QStringList krz =
        o.jahrgaengeGesetzt
            ? o.jahrgaenge.split(QLatin1Char(','), Qt::SkipEmptyParts)
            : QStringList{e.Schulform == QLatin1String("WB") ? QStringLiteral("04") : QStringLiteral("10")};
    // Turns each abbreviation into its database ID and stops at the first unknown one, before any
    // file is written. "09, 10" looks up "09" and "10" because the pieces are trimmed here. A
    // level named twice is added twice.
    for (const QString &k : krz) {
        const QVariant id = con.scalar(
            QStringLiteral("select ID from EigeneSchule_Jahrgaenge where InternKrz=?"), {k.trimmed()});
        if (!id.isValid()) {
            err << "zp10: Den Jahrgang \"" << k.trimmed() << "\" gibt es nicht.\n";
            return 1;
        }
        e.Jahrgang_IDs << id.toLongLong();
    }
    const QString datei = programme::DateiImOrdner(o.ordner, QLatin1String(TZP10Export::DateiName));
    QString fehler;
    const bool ok = e.ExportSchreiben(datei, &fehler);
    return ergebnis(QStringLiteral("zp10"), ok, e.Anzahl(), datei, fehler, aus, err);
}

int vantrel(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    TProgrammOptionen o;
    if (!programmOptionen(QStringLiteral("vantrel"), argumente, o, err))
        return 1;
    schulwerte(con, o);
    TVantrelExport e(con);
    e.Schulnr = o.schulnr.toInt();
    // Without --schueler the text is empty, which zahlen accepts, so the export then starts with
    // no student IDs added.
    if (!zahlen(o.schueler, e.Schueler_IDs)) {
        err << "vantrel: Die Schüler-IDs müssen Zahlen sein.\n";
        return 1;
    }
    // Unlike the other three exports, the file name is asked of the object, and only after Schulnr
    // is set, because the usage text promises the school number in the name.
    const QString datei = programme::DateiImOrdner(o.ordner, e.DateiName());
    QString fehler;
    const bool ok = e.ExportSchreiben(datei, &fehler);
    return ergebnis(QStringLiteral("vantrel"), ok, e.Anzahl(), datei, fehler, aus, err);
}

int tovi(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    TProgrammOptionen o;
    if (!programmOptionen(QStringLiteral("tovi"), argumente, o, err))
        return 1;
    schulwerte(con, o);
    TToviExport e(con);
    // Abbreviation and number are passed together; each is the option's value or, failing that,
    // the own school's.
    e.SchulForm = TEigeneSchule::SchulformAusKrz(o.schulform, o.schulformNr);
    const QString datei = programme::DateiImOrdner(o.ordner, QLatin1String(TToviExport::DateiName));
    QString fehler;
    const bool ok = e.ExportSchreiben(datei, &fehler);
    return ergebnis(QStringLiteral("tovi"), ok, e.Anzahl(), datei, fehler, aus, err);
}

} // namespace

TESSIL_EXPORT_BEFEHL(
    QStringLiteral("abitur"),
    QStringLiteral("--ordner <Ordner> [--schulnr <Nr>] [--schulformnr <Nr>]\n"
                   "Abiturdaten der zugelassenen Schüler (AbiturExport.txt) in den Ordner schreiben."),
    abitur);
TESSIL_EXPORT_BEFEHL(
    QStringLiteral("zp10"),
    QStringLiteral("--ordner <Ordner> [--schulnr <Nr>] [--schulform <Kürzel>] [--abschnitt <ID>]\n"
                   "  [--status 2|9|8] [--jahrgaenge <Kürzel,...>]\n"
                   "ZP10/ZK-Daten (ZP10Export.txt) der Jahrgänge in den Ordner schreiben."),
    zp10);
TESSIL_EXPORT_BEFEHL(
    QStringLiteral("vantrel"),
    QStringLiteral("--ordner <Ordner> --schueler <IDs> [--schulnr <Nr>]\n"
                   "Vantrel-Daten der Schüler (Vantrel_<Schulnr>.txt) in den Ordner schreiben."),
    vantrel);
TESSIL_EXPORT_BEFEHL(
    QStringLiteral("tovi"),
    QStringLiteral("--ordner <Ordner> [--schulform <Kürzel>]\n"
                   "Jahrgang und Nationalität der aktiven Schüler (Tovi.txt) in den Ordner schreiben."),
    tovi);
