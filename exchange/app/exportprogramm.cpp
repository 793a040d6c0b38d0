/*
 * Holds the command line program and its export command. Command files enter their TExchangeBefehl
 * in one shared map during static initialisation; ExchangeProgramm later copies that map into the
 * register of the command frame and adds the check and the call. The frame hands back the command,
 * the parsed line and a connection, and the command gets the remaining arguments and the write
 * flag. The export command turns its options into properties of TTessilExport, selects the
 * students with bound values and reports counts and failures as text and exit code.
 */
#include "exchange/app/exportprogramm.h"
#include "exchange/app/einzeldateiprogramm.h"
#include "exchange/app/exchangebefehl.h"
#include "exchange/app/importprogramm.h"

#include <QDir>
#include <QFile>

#include "core/datamodule/studentlist.h"
#include "core/db/befehlsprogramm.h"
#include "core/db/connection.h"
#include "exchange/tessilexport.h"

namespace {

QString exportHilfe()
{
    QString text;
    QTextStream aus(&text);
    aus << "--ziel <Ordner> [--kinds all|<Art>,<Art>...] [--von <Abschnitt-ID>] [--bis <Abschnitt-ID>]\n"
           "[--schulwechsel] [--klasse-anhaengen] [--nur-sichtbar] [--ansi] [--xlsx <Datei>]\n"
           "[--schueler aktiv|<ID>,<ID>...]\n"
           "Arten (Name oder Anzeigename); \"all\" schreibt alle außer den Lernplattform-Zugangsdaten,\n"
           "die Initialkennwörter enthalten und nur ausdrücklich genannt geschrieben werden:";
    // The list is built from Datenarten(), so a new kind appears by itself. Kinds without a file
    // are left out, as artenLesen does not accept them either.
    for (const TDatenartInfo &info : Datenarten())
        if (!info.dateien.isEmpty())
            aus << "\n  " << info.name << "  (" << info.dateien.first().anzeige << ")";
    aus.flush();
    return text;
}

// Adds the named kinds to arten and stops at the first unknown name with f set; what earlier names
// added stays in arten. Names are trimmed and compared without regard to case, and empty parts
// between commas are skipped.
bool artenLesen(const QString &text, TImportExportDatenarten &arten, QString &f)
{
    for (const QString &teil : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString n = teil.trimmed();
        if (n.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
            // "all" passes over the kinds with login data. They can still be named beside it:
            // "all,X" adds X as well.
            for (const TDatenartInfo &info : Datenarten())
                if (!info.dateien.isEmpty() && !info.zugangsdaten)
                    arten.insert(info.art);
            continue;
        }
        bool gefunden = false;
        // Three spellings hit a kind: its name, the name with "ie" before it, and the caption of
        // its first file. The search does not stop at a hit, so kinds that share a caption are all
        // added.
        for (const TDatenartInfo &info : Datenarten())
            if (!info.dateien.isEmpty() &&
                (n.compare(info.name, Qt::CaseInsensitive) == 0 ||
                 n.compare(QStringLiteral("ie") + info.name, Qt::CaseInsensitive) == 0 ||
                 n.compare(info.dateien.first().anzeige, Qt::CaseInsensitive) == 0)) {
                arten.insert(info.art);
                gefunden = true;
            }
        if (!gefunden) {
            f = QStringLiteral("Unbekannte Datenart \"%1\".").arg(n);
            return false;
        }
    }
    return true;
}

class Konsole : public TExportRueckmeldung
{
public:
    explicit Konsole(QTextStream &aus) : m_aus(aus) {}
    void Meldung(const QString &text) override { m_aus << "Meldung: " << text << "\n"; }

private:
    QTextStream &m_aus;
};

// Reads the options, resolves the kinds, builds the student query and runs the exporter. Errors in
// the arguments return 1 before a file is written.
int exportieren(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    QString ziel, kinds = QStringLiteral("all"), xlsx, schueler = QStringLiteral("aktiv");
    int von = 0, bis = 10000;
    bool wechsel = false, klasse = false, sichtbar = false, ansi = false;
    for (int i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente.at(i);
        // Takes the next argument as the value and moves i past it, so the loop does not read the
        // value as an option. The reference a still means the option itself, which lets the
        // message below name it. An option standing last returns false.
        auto wert = [&](QString &ziel) {
            if (i + 1 >= argumente.size())
                return false;
            ziel = argumente.at(++i);
            return true;
        };
        bool ok = true;
        QString zahl;
        if (a == QLatin1String("--ziel"))
            ok = wert(ziel);
        else if (a == QLatin1String("--kinds"))
            ok = wert(kinds);
        else if (a == QLatin1String("--xlsx"))
            ok = wert(xlsx);
        else if (a == QLatin1String("--schueler"))
            ok = wert(schueler);
        else if (a == QLatin1String("--von") || a == QLatin1String("--bis")) {
            // A text that is no number still puts 0 into von or bis, but the ok test below ends
            // the run before either is used.
            ok = wert(zahl);
            bool zahlOk = false;
            const int n = zahl.toInt(&zahlOk);
            ok = ok && zahlOk;
            (a == QLatin1String("--von") ? von : bis) = n;
        } else if (a == QLatin1String("--schulwechsel"))
            wechsel = true;
        else if (a == QLatin1String("--klasse-anhaengen"))
            klasse = true;
        else if (a == QLatin1String("--nur-sichtbar"))
            sichtbar = true;
        else if (a == QLatin1String("--ansi"))
            ansi = true;
        else {
            err << "tessil-exchange: Unbekannte Angabe \"" << a << "\".\n";
            return 1;
        }
        if (!ok) {
            err << "tessil-exchange: " << a << " braucht einen gültigen Wert.\n";
            return 1;
        }
    }
    // With --xlsx no target folder is needed: the workbook's own folder is passed to the exporter
    // further down and --ziel is ignored.
    if (xlsx.isEmpty() && (ziel.isEmpty() || !QDir(ziel).exists())) {
        err << "tessil-exchange: Falsches Ausgabeverzeichnis \"" << ziel << "\".\n";
        return 1;
    }
    TImportExportDatenarten arten;
    QString f;
    if (!artenLesen(kinds, arten, f)) {
        err << "tessil-exchange: " << f << "\n";
        return 1;
    }

    // The students through the list SQL of the central data module, with bound values.
    QString bedingung;
    QVariantMap werte;
    if (schueler.compare(QLatin1String("aktiv"), Qt::CaseInsensitive) == 0) {
        bedingung = QStringLiteral("Schueler.Status=:Status AND Schueler.Geloescht=:Geloescht");
        werte = {{QStringLiteral("Status"), 2}, {QStringLiteral("Geloescht"), QStringLiteral("-")}};
    } else {
        // Each ID gets its own marker: "3, 17" gives the condition Schueler.ID in (:ID1,:ID2) with
        // ID1 = 3 and ID2 = 17. One part that is not a number refuses the whole run.
        QStringList marken;
        int n = 0;
        for (const QString &teil : schueler.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int id = teil.trimmed().toInt(&ok);
            if (!ok) {
                err << "tessil-exchange: \"" << teil << "\" ist keine Schüler-ID.\n";
                return 1;
            }
            const QString name = QStringLiteral("ID%1").arg(++n);
            marken << QLatin1Char(':') + name;
            werte.insert(name, id);
        }
        bedingung = QStringLiteral("Schueler.ID in (%1)").arg(marken.join(QLatin1Char(',')));
    }
    TSchuelerListeSQL liste = SchuelerListeSQL(con, bedingung, werte, QString());
    // The suffix extends the list that ends the statement, so the SQL from SchuelerListeSQL must
    // end in one that a comma can continue. It is added before the SQLite adaptation, which thus
    // sees the complete statement.
    QString sql = liste.sql + QStringLiteral(", Schueler.ID");
    if (con.kind() == db::DriverKind::SQLite)
        sql = SchuelerListeSQLiteAnpassen(sql);

    Konsole konsole(aus);
    TTessilExport ex(&con);
    ex.Rueckmeldung = &konsole;
    ex.Datenarten = arten;
    ex.Exportart = wechsel ? eaSchulwechsel : eaNormal;
    ex.KlasseZunamenHinzu = klasse;
    ex.NurSichtbar = sichtbar;
    ex.UTF8 = !ansi;
    ex.XLSDatei = xlsx;
    ex.AbschnittIDvon = von;
    ex.AbschnittIDbis = bis;
    // Both queries get the same statement and values and so select the same students.
    ex.SQLAbfrage = {sql, liste.params};
    ex.SchuelerAbfrage = {sql, liste.params};
    db::ResultSet rs;
    // If the school cannot be read, the export goes on and Schulnr and Schulform keep the
    // exporter's initial values.
    if (con.select(QStringLiteral("select SchulNr, SchulformKrz from EigeneSchule order by ID"), rs) &&
        !rs.rows.isEmpty()) {
        ex.Schulnr = rs.rows.at(0).at(0).toInt();
        ex.Schulform = rs.rows.at(0).at(1).toString();
    }
    // For "/tmp/a.xlsx" the exporter gets the folder "/tmp".
    const bool ok = ex.DatenExportieren(xlsx.isEmpty() ? ziel : QFileInfo(xlsx).absolutePath());
    // Printed before the result is tested, so the counts reached before a failure are shown too.
    for (const auto &g : ex.Geschrieben())
        aus << g.first << ": " << g.second << " Datensätze\n";
    if (!ok) {
        err << "tessil-exchange: " << ex.Fehler() << "\n";
        return 1;
    }
    // The exporter goes on after a file it cannot save; the run as a whole has failed then.
    if (!ex.NichtGespeichert().isEmpty()) {
        QStringList dateien;
        for (const auto &d : ex.NichtGespeichert())
            dateien << d.first;
        err << "tessil-exchange: " << dateien.size()
            << (dateien.size() == 1 ? " Datei wurde" : " Dateien wurden")
            << " nicht gespeichert: " << dateien.join(QStringLiteral(", ")) << "\n";
        return 1;
    }
    // Goes by the kinds asked for, not by the number of records written.
    if (arten.contains(ieLehrerLernplattformen) || arten.contains(ieSchuelerLernplattformen))
        aus << "Hinweis: Die Ausgabe enthält Initialkennwörter (nur für den Eigentümer lesbar).\n";
    return 0;
}

// Used for the frame's switch list, the check and the call, so the three agree on the spelling.
const QString kSchreiben = QStringLiteral("--schreiben");

// The map sits inside a function because commands register during static initialisation, whose
// order between source files C++ does not fix. A file-level map could be used by another file
// before it is constructed; here the first call makes it.
std::map<QString, TExchangeBefehl> &befehle()
{
    static std::map<QString, TExchangeBefehl> alle;
    return alle;
}

// The frame's register, made when the program runs (every command file has registered by then).
TBefehlsregister befehlsregister()
{
    // The help functions are called here, at run time, so they may use tables such as Datenarten()
    // that might not be ready during static initialisation.
    TBefehlsregister r;
    for (const auto &[name, b] : befehle()) {
        // The lambda needs its own copy of the function; a structured binding such as b cannot be
        // captured directly before C++20.
        const auto ausfuehren = b.ausfuehren;
        r.Registrieren({name, b.hilfe ? b.hilfe() : QString(),
                        [ausfuehren](const QStringList &a, db::Connection &c, QTextStream &aus, QTextStream &err) {
                            // Passes false, a trial run, to a caller that goes through the
                            // register. The lauf function of ExchangeProgramm fetches the command
                            // from befehle() instead and passes the real flag.
                            return ausfuehren(a, false, c, aus, err);
                        },
                        b.schreibend});
    }
    return r;
}

// Fits exportieren to the common signature and drops the write flag.
int exportBefehl(const QStringList &a, bool, db::Connection &c, QTextStream &aus, QTextStream &err)
{
    return exportieren(a, c, aus, err);
}

// The last value is schreibend: false here, so --schreiben is refused for export, and true for the
// four commands below.
TESSIL_EXCHANGE_BEFEHL(QStringLiteral("export"), exportHilfe, exportBefehl, false);
TESSIL_EXCHANGE_BEFEHL(QStringLiteral("import"), ImportHilfe, ImportBefehl, true);
TESSIL_EXCHANGE_BEFEHL(QStringLiteral("kurse"), KurseHilfe, KurseBefehl, true);
// EinzeldateiBefehl serves two commands, and the common signature has no place for the name, so
// the lambdas supply it.
TESSIL_EXCHANGE_BEFEHL(QStringLiteral("aufnahmen"), [] { return EinzeldateiHilfe(QStringLiteral("aufnahmen")); },
                       [](const QStringList &a, bool s, db::Connection &c, QTextStream &aus, QTextStream &err) {
                           return EinzeldateiBefehl(QStringLiteral("aufnahmen"), a, s, c, aus, err);
                       },
                       true);
TESSIL_EXCHANGE_BEFEHL(QStringLiteral("zp10"), [] { return EinzeldateiHilfe(QStringLiteral("zp10")); },
                       [](const QStringList &a, bool s, db::Connection &c, QTextStream &aus, QTextStream &err) {
                           return EinzeldateiBefehl(QStringLiteral("zp10"), a, s, c, aus, err);
                       },
                       true);

} // namespace

bool ExchangeBefehlRegistrieren(TExchangeBefehl befehl)
{
    // Refuses a command without a name or function. A name already taken is refused too, so the
    // first registration stands.
    if (befehl.name.isEmpty() || !befehl.ausfuehren || befehle().count(befehl.name))
        return false;
    // The key is safe from the move: the map builds its pair from the two arguments and copies the
    // name before the command is moved.
    befehle().emplace(befehl.name, std::move(befehl));
    return true;
}

int ExchangeProgramm(const QStringList &argumente, QTextStream &aus, QTextStream &err)
{
    TBefehlsprogramm p;
    p.name = QStringLiteral("tessil-exchange");
    const TBefehlsregister alle = befehlsregister();
    // p keeps a pointer to alle and the help lambda a reference, so alle must live until
    // BefehlsprogrammAusfuehren returns.
    p.befehle = &alle;
    p.schalter = {kSchreiben};
    p.hilfe = [&alle](QTextStream &aus) {
        aus << "tessil-exchange (--db <Schuldatei> | --verbindung <Verbindungsdatei>) [--schreiben] <Befehl> "
               "[Argumente ...]\n\n";
        BefehleAuflisten(alle, aus);
    };
    // A returned text is the objection, an empty one means none. "--schreiben export" thus gets a
    // message instead of a switch without effect.
    p.pruefen = [](const TBefehl &befehl, const TBefehlszeile &zeile) {
        if (zeile.schalter.contains(kSchreiben) && !befehl.schreibend)
            return befehl.name + QStringLiteral(" ändert die Datenbank nicht; --schreiben gilt nicht.");
        return QString();
    };
    p.lauf = [](const TBefehl &befehl, const TBefehlszeile &zeile, db::Connection &con, QTextStream &aus,
                QTextStream &err) {
        // at() finds the name because the register was built from this same map.
        const TExchangeBefehl &b = befehle().at(befehl.name);
        return b.ausfuehren(zeile.rest, zeile.schalter.contains(kSchreiben), con, aus, err);
    };
    return BefehlsprogrammAusfuehren(p, argumente, aus, err);
}
